#pragma once
// The record window: one tab per open record of the current stay, each holding a record
// page. It decides whether an opened record may be edited, saves the active record,
// closes tabs (asking about unsaved work), and keeps the main window's record tree and
// side panels in step with the active tab through window messages. The main window keeps
// one for its editor page; the web template window makes a short-lived one as a
// read-only preview of a template exchange file (no main window then).

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <memory>

class QAction;
class QComboBox;
class QMenu;
class QTabWidget;
class QToolBar;
class QToolButton;
class QTreeWidget;
class Tfm_EditCommands;
class Tfm_EditSub;

class Tfm_Edit : public QWidget {
    Q_OBJECT
public:
    // One tab; the pager tab's data refers to it.
    struct TTabInfo {
        QString caption;              // record name; template name (with copy number); "合并"
        QString ywhdno;               // category (business-activity item)
        QString number;               // GSBH (new), BH (stored), the merge number, empty (preview)
        int kind = 1;                 // 1 not stored yet, 0 stored
        Tfm_EditSub* page = nullptr;  // owned by the tab record
        bool merged = false;          // made by a merge
        bool editable = false;        // the record may be edited
        bool nursing = false;         // a nursing record (EMR_NURSEHULI), never saved here
    };

    // mainWindow receives the window messages; null in the preview window.
    explicit Tfm_Edit(QWidget* owner = nullptr, QObject* mainWindow = nullptr);
    ~Tfm_Edit() override;

    // --- operations of the main window ---
    void OpenRecord(const QString& number, bool nursing);
    void NewRecordFromTemplate(const QString& gsbh);
    void NewRecordFromWebTemplate(const QString& gsbh);
    // Deletes the record (a nursing record from EMR_NURSEHULI) and closes its tab unasked.
    // False when the delete failed (shown); the tab then stays.
    bool DeleteRecord(const QString& number, bool nursing = false);
    // False when the update failed (shown).
    bool RenameRecord(const QString& number, const QString& name);
    // A new unstored tab holding the bodies of the records in the given order.
    void MergeRecords(const QStringList& numbers, const QString& category);
    // The read-only preview of a template exchange file's first template.
    void PreviewTemplateFile(const QString& path);

    // The main window's side-panel trees, handed to each page when it becomes active.
    void SetDataGroupTree(QTreeWidget* tree) { dataGroupTree_ = tree; }
    void SetTypicalCaseTree(QTreeWidget* tree) { typicalCaseTree_ = tree; }

    // --- state ---
    Tfm_EditSub* ActivePage() const { return activePage_; }
    TTabInfo* ActiveTab() const;
    const QList<TTabInfo*>& Tabs() const { return tabs_; }
    QObject* MainWindow() const { return mainWindow_; }
    bool ActiveEditable() const;

    // --- internal steps (public for the commands object and tests) ---
    bool ApplyEditRight(bool nursing);
    bool ActivateOpenRecord(const QString& number, bool nursing = false);
    int NextCopyNumber(const QString& gsbh);
    // False when nothing was stored (name cancelled, replacement declined, refused).
    bool SaveActiveRecord();
    void FreeTab(int index);
    bool ConfirmUnsaved();
    // Before the main window closes: names the unsaved records and asks whether to save
    // them (是), drop them (否) or stay (取消). True when closing may go on; a save that
    // stores nothing (name cancelled, replacement declined, a failed write) keeps it open.
    bool ConfirmUnsavedOnExit();
    // Whether an editable tab holds edits not saved.
    bool HasUnsaved() const;
    // The keyboard goes to the active page's body (after a tab change or a new record).
    void FocusActivePage();
    bool CloseAllTabs();
    void LocalizeActions();
    // Enables the eleven commands guarded by the edit right.
    void SetGuardedEnabled(bool enabled);

    // --- handlers ---
    void btn_SaveClick();
    void AdvGlowButton2Click();   // "存入个人模板"
    void AdvGlowButton3Click();   // "返回"
    void AdvGlowButton4Click();   // "病历刷新"
    void AdvGlowButton5Click();   // "病历修改"
    void AdvGlowButton1Click();   // "存为典型病例"
    void AdvOfficePager1Change(int index);
    // Closes the tab at index unless the user cancels; true when it closed.
    bool AdvOfficePager1ClosePage(int index);
    void AdvOfficePager1ClosedPage();

