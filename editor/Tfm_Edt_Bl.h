#pragma once
// "编辑器_病历": the record page that the nurse and records office main windows embed
// (notebook page 1). One record at a time on the doctor's record page (Tfm_EditSub, in
// the workstation's form) under a tool bar of its own: a new nursing record from a
// template, a stored nursing record, or a doctor's inpatient record (read-only unless its
// business item is "24" or "25"). The records office's form shows inpatient records only,
// always read-only, and opens the patient's front sheet on request.
//
// The page tells its host with synchronous window messages: 4003 show the patient list,
// 4004 rebuild the document tree (a new record was stored).

#include "platform/print/PrintRequest.h"

#include <QPointer>
#include <QString>
#include <QWidget>

class QAction;
class QMenu;
class QToolBar;
class QToolButton;
class Tfm_EditCommands;
class Tfm_EditSub;

class Tfm_Edt_Bl : public QWidget {
    Q_OBJECT
public:
    enum class Station { Nurse, RecordsOffice };

    // mainWindow receives 4003 and 4004.
    Tfm_Edt_Bl(QWidget* owner, QObject* mainWindow, Station station = Station::Nurse);
    ~Tfm_Edt_Bl() override;

    Station station() const { return station_; }

    // --- what the main windows call ---
    // A new nursing record from the template (the nurse's form only).
    virtual void NewFromTemplate(const QString& gsbh, const QString& ywhdno);
    // kind: "护理记录" (EMR_NURSEHULI) or "住院病历" (EMR_BGBLB).
    virtual void OpenRecord(const QString& blbh, const QString& ywyno, const QString& kind);
    // The records office's form: an inpatient record; with no number, the current patient's
    // record of the business item (the front sheet, item "5"), or 4003 to the host and
    // "该病人没有病案首页！" when there is none.
    virtual void OpenRecord(const QString& blbh, const QString& ywyno);
    // "保存".
    virtual void RzToolButton1Click();
    // The save without questions before the host shows another document.
    virtual void SaveBeforeLeave();
    // Before the host leaves a record with unsaved changes (another record, a new one,
    // another patient, closing): "[名称] 没有保存,是否保存?" with 是 (saved first; when
    // nothing was stored the record stays), 否 (left as it is) and 取消 (the record stays).
    enum class Leave { Unchanged, Saved, Discarded, Kept };
    virtual Leave ConfirmLeave(bool exiting = false);
    virtual bool IsModified() const;
    virtual void SetModified(bool modified);
    // Empties the page (the record it showed was deleted).
    virtual void ClearRecord();

    // The stored record the page shows: its number and kind (both empty for none).
    QString ShownRecord() const { return Stored ? RecordNo : QString(); }
    QString ShownKind() const { return Stored ? Kind : QString(); }

    // --- commands of the tool bar and its menus ---
    void PreviewClick();   // "预览" / "编辑"
    // "打印", "打    印": the print dialog on a copy of the record; `where` names a printer or PDF.
    printing::PrintResult PrintClick(const printing::PrintRequest& where = {});
    void N43Click();       // "调整续打线" / "返回编辑"
    printing::PrintResult N42Click(const printing::PrintRequest& where = {});  // "续打印病历"
    void PageSetupClick();
    void SaveAsTemplateClick();  // "存入模板库", "另存为个人模板"
    void ReviseClick();          // "病历修改"
    void RefreshClick();         // "病历刷新"
    void BackClick();            // "返回"
    void PropertiesClick();      // "属性": the selected picture into the scratch file "tempimage1" + its name

    // Whether the current stay's patient is discharged ("出院").
    bool IsDischarged() const;
    // Whether the open record may be changed (its edit mode).
    bool Editable() const { return editable_; }

    // --- state ---
    // The stay the record belongs to, taken when it is opened: later patient choices of the
    // host never make it another patient's.
    QString StayNo;
    QString StayCount;
    QString RecordName;   // what the questions call the record
    QString TemplateNo;   // GSBH of a record started from a template
    QString ItemNo;       // business item (Emr_ywhdMx id)
    QString RecordNo;     // BH of the stored row; empty while a new record is not stored
    QString Kind;         // "护理记录" or "住院病历"
    bool Stored = false;
    // Where the tool bar's print commands print (empty: the dialog's choice).
    QString PrintTarget;

    // --- components ---
    Tfm_EditSub* Page = nullptr;
    Tfm_EditCommands* Commands = nullptr;
    QToolBar* RzToolbar1 = nullptr;
    QToolButton* RzToolButton1 = nullptr;   // "保存"
    QToolButton* RzToolButton3 = nullptr;   // "预览"
    QToolButton* RzToolButton2 = nullptr;   // "打印"
    QToolButton* RzToolButton4 = nullptr;   // "存入模板库"
    QToolButton* RzToolButton5 = nullptr;   // "书写助手"
    QToolButton* RzToolButton6 = nullptr;   // "段落"
    QToolButton* RzToolButton7 = nullptr;   // "表格编辑"
    QToolButton* RzToolButton8 = nullptr;   // "插入"
    QToolButton* RzToolButton9 = nullptr;   // "字体"
    QToolButton* RzToolButton10 = nullptr;  // "编辑"
    QToolButton* RzToolButton11 = nullptr;  // "病历修改"
    QToolButton* RzToolButton12 = nullptr;  // "病历刷新"
    QToolButton* RzToolButton13 = nullptr;  // "返回"
    QMenu* Pp_print = nullptr;
    QAction* N41 = nullptr;  // "页面设置"
    QAction* N27 = nullptr;  // "打印预览"
    QAction* N28 = nullptr;  // "打    印"
    QAction* N43 = nullptr;  // "调整续打线"
    QAction* N42 = nullptr;  // "续打印病历"
    QMenu* AdvPopupMenu2 = nullptr;

private:
    void buildToolBar();
    void buildPrintMenu();
    void buildPopupMenu();
    void printFromMenu();
    // The edit mode: writable with every command, or read-only with "打印" and "预览".
    void applyEditMode(bool allowed);
    void updateSaveButton();
    void leaveContinuation();
    // No record: an empty, read-only page.
    void emptyPage();
    // The page-number settings of a template or a stored row onto the page and the ticks.
    void showPageNumbers(bool showPageNo, int style);
    // Patient data, hospital name and (for a record not stored yet) the time into the elements.
    void fillFromStay();
    // The new record stored under its name; false when nothing was written.
    bool storeNewRecord(bool askName);
    // "保存": false when nothing was stored (declined, refused or failed).
    bool save();
    // After a save refused because another save of the record came between: true when
    // the page was stored as a new record (the page now shows that one).
    bool resolveConflict();
    void takeStay();
    void writePageNoSetting();
    void writePageNumberStyle();
    QString recordTable() const;
    bool nursing() const;
    void send(int message) const;

    Station station_;
    QPointer<QObject> mainWindow_;
    bool editable_ = false;
};
