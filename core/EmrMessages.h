#pragma once
// The private window messages of the suite's forms (sent with ui::WindowMessage).

// A backup copy reports progress: lParam is the number of steps.
inline constexpr int WM_EMR_BACKUPPROGRESS = 1600;
// A web template download reports progress (wParam: the maximum, lParam: so far) and its
// end (wParam: 1 when it succeeded, else 0).
inline constexpr int WM_EMR_DOWNLOADPROGRESS = 1125;
inline constexpr int WM_EMR_DOWNLOADDONE = 1126;
// The message pop-up's slide: one step up.
inline constexpr int WM_EMR_POPUPSTEP = 4000;
// The current patient changed or was emptied: rebuild the record tree and the patient panel.
inline constexpr int WM_EMR_PATIENTCHANGED = 4002;
// Reload the typical-case panel.
inline constexpr int WM_EMR_REFRESHTYPICALCASES = 4013;

// The main window's messages from its embedded pages. A text travels "by address": lParam
// is the address of a QString of the sender (WindowMessageText), valid only during a
// synchronous ui::WindowMessage::send; the main window copies what it keeps.
inline constexpr int WM_EMR_SHOWPATIENTLIST = 4003;     // the last record tab closed
inline constexpr int WM_EMR_RELOADRECORDTREE = 4004;    // a new record was saved
inline constexpr int WM_EMR_TEMPLATECHOSEN = 4005;      // lParam: template text; not handled
inline constexpr int WM_EMR_CLEARPATIENT = 4006;        // the current stay was removed
inline constexpr int WM_EMR_SELECTRECORD = 4008;        // lParam: record number text
inline constexpr int WM_EMR_SHOWSUBTEMPLATES = 4009;    // lParam: business item id text
inline constexpr int WM_EMR_RECORDLISTROLLIN = 4010;
inline constexpr int WM_EMR_RECORDLISTROLLOUT = 4011;
inline constexpr int WM_EMR_REFRESHDATAGROUPS = 4014;   // lParam: 0, or a data-group id text

#include <QString>
#include <QtGlobal>

// The lParam that carries a text by address, and the text back (empty for 0).
inline qintptr WindowMessageParam(const QString& text) { return reinterpret_cast<qintptr>(&text); }
inline QString WindowMessageText(qintptr lParam) {
    return lParam ? *reinterpret_cast<const QString*>(lParam) : QString();
}
