#pragma once
// One open medical record in a tab of the record window: the page editor with its body,
// header and footer, the document that knows the record's elements, the editor support
// object, the element choice panel, and the loading, storing and saving of the record.
//
// The record window owns the page, drives it through the operations below and binds its
// font, size and zoom lists to the page's handlers whenever the page's tab becomes active.
// The page reports to the main window with synchronous window messages (4004, 4014).

#include "document/TDoc.h"
#include "editor/CEmr.h"
#include "platform/print/PrintRequest.h"
#include "platform/richtext/Editing.h"

#include <QMap>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>

class CEmr;
class QComboBox;
class QKeyEvent;
class QMenu;
class QMouseEvent;
class QPainter;
class QRectF;
class QTreeWidget;
class ShowSelTab;
class TDoc;
struct TDocKey;
class thread_BlAutoSave;

namespace richtext {
class PageView;
class Ruler;
}  // namespace richtext
namespace printing {
class DocumentPrinter;
}  // namespace printing

class Tfm_EditSub : public QWidget {
    Q_OBJECT
public:
    // What differs between the doctor's record window and the record pages of the nurse
    // and records office workstations, which embed this page.
    struct Options {
        TDoc::Options document = TDoc::Options::Doctor();
        CEmr::Options support = CEmr::Options::Doctor();
        // Stored records are saved in the background.
        bool autoSave = true;
        // New and changed records are written to the operation log.
        bool writeLog = true;
        // The basic-information record's data groups and the elements' change history.
        bool medicalRecordExtras = true;
        // Revised text is marked by the style name "OLDTRACE" (else by the font name).
        bool revisionStyleName = false;
        // A continuation print numbers its pages "第 n 页" when ShowPageNoItem is ticked,
        // whatever the page-number style.
        bool continuationPageNumberAlone = false;
        // A continuation print leaves out the borders of a table the record starts with.
        bool continuationPlainLeadingTable = true;

        static Options Doctor();
        static Options Nurse();
        static Options RecordsOffice();
    };

    // recordKind 1: a new record not stored yet (number = template number GSBH);
    // 0: a stored record (number = record number BH). mainWindow receives the messages.
    Tfm_EditSub(QWidget* owner, QComboBox* zoomList, QComboBox* fontSizeList, QComboBox* fontNameList,
                int recordKind, const QString& categoryNo, const QString& number, QObject* mainWindow,
                const Options& options = Options::Doctor());
    ~Tfm_EditSub() override;

    // --- loading (each clears the modified flag) ---
    // False when the body could not be loaded (the user has been told).
    bool LoadTemplate(const QString& templateNo);
    bool LoadWebTemplate(const QString& templateNo);
    bool LoadFirstTemplate();
    bool LoadRecord(const QString& recordNo, bool nursing);
    // The page as loaded and filled is the user's starting point: not modified, and no
    // step before it can be undone (body, header and footer).
    void MarkStartingState();

    // --- storing ---
    // Stores a new record; recordNo and recordName come back empty when nothing was
    // stored (name cancelled, replacement declined, a failed write).
    void SaveNewRecord(const QString& templateNo, const QString& caption, QString& recordNo, QString& recordName);
    // Saves the stored record; false when nothing was saved (refused or failed, shown).
    bool SaveRecord(const QString& recordNo);
    bool IsModified() const;
    void ClearShowPageNo(const QString& recordNo);
    // After a save of the stored record was refused because another save of it came
    // between (the document's SaveConflict): tells who saved it and when, and offers to
    // store the page as a new record of the same stay (its name asked), to reopen the
    // stored record, or to go on editing. Reopening is the caller's, which knows how its
    // page opens a record.
    enum class ConflictOutcome { SavedAsNew, Reopen, Kept };
    ConflictOutcome ResolveSaveConflict(const QString& recordNo, bool nursing, QString& newNo, QString& newName);

    // --- commands of the record window ---
    void PageSetup();
    void SaveAsPersonalTemplate(const QString& categoryNo);
    // Puts a diagnosis code into the code cell of the diagnosis table at the caret.
    void PlaceDiagnosisCode(const QString& code);

    // --- the record window's lists (bound at each tab change) ---
    void FontNameChange();
    void FontSizeChange();
    void ZoomChange();

