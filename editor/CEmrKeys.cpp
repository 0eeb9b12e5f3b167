// Element keys of the editor support object.
#include "editor/CEmr.h"

bool CEmr::InsertElementKey(richtext::PageView&) { return false; }

bool CEmr::EditElementKey(richtext::PageView&) { return false; }

bool CEmr::QuickSetKeyword(richtext::PageView&, const QString&) { return false; }
