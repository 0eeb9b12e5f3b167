/*
 * Opens a QPainter on the caller's picture, which must outlive it.
 */
#include "elements/Wmfcanvasworkaround.h"

std::unique_ptr<QPainter> CreateMetafileCanvas(QPicture& metafile) { return std::make_unique<QPainter>(&metafile); }
