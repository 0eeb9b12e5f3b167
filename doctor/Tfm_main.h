#pragma once
// The doctor workstation's main window: a tool bar with two drop-down menus, a notebook
// with the patient list (page 0) and the record window (page 1), the left panel
// "病历列表" with the current stay's record tree and patient panel, the right-hand tool
// panels of the record page, and a status bar. The embedded pages talk to it with window
// messages; another program of the same user can make a patient current by barcode.

#include "shell/StationWindow.h"

#include <QDialog>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class PatientPanel;
class PatientRecordTree;
class QAction;
class QButtonGroup;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;
class ReferenceGrid;
class QTimer;
class QToolBar;
class QVBoxLayout;
class TMenuControl;
class Tfm_BrList;
class Tfm_Edit;
class Tfm_emrinfo;
class WorkstationStatusBar;
namespace os {
class CopyDataServer;
}
namespace ui {
class NoticeWindow;
class ToolPanelTab;
}

class Tfm_main : public StationWindow {
    Q_OBJECT
public:
    explicit Tfm_main(QWidget* owner = nullptr);
    ~Tfm_main() override;

    // The station's own name; the title puts the product's name and version before it.
    static QString DesignCaption() { return QStringLiteral("医生工作站"); }
    // Title and display time of ShowPopupMessage.
    static QString NoticeTitle() { return QStringLiteral("Pavrel消息"); }
    static constexpr int NoticeMilliseconds = 15000;

    void FormCreate();
    void FormShow() override;
    void FormClose() override;
    // The unsaved records are settled first; the close button has asked already.
    bool MayClose() override;
    // Whatever ends the modal run (a logout back to the login form) closes as the frame does.
    void reject() override;

    // --- the record tree and the patient panel ---
    void LoadRecordTree();
    void ShowPatientInfo();
    void SelectRecordNode(const QString& recordNumber);
    void SelectPatientByBarcode(const QString& barcode);
    // The tree found the current stay archived (or un-archived) in the database: the desk
    // takes the flag, the list its card, and an open record's page is warned when another
    // desk archived it.
    void StayArchiveChanged(bool archived);
    // A chart week node: the chart window on that week, view-only, modal.
    void OpenChartWeek(int week);
    // The text of a barcode request; dwData is ignored.
    void BarcodeRequested(const QByteArray& data);

    // --- the right-hand panels of the record page; their loaders are filled in by the
    //     sub-template, data-group and typical-case panels ---
    virtual void AdvEdit1Change();
    virtual void ResetDataGroupPanel();
    virtual void LoadTypicalCases(const QString& department, int kind);
    virtual void LoadDataGroup(const QString& dataGroupId);
    virtual void LoadDocDataGroups();
    // The business item id of the active record (message 4009); empty until then.
    QString SubTemplateFilter;

    // --- "插入子模板" (Tfm_mainSubTemplates.cpp) ---
    // Sub-template scopes (EMR_SUBMB.Kind).
    static constexpr int DepartmentScope = 0;
    static constexpr int PersonalScope = 1;
    static constexpr int HospitalScope = 2;
    // A leaf of TreeView2 holds its sub-template number in Qt::UserRole.
    void LoadSubTemplateTree();
    // A sub-template of a department's scope as the tree files it.
    struct SubTemplateRow {
        QString number, name, itemNo, item, section;
        bool inSection = false;   // DocEnable
    };
    void AddSubTemplateCategories(QTreeWidgetItem* department, int scope);
    // The item node's sections and leaves among the scope's rows of its department.
    void AddSubTemplateLeaves(QTreeWidgetItem* item, const std::vector<SubTemplateRow>& rows);
    // The active record's sub-templates (and those of no business item) whose name or
    // pinyin holds the search text; an empty text lists them all.
    void LoadSubTemplateList(const QString& search);
    void TreeView2DblClick();
    void DBGridEh1DblClick();
    void suiButton1Click();
    // Merges the sub-template's elements into the active page's document and inserts its
    // body at the caret; nothing without an editable record page.
    void InsertSubTemplate(const QString& number);

