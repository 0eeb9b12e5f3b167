#pragma once
// Qt's own file dialogs with their Chinese texts: the widths Qt gives the kind, size and
// date columns are measured for English ("10/29/81 02:02PM"), so "2026/12/17 14:25" and
// "JET 数据库" were cut to "2026/1…" and "JE…据库".

namespace ui {

// From now on each Qt file dialog that shows widens its detail columns to the texts of the
// folder it lists (never narrower than they were), and itself to hold them where the
// screen has room.
void FitFileDialogs();

}  // namespace ui
