#pragma once
// The private window messages of the suite's forms (sent with ui::WindowMessage).

// A backup copy reports progress: lParam is the number of steps.
inline constexpr int WM_EMR_BACKUPPROGRESS = 1600;
// The current patient changed or was emptied: rebuild the record tree and the patient panel.
inline constexpr int WM_EMR_PATIENTCHANGED = 4002;
// Reload the typical-case panel.
inline constexpr int WM_EMR_REFRESHTYPICALCASES = 4013;
