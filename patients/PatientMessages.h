#pragma once
// The window messages the patient list sends to the main window (see core/WindowMessage.h
// for how they travel).

namespace PatientMessages {

// The current patient changed or was emptied: rebuild the record tree and the patient panel.
inline constexpr int WM_EMR_PATIENTCHANGED = 4002;

}  // namespace PatientMessages