    // --- "选择典型病例" and "调用数据组" (Tfm_mainDataGroups.cpp) ---
    // Roots of tvlocal hold the case's datagroupmbbh, children and roots of tv_datagroup
    // the data group's id, in Qt::UserRole.
    void LoadTypicalCaseGroups(QTreeWidgetItem* caseNode, const QString& name, const QString& department, int kind);
    // The stored case's header and data groups into the active page's document.
    bool LoadTypicalCaseIntoDocument(const QString& name, int kind, const QString& department);
    void FindTypicalCases(const QString& text, QTreeWidget* tree);
    void SaveTypicalCaseGroup(const QString& text);
    void SavePatientDataGroup(const QString& text);
    // A typical case's name from its root's text "name(sex)".
    static QString TypicalCaseName(const QTreeWidgetItem* root);
    void rglxClick();
    void AdvEdit2Change();
    void tvlocalClick();
    void tvlocalDblClick();
    void btn_saveClick();
    void btn_clearClick();
    void agb_alterClick();
    void N10Click();
    void N11Click();
    void tv_datagroupClick();
    void tv_datagroupDblClick();
    void agb_saveClick();
    void agb_clearClick();
    void agb_saveasClick();

    // --- notice and message service ---
    void ShowPopupMessage(const QString& text);
    // The message-service caller (local file only); nothing invokes it from the form.
    void Button1Click();
    // Asks the message service for its message; an empty text when there is none. By
    // default: the maker's site must answer, then SystemMsg is called.
    using MessageService = std::function<QString()>;
    void SetMessageService(MessageService service) { messageService_ = std::move(service); }
    static QString AskMessageService();

    // --- tool bar and menus ---
    void btn_brlbClick();
    void btn_mbglClick();
    void btn_datagroupClick();
    void btn_yzClick();
    void btn_zmbClick();
    void btn_gztxClick();
    void btn_ckbgClick();
    void btn_CloseClick();
    void btn_emrinfoClick();
    void btn_ShowRzClick();
    void N1Click();
    void N331Click();
    void N2Click();
    void N7Click();
    void N12Click();
    void N15Click();
    void N3Click();
    void N4Click();   // also N9
    void mniN5Click();
    void N5Click();
    // Compacts the local file in place; its content before is copied to backup first.
    // False with the reason in error when anything failed (the file then stays as it was).
    bool CompactAccessFile(const QString& source, const QString& backup, QString* error);

    // --- state ---
    Tfm_BrList* BrList() const { return brList_; }
    Tfm_Edit* Editor() const { return edit_; }
    const TMenuControl* MenuControl() const { return menuControl_.get(); }
    // Whether the news window was opened at start (local file, IsAuto on).
    bool NewsOpenedAtStart() const { return newsOpenedAtStart_; }
    Tfm_emrinfo* News() const { return news_; }
    // The barcode socket, listening while the window lives.
    const os::CopyDataServer* BarcodeServer() const { return barcodeServer_; }
    // A notice that stays in the status bar (a service of the program that is off).
    void SayInStatusBar(const QString& text);

    // --- controls ---
    QToolBar* AdvToolBar1 = nullptr;
    QAction* AdvToolBarButton9 = nullptr;   // the logo
    QAction* btn_brlb = nullptr;
    QAction* btn_mbgl = nullptr;
    QAction* btn_datagroup = nullptr;
    QAction* btn_zsk = nullptr;
    QAction* btn_yz = nullptr;
    QAction* btn_xtgl = nullptr;
    QAction* btn_zmb = nullptr;
    QAction* btn_gztx = nullptr;
    QAction* btn_emrinfo = nullptr;
    QAction* btn_ckbg = nullptr;
    QAction* btn_Close = nullptr;
    QMenu* AdvPopupMenu1 = nullptr;   // knowledge
    QAction* N1 = nullptr;
    QAction* N331 = nullptr;
    QAction* N2 = nullptr;
    QMenu* AdvPopupMenu2 = nullptr;   // system
    QAction* N7 = nullptr;
    QAction* N12 = nullptr;
    QAction* N15 = nullptr;
    QAction* N3 = nullptr;
    QAction* N4 = nullptr;
    QAction* mniN5 = nullptr;
    QAction* N5 = nullptr;
    QAction* N9 = nullptr;

