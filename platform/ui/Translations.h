#pragma once
// Qt's own Chinese texts for its standard dialogs and buttons (print, print preview, file,
// colour and font dialogs; 确定, 取消), and a Chinese locale for the dates and names they
// show: every program asks for both at start, before any window.

namespace ui {

// The Chinese locale for Qt's dialogs and dates ("2026/12/17", "星期四", "JET 数据库").
// Qt reads the system locale when the application is made, so this comes first in main.
void UseChineseLocale();

// Loads Qt's zh_CN translations from Qt's translation folder into the application, with the
// few texts they lack, makes Chinese the default locale and lets the file dialogs fit their
// columns to the Chinese texts; false when none were found (the dialogs then stay English).
bool LoadQtTranslations();

}  // namespace ui
