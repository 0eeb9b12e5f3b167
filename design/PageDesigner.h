#pragma once
// What the template designer and the element-group designer share: the ruled page (the
// page editor with the horizontal ruler above it and the vertical one to its left), the
// document and the editor support object behind it, the editing commands with the menus
// and tool bars both build from them, the preview toggle and the question on closing with
// unsaved changes. Each designer fills the menu bar, the tool bars and the pop-up menu.

#include <QDialog>
#include <QString>
#include <memory>

class CEmr;
class QGridLayout;
class QHBoxLayout;
class QMenu;
class QMenuBar;
class QToolBar;
class QToolButton;
class TDoc;

namespace richtext {
class Commands;
class PageView;
class Ruler;
}  // namespace richtext

class PageDesigner : public QDialog {
    Q_OBJECT
public:
    ~PageDesigner() override;

    // The question on closing; a window kept open answers without closing.
    void done(int result) override;

    TDoc* Doc() const { return m_doc.get(); }
    CEmr* Emr() const { return m_emr.get(); }
    richtext::Commands& Actions() const { return *m_commands; }

    richtext::PageView* SRichViewEdit1 = nullptr;
    richtext::Ruler* SclRVRuler1 = nullptr;  // horizontal, above the page
    richtext::Ruler* SclRVRuler2 = nullptr;  // vertical, to its left

protected:
    PageDesigner(QWidget* owner, const QString& name, const QString& title);

    // The tool bars above the page: `main` and `font` in the upper row, then the shared
    // formatting, table and cell-border bars in the lower one, which are answered.
    struct LowerBars {
        QToolBar* formatting;
        QToolBar* table;
        QToolBar* borders;
    };
    LowerBars layBars(QToolBar* main, QToolBar* font);
    void addTextMenus();   // 编辑, 字体, 段落
    void addTableMenu();   // 表格 with 单元格边框
    void addClipboardEntries(QMenu* popup);  // 剪切, 复制, 粘贴 through the support object
    // The caption names the mode the next click leads to.
    void togglePreview(QToolButton* button);

    QMenuBar* Menus = nullptr;
    QWidget* BarHost = nullptr;       // the parent of the tool bars
    QGridLayout* PageGrid = nullptr;  // the page at row 1, column 1; row 2 is free below it
    QHBoxLayout* WorkArea = nullptr;  // the row of the ruled page: a library puts its panel in front

    std::unique_ptr<TDoc> m_doc;
    std::unique_ptr<CEmr> m_emr;
    std::unique_ptr<richtext::Commands> m_commands;
    bool m_updating = false;
    bool m_closeUnasked = false;  // set once what closes the window has saved
};