    // --- handlers of the form ---
    void FormShow();
    void FormClose();
    void SRichViewEdit1CurTextStyleChanged();
    void SRichViewEdit1DblClick();
    // The page's style conversions (codes 8, 11, 12, 14, 119) on the body.
    richtext::TextStyle SRichViewEdit1StyleConversion(const richtext::TextStyle& style, int code) const;
    // The same as a handler for the editing commands (justification asks for code 14).
    richtext::Editing::ConversionHandler StyleConversion() const;
    void AdvPopupMenu1Popup();

    // --- the element choice panel and the typing rules ---
    // A left click opens the panel for the element it lands on (once the caret is there);
    // another button hides it.
    void SRichViewEdit1MouseDown(QMouseEvent* e);
    void ShowElementChoices();
    // The panel of an element belongs to the record it was opened in: it closes when the
    // page takes another record (or none).
    void CloseElementPanels();
    void submitClick();
    void SingClick();
    void cancelClick();
    void SelAllClick();
    void SelNoneClick();
    void editClick();
    // The rules for a key pressed in the body: typed text next to or inside an element
    // (other than a data-group element) comes out plain.
    void SRichViewEdit1KeyDown(QKeyEvent* e);

    // --- data groups of the basic-information record ---
    // source false: the stay's stored data groups; true: the working file (a typical case).
    void FillDataGroupTables(bool fromWorkingFile);
    void CollectDataGroupTables();
    // Stores the document's data groups for the stay; false when nothing was written (shown).
    bool SavePatientDataGroups();
    // The selection as the text of a data group of the stay ("存为数据组").
    void SaveSelectionAsDataGroup(const QString& groupId);
    void mniN16Click();  // "其他": the group is picked
    // Stores the document's data groups as a typical case; 1 when stored, 0 when not (shown).
    int SaveTypicalCase(const QString& name, int kind, const QString& department);
    // Whether any cell of a top-level table of the editor holds a table or a picture.
    static bool HasTableOrPictureInCells(const richtext::PageView& editor);

    // --- revision of the selected text ("病历修改") ---
    void ReviseRecord();
    // The hint of an item: who revised it and when, or nothing.
    void SRichViewEdit1ItemHint(const QString& hint, QString* shown) const;
    // Draws text of `style` at `run` struck through twice when it is revised (old) text.
    static void RVStyle1DrawStyleText(QPainter* canvas, const richtext::TextStyle& style, const QRectF& run);
    // Has a view (the body or a print copy of it) draw its revised text struck through.
    static void DrawRevisionsOn(richtext::PageView& view);

    // --- auto-save of a stored record (defined with the auto-save worker) ---
    void StartAutoSave();
    void StopAutoSave();

    // ==== printing, continuation printing and page decorations (Tfm_EditSubPrint.cpp) ====
    // Prints a copy of the body through the print dialog; `where` names a printer or PDF.
    printing::PrintResult PrintRecord(const printing::PrintRequest& where = {});
    // The print preview of the same copy; a print from it passes the gate first.
    printing::PrintResult PreviewRecord(const printing::PrintRequest& where = {}, const printing::PrintGate& gate = {});
    // Prints from the continuation line on: its page below the line, then the pages after.
    // Refused ("请调整续打线！") while no line is being placed.
    printing::PrintResult PrintContinuation(const printing::PrintRequest& where = {});
    // The print run of continuation printing: editor E printed by P, with the dialog
    // (preset from page `fromPage` to the last) or all pages without it.
    printing::PrintResult PrintFromPage(richtext::PageView& E, const printing::DocumentPrinter& P, bool withDialog,
                                        int fromPage, const printing::PrintRequest& where = {});
    void SRichViewEdit1CaretMove();
    // Consumes every key while the line is placed (arrows move it); true when consumed.
    bool ContinuationKeyDown(QKeyEvent* e);
    // Decorations of a page of the body or the print copy; page from 1.
    void SRichViewEdit1PaintPage(QPainter& canvas, int page, const QRectF& r);
    // Decorations and masking of a page of the continuation copy.
    void SRichViewEdit2PaintPage(QPainter& canvas, int page, const QRectF& r);
    richtext::PageView* SRichViewEdit2 = nullptr;  // print copy, hidden
    richtext::PageView* SRichViewEdit3 = nullptr;  // continuation copy, hidden

