#pragma once
// The nursing record page of the nurse main window (notebook page 1).

#include "editor/RecordPageStandIn.h"

namespace nurse {

using NursingRecordPage = RecordPageStandIn;

}  // namespace nurse
