#pragma once
// Qt's own Chinese texts for its standard dialogs and buttons (print, print preview, file,
// colour and font dialogs; 确定, 取消): every program loads them at start, before any window.

namespace ui {

// Loads Qt's zh_CN translations from Qt's translation folder into the application; false
// when none were found (the dialogs then stay English).
bool LoadQtTranslations();

}  // namespace ui