    // --- state ---
    TDoc* Doc() const { return m_doc.get(); }
    CEmr* Emr() const { return m_emr.get(); }
    QObject* MainWindow() const { return m_mainWindow; }
    int RecordKind = 1;       // 1 new, 0 stored; fixed at construction
    QString CategoryNo;       // business-activity item (ywhdno) of the record's template
    QString Number;           // GSBH for RecordKind 1, BH for 0
    // The main window's side-panel trees, handed over by the record window at each tab change.
    QTreeWidget* DataGroupTree = nullptr;
    QTreeWidget* TypicalCaseTree = nullptr;
    void SetDataGroupTree(QTreeWidget* tree) { DataGroupTree = tree; }
    void SetTypicalCaseTree(QTreeWidget* tree) { TypicalCaseTree = tree; }

    // --- record file (".br") and RTF exchange of the body ---
    void MenuItem55Click();  // "导入病历": reads a record file into the body
    void MenuItem56Click();  // "导出病历": writes the body as a record file
    void RTF1Click();        // "打开RTF": replaces the body by an RTF file
    void RTF2Click();        // "另存为RTF": writes the document as RTF
    // After a save refused for an archived stay: says so and offers to copy the page to the
    // clipboard or write it into an RTF file, so nothing typed is lost.
    void KeepRefusedText();
    // --- end of record file and RTF exchange ---

    const Options& options() const { return m_options; }

    // Page decorations and continuation printing, set by the record window's commands.
    bool ShowPageNumbers = false;
    // The tick of "是否显示页数" where it is a setting of its own (nurse, records office).
    bool ShowPageNoItem = false;
    int PageNumberStyle = 0;          // 0 none, 1 "第 n 页", 2 "共 N 页   第 n 页"
    bool ShowContinuationMark = false;
    int FirstPageNumber = 1;          // the body's first page number
    int PageNumberOffset = 0;         // FirstPageNumber - 1
    double ContinuationLineY = 0;
    bool AdjustingContinuationLine = false;
    bool PrintingContinuation = false;

    // --- components ---
    richtext::PageView* SRichViewEdit1 = nullptr;  // the body with header and footer
    richtext::Ruler* SclRVRuler1 = nullptr;        // horizontal ruler of the body, hidden
    richtext::Ruler* SclRVRuler2 = nullptr;        // vertical ruler of the body, hidden
    ::ShowSelTab* ShowSelTab = nullptr;            // the element choice panel
    QMenu* AdvPopupMenu1 = nullptr;                // the body's context menu
    QMenu* ContextMenu = nullptr;                  // what a right click opens (AdvPopupMenu1 by default)
    QMenu* InsertDataGroupMenu = nullptr;          // "引用数据组"
    QMenu* InsertTypicalCaseMenu = nullptr;        // "引用典型病例"
    QMenu* SaveDataGroupMenu = nullptr;            // "存为数据组"

    thread_BlAutoSave* m_autoSave = nullptr;

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    // The elements' texts as opened or last saved, for their change history.
    QMap<QString, QString> savedKeyTexts_;

    // printing (Tfm_EditSubPrint.cpp)
    void setUpPrinting();
    // Refills the print copy from the body; its printer paints the body's decorations.
    printing::DocumentPrinter preparePrintCopy();
    // Refills a hidden copy from `from`'s document (background colours hidden).
    void copyBodyInto(const richtext::PageView& from, richtext::PageView& copy);
    void paintDecorations(QPainter& canvas, int page, const QRectF& r, int markTop);
    void buildMenu();
    void buildDataGroupMenu();
    // "未选中任何内容" when nothing is selected.
    bool selectionMissing() const;
    void storeSelection(const QString& groupId);
    void insertGroupText(const QString& text);
    void applyLineWrapMode();
    void applyTypingRules(bool replacesSelection);
    void hideChoices();
    QString caretTag() const;
    // The options an element's text holds chosen.
    static QStringList chosenOptions(const TDocKey& key, const QString& text);
    void refreshFontSizes(const QString& family);
    void logRecord(const QString& operation, const QString& name);
    void send(int message, qintptr lParam = 0) const;
    // The row written by the transaction of a new record's store, or empty.
    QString storeNewRecord(const QString& zyh, const QString& count, const QString& category,
                           const QString& templateNo, const QString& name);

    Options m_options;
    std::unique_ptr<TDoc> m_doc;
    std::unique_ptr<CEmr> m_emr;
    QPointer<QObject> m_mainWindow;
    QPointer<QComboBox> m_zoomList;
    QPointer<QComboBox> m_fontSizeList;
    QPointer<QComboBox> m_fontNameList;
    bool m_busy = false;
    QString m_fontName;
    QPoint m_pressPos;     // where the left button went down in the body, for the panel
    bool m_leftPressed = false;
    bool m_shown = false;
    bool m_closed = false;
};