    // ==== printing and print history (Tfm_EditPrint.cpp) ====
    void N41Click();               // "页面设置"
    void MenuItem11Click();        // "预    览"
    void MenuItem12Click();        // "打    印": print rights, then the print history
    void N43Click();               // "调整续打线" / "返回编辑"
    void N42Click();               // "续打印病历"
    void AdvGlowMenuButton9Click();
    // The caption of N43 from the active page's adjust flag.
    void UpdateContinuationCaption();
    // Counts a print of `recordName` by the current user in EMR_PrintHistory, the new
    // row's PrintID taken under the table's lock; false when the write failed (shown).
    bool WritePrintHistory(const QString& recordName);
    QMenu* Pp_print = nullptr;
    QAction* N41 = nullptr;
    QAction* MenuItem11 = nullptr;
    QAction* MenuItem12 = nullptr;
    QAction* N43 = nullptr;
    QAction* N42 = nullptr;
    // Where the print commands print; empty: the printer (tests name a PDF file).
    QString PrintTarget;

    // --- controls ---
    QTabWidget* AdvOfficePager1 = nullptr;
    // The font, size and zoom lists of the editing tool bars.
    QComboBox* cmbFont = nullptr;
    QComboBox* cmbFontSize = nullptr;
    QComboBox* cmbZoom = nullptr;
    QToolBar* AdvToolBar4 = nullptr;    // the command bar
    QToolButton* btn_Save = nullptr;             // "保存"
    QToolButton* AdvGlowButton2 = nullptr;       // "存入个人模板"
    QToolButton* AdvGlowMenuButton4 = nullptr;   // " 插入"
    QToolButton* AdvGlowMenuButton5 = nullptr;   // "段落"
    QToolButton* AdvGlowMenuButton6 = nullptr;   // "书写助手"
    QToolButton* AdvGlowMenuButton9 = nullptr;   // "打印"
    QToolButton* AdvGlowMenuButton2 = nullptr;   // "表格编辑"
    QToolButton* AdvGlowButton3 = nullptr;       // "返回"
    QToolButton* AdvGlowButton4 = nullptr;       // "病历刷新"
    QToolButton* AdvGlowButton5 = nullptr;       // "病历修改"
    QToolButton* AdvGlowMenuButton3 = nullptr;   // "编辑"
    QToolButton* AdvGlowMenuButton7 = nullptr;   // "字体"
    QToolButton* AdvGlowButton1 = nullptr;       // "存为典型病例"
    // The editing menus and tool bars; made with the window.
    Tfm_EditCommands* Commands() const { return commands_.get(); }

    // Zoom list items.
    static QStringList ZoomItems();

private:
    // A new pager tab holding a page, with its tab record; answers the record.
    TTabInfo* addTab(std::unique_ptr<TTabInfo> tab);
    TTabInfo* tabAt(int index) const;
    int indexOf(const TTabInfo* tab) const;
    // The tab's record under a new name: its caption (the print history and the unsaved
    // question name the record by it) and the pager's text.
    void renameTab(TTabInfo* tab, const QString& name);
    Tfm_EditSub* newPage(int kind, const QString& category, const QString& number);
    void send(int message, qintptr lParam = 0) const;
    void sendText(int message, const QString& text) const;
    void showZoom100();
    // Page numbers of the active page by style (0 off, 1, 2); the menu follows.
    void setPageNumberStyle(int style);
    void newFromTemplate(const QString& gsbh, bool web);
    // The steps after the active page loaded a stored record of that category and
    // page-number style.
    void showLoadedRecord(const QString& category, int gkbz);
    // The tab's stored record read again into its page, as when it was opened.
    void reopenTab(TTabInfo* tab);
    // The one-line name dialog; false when cancelled.
    bool askName(const QString& caption, QString& name);
    // Record and template numbers are integer keys; a text that is none finds nothing.
    static QVariant recordKey(const QString& number);
    bool saveTab(TTabInfo* tab);
    static bool unsaved(const TTabInfo* tab);
    bool loadMergedBodies(Tfm_EditSub* page, const QStringList& numbers);
    void buildControls();
    void buildPrintMenu();
    bool printAllowed();
    QToolButton* commandButton(const QString& caption, bool guarded);

    QList<TTabInfo*> tabs_;             // in order of creation; owned
    QObject* mainWindow_ = nullptr;
    Tfm_EditSub* activePage_ = nullptr;
    QString lastZhuYuanNo_, lastRuYuanCount_;
    QTreeWidget* dataGroupTree_ = nullptr;
    QTreeWidget* typicalCaseTree_ = nullptr;
    QList<QToolButton*> guarded_;
    std::unique_ptr<Tfm_EditCommands> commands_;
    bool closingAll_ = false;
};
