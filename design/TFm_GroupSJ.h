#pragma once
// "元素组设计": the element-group designer. The content of one element group (a row of
// Emr_Groups, found by its guid) is laid out on the page editor with its rulers: text,
// tables and elements, with the shared editing commands in menus, five tool bars and the
// pop-up menu. Save writes the page and its element side-car into the group's row; closing
// with unsaved changes asks first. The element-group list of the administration opens it
// modally; the nurse, records office and administration programs all carry it.

#include "platform/print/PrintRequest.h"

#include <QDialog>
#include <QString>
#include <memory>

class CEmr;
class QAction;
class QComboBox;
class QMenu;
class QMenuBar;
class QPushButton;
class QToolBar;
class QToolButton;
class TDoc;

namespace richtext {
class Commands;
class PageView;
class Ruler;
}  // namespace richtext

class TFm_GroupSJ : public QDialog {
    Q_OBJECT
public:
    struct Options {
        // "OK" scrolls the page to its top left corner and drops the selection (records
        // office); the others' button does nothing.
        bool okScrollsToTop = true;

        static Options RecordsOffice();
        static Options Nurse();
        static Options Administration();
    };

    // The group's guid; the stored content is loaded at once (an empty page when none).
    TFm_GroupSJ(QWidget* owner, const QString& guid, const Options& options = Options::RecordsOffice());
    ~TFm_GroupSJ() override;

    // --- commands ---
    // Writes body and side-car; on success the page counts as unchanged and "保存成功!" is
    // shown. False when nothing was written.
    bool SaveGroup();
    printing::PrintResult PrintGroup(const printing::PrintRequest& where = {});
    void PageSetup1Click();
    void Button3Click();   // preview toggle
    void N35Click();       // "快速编辑关键字"
    void btn1Click();      // "OK"
    void cmbFontClick();
    void cmbFontSizeClick();
    void SRichViewEdit1CurTextStyleChanged();
    void SRichViewEdit1ZoomChanged();

    // The keyword commands of the editor support object; the page is changed through them.
    virtual bool InsertKeyword();
    virtual bool EditKeyword();
    virtual bool QuickSetKeyword(const QString& text);

    // The question on closing; a window kept open answers without closing.
    void done(int result) override;

    // --- state ---
    const QString Guid;
    TDoc* Doc() const { return m_doc.get(); }
    CEmr* Emr() const { return m_emr.get(); }
    richtext::Commands& Actions() const { return *m_commands; }
    int Beeps() const { return m_beeps; }

    // --- components ---
    QMenuBar* MainMenu1 = nullptr;
    richtext::PageView* SRichViewEdit1 = nullptr;
    richtext::Ruler* SclRVRuler1 = nullptr;  // top
    richtext::Ruler* SclRVRuler2 = nullptr;  // left
    QToolBar* MainBar = nullptr;
    QToolBar* FormattingBar = nullptr;
    QToolBar* TableBar = nullptr;
    QToolBar* CellBordersBar = nullptr;
    QToolBar* FontBar = nullptr;
    QComboBox* cmbFont = nullptr;
    QComboBox* cmbFontSize = nullptr;
    QToolButton* Button3 = nullptr;     // "预览模式"
    QPushButton* btn1 = nullptr;        // "OK"
    QMenu* AdvPopupMenu2 = nullptr;
    QAction* ToolButton2 = nullptr;     // "&Save"
    QAction* ToolButton22 = nullptr;    // "&Print"
    QAction* Save1 = nullptr;           // "保存"
    QAction* PageSetup1 = nullptr;
    QAction* N28 = nullptr;             // "插入关键字" (menu)
    QAction* N29 = nullptr;             // "编辑关键字" (menu)
    QAction* N35 = nullptr;             // "快速编辑关键字"
    QAction* N56 = nullptr;             // "插入关键字" (pop-up)
    QAction* N59 = nullptr;             // "编辑关键字" (pop-up)
    QAction* N70 = nullptr;             // "上标(&S)"
    QAction* N71 = nullptr;             // "下标"
    QAction* MenuItem22 = nullptr;      // "增加缩进(&I)"
    QAction* MenuItem23 = nullptr;      // "减少缩进(&D)"

private:
    void buildForm();
    void buildToolBars(QWidget* host);
    void buildMenus();
    void buildPopupMenu();
    void FormCreate();
    void fillFontSizes(const QString& family);
    void beep();

    Options m_options;
    std::unique_ptr<TDoc> m_doc;
    std::unique_ptr<CEmr> m_emr;
    std::unique_ptr<richtext::Commands> m_commands;
    bool m_updating = false;
    int m_beeps = 0;
};
