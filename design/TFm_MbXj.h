#pragma once
// "模板设计": the template designer. One template of Emr_BlGSNew (mode 0), or a page header
// (1) or footer mark (2) of EMR_PAGEHEADERFOOTERMARK, written on the page editor with its
// rulers, the shared editing commands in menus, tool bars and the pop-up menu, elements,
// special expressions, check boxes, tables bound to data groups, and the page-number
// style a template's records show (Emr_BlGSNew.Sort: 0 none, 1 "第 n 页", 2 with the
// page count). Shown modally by its opener; closing with a modified body asks first.

#include "design/PageDesigner.h"
#include "platform/print/PrintRequest.h"
#include "platform/richtext/TextStyle.h"

#include <QString>
#include <functional>
#include <memory>

class QAction;
class QComboBox;
class QPainter;
class QRectF;
class QTreeWidget;
class TDaGang;

class TFm_MbXj : public PageDesigner {
    Q_OBJECT
public:
    // What the workstations' designers differ in.
    struct Options {
        // Emr_BlGSNew.showPageNo sets the check mark of 是否显示页数 on opening (the mark
        // changes neither the painting nor what is saved).
        bool showPageNoMark = false;
        bool zoomList = true;
        bool popupCheckBox = false;      // pop-up entry 插入选择框
        bool saveAsButton = false;       // tool button 另存为 (the body as a file)
        bool protectConversion = false;  // style conversion 11 clears modify and delete protection
        // The menu 大纲: template headings marked as outlines, their list saved with the body.
        bool outlines = false;
        // The element-group tree's pop-up 编辑 opens the program's element-group list.
        bool groupEditing = false;
        // The editor side of the sub-template library: no design is loaded (the body stays
        // read-only until the library opens one), no page numbers, header, footer or page
        // set-up entries, no 选择框, 存为数据组 or 文本属性, no zoom list and no zoom above 100 %.
        bool subTemplates = false;

        static Options Doctor();
        static Options Nurse();
        static Options Administration();
        static Options SubTemplates();
    };

    enum DesignMode { Template = 0, PageHeader = 1, PageFooter = 2 };

    TFm_MbXj(QWidget* owner, const QString& designKey, int designMode, const Options& options = Options::Doctor());
    ~TFm_MbXj() override;

    // --- commands ---
    // Mode 0: the body through the document, then Sort when that succeeded; modes 1 and 2:
    // the mark, closing the window on success. False when nothing was saved.
    virtual bool SaveDesign();
    // "保存" and Ctrl+S: the save, then "保存成功！" while the design stays open.
    void SaveClick();
    void SaveAsRvf();   // "另存为RVF": the body in our stored form
    void OpenRvf();     // "打开RVF": a file of that form replaces the body; others are refused
    void PageSetup();
    printing::PrintResult PrintDesign(const printing::PrintRequest& where = {});
    void PreviewDesign();
    void TogglePreview();  // the button "预览模式" / "编辑模式"
    void InsertCheckBox();
    void SaveAsDataGroup();  // "存为数据组": tags the table at the caret with a data group's UID
    void PageNumberClick();  // either entry of 是否显示页数
    void ZoomChange();
    void SRichViewEdit1ZoomChanged();
    void SRichViewEdit1DblClick();
    richtext::TextStyle SRichViewEdit1StyleConversion(const richtext::TextStyle& style, int code) const;
    // Page decorations of a page (from 1), on screen and on paper.
    void SRichViewEdit1PaintPage(QPainter& canvas, int page, const QRectF& r);

    // The commands of the menu 大纲.
    void ShowOutlines();
    void CreateOutline();
    void ChangeOutline();
    void DeleteOutline();
    // A key on protected text: what is typed next is not.
    void SRichViewEdit1KeyDown();

    // The element-group list the pop-up 编辑 opens (the administration workstation's); it
    // answers the dialog's result. Set once by the program.
    using GroupEditor = std::function<int(QWidget* owner)>;
    static void setElementGroupEditor(GroupEditor editor);
    // 编辑: the list, and the tree filled again after OK.
    void EditElementGroups();
    QMenu* GroupPopup = nullptr;  // the element-group tree's pop-up menu

    // --- state ---
    const QString DesignKey;
    const int DesignModeNo;
    bool ShowPageNumbers = false;
    int PageNumberStyle = 0;
    const Options& options() const { return m_options; }
    TDaGang* Outlines() const { return m_outlines.get(); }  // null without the menu 大纲
    bool OutlineFlag = false;  // while set, conversion 11 protects

    // --- components ---
    QMenuBar* MainMenu = nullptr;
    QMenu* FileMenu = nullptr;
    QComboBox* cmbZoom = nullptr;            // null without the zoom list
    QToolButton* btnPreview = nullptr;       // "预览模式"
    QMenu* N44 = nullptr;                    // 是否显示页数
    QAction* N47 = nullptr;                  // "<共 页 第 页>"
    QAction* N48 = nullptr;                  // "< 第 页>"
    QMenu* AdvPopupMenu1 = nullptr;
    QTreeWidget* TreeView1 = nullptr;        // the element groups; its panel is not shown

protected:
    // An empty footer gets one space, so it can be clicked into.
    void PadEmptyFooter();

private:
    void buildForm();
    void buildMenus();
    void buildToolBars();
    void buildPopupMenu();
    void FormCreate();
    void readPageNumberStyle();
    void setPageNumberStyle(int style);

    Options m_options;
    std::unique_ptr<TDaGang> m_outlines;
};