    QStackedWidget* nb_main = nullptr;
    QWidget* Pl_BrList = nullptr;
    QWidget* Pl_BrEdt = nullptr;
    ui::ToolPanelTab* AdvToolPanelTab1 = nullptr;   // right, on the record page
    QWidget* AdvToolPanel4 = nullptr;               // "选择典型病例"
    QWidget* AdvToolPanel1 = nullptr;               // "插入子模板"
    QWidget* AdvToolPanel3 = nullptr;               // "调用数据组"
    ui::ToolPanelTab* AdvToolPanelTab2 = nullptr;   // left
    QWidget* AdvToolPanel2 = nullptr;               // "病历列表"
    PatientRecordTree* RecordTree = nullptr;
    PatientPanel* spnl1 = nullptr;

    QLineEdit* AdvEdit1 = nullptr;              // sub-template search
    QLineEdit* AdvEdit2 = nullptr;              // typical-case search
    QButtonGroup* rglx = nullptr;               // "个人模板" 0, "专科模板" 1, "网上模板" 2
    QPlainTextEdit* datagroupmemo = nullptr;    // typical case: "已选数据组内容："
    QPlainTextEdit* Memo = nullptr;             // data groups: "已选数据组内容："
    QPushButton* suiButton1 = nullptr;          // "隐藏"
    QTabWidget* PageControl1 = nullptr;         // "树形", "列表"
    QTreeWidget* TreeView2 = nullptr;
    ReferenceGrid* DBGridEh1 = nullptr;         // "名称", with submbbh
    QTreeWidget* tvlocal = nullptr;             // typical cases and their data groups
    QMenu* pmdatagroup = nullptr;
    QAction* N10 = nullptr;                     // "设为专科模板"
    QAction* N11 = nullptr;                     // "设为个人模板"
    QPushButton* btn_save = nullptr;            // "保存"
    QPushButton* btn_clear = nullptr;           // "重填"
    QPushButton* agb_alter = nullptr;           // "修改典型病例属性"
    QTreeWidget* tv_datagroup = nullptr;        // the open record's data groups
    QPushButton* agb_save = nullptr;            // "保存"
    QPushButton* agb_clear = nullptr;           // "重填"
    QPushButton* agb_saveas = nullptr;          // "存为典型病例"

    WorkstationStatusBar* RzStatusBar = nullptr;
    ui::NoticeWindow* suiMSNPopForm = nullptr;

private:
    void buildToolBar();
    void buildPages();
    void buildLeftPanel();
    void buildRightPanels();
    void buildSubTemplatePanel(QVBoxLayout* column);
    QTreeWidget* buildTypicalCaseTree();
    QTreeWidget* buildDataGroupTree();
    void buildDataGroupButtons(QVBoxLayout* typicalCases, QVBoxLayout* dataGroups);
    // Hands the panels' trees to the record window and its active page.
    void handTrees();
    // The kind chosen in rglx (0 personal, 1 department, 2 web).
    int chosenKind() const;
    // Sets the scope (and owner) of every selected typical case; then the list reloads.
    void setSelectedCasesScope(int kind, const QString& owner);
    // Another stay's groups are never shown: the data-group panel starts empty.
    void clearDataGroups();
    void buildStatusBar();
    void connectActions();
    void startBarcodeServer();
    // One private window message (the table of the embedded pages' messages).
    void WndProc(int message, qintptr lParam) override;
    // A dialog whose form is not part of this build yet.
    bool patientChosen();
    // The unsaved-records question, then the record-opened one; true when the window may close.
    bool mayClose();

    Tfm_BrList* brList_ = nullptr;
    Tfm_Edit* edit_ = nullptr;
    std::unique_ptr<TMenuControl> menuControl_;
    os::CopyDataServer* barcodeServer_ = nullptr;
    Tfm_emrinfo* news_ = nullptr;   // no owner: a window of its own
    MessageService messageService_ = &Tfm_main::AskMessageService;
    bool closed_ = false;
    bool closeAsked_ = false;
    bool newsOpenedAtStart_ = false;
};
