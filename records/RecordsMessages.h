#pragma once
// The window messages of the records office main window that mean something of their own
// here; the others are those of core/EmrMessages.h.

inline constexpr int WM_RECORDS_STAYCHOSEN = 4009;   // the record search's current row changed
inline constexpr int WM_RECORDS_CHARTBACK = 4008;    // the chart's "返回"
inline constexpr int WM_RECORDS_ORDERSBACK = 4010;   // the orders sheet's "退出"
