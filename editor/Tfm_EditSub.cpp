// Tfm_EditSub: construction, loading, storing and saving a record, the record window's
// lists, the context menu and the style conversions of the page.
#include "editor/Tfm_EditSub.h"

#include "editor/KeyHistory.h"
#include "editor/RuledPage.h"

#include "core/EmrMessages.h"
#include "core/TDMod.h"
#include "platform/ui/Tfm_Input.h"
#include "shell/TEmrRz.h"
#include "document/TDoc.h"
#include "editor/CEmr.h"
#include "editor/ShowSelTab.h"
#include "editor/ZoomList.h"
#include "platform/richtext/CommandDialogs.h"
#include "platform/richtext/Editing.h"
#include "platform/richtext/PageView.h"
#include "platform/richtext/Ruler.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/WindowMessage.h"
#include "references/Frm_inspekt.h"

#include <QApplication>
#include <QComboBox>
#include <QFontDatabase>
#include <QLineEdit>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QTextDocument>
#include <QToolButton>

namespace {

// The category whose pages carry the patient's data groups: loading fills their tables, saving
// collects and writes them. Category values are trimmed before they are compared with it.
const QString BasicInformation = QStringLiteral("62");

// Record and template numbers are bound as numbers so both engines compare them as such.
QVariant numberValue(const QString& text) {
    bool ok = false;
    // Text that is no number is bound as it stands, unlike Tfm_Edit::recordKey, which binds -1 for
    // it.
    const qlonglong v = text.trimmed().toLongLong(&ok);
    return ok ? QVariant(v) : QVariant(text);
}

// The first field of the first row of a select, empty when there is none.
QString firstValue(const QString& sql, const QVariantList& values, const QString& field) {
    db::Query q;
    // No row and a negative result both end in an empty string, so callers cannot tell them apart;
    // the callers here then treat the category as an ordinary one.
    if (DMod->db->Query(q, sql, true, values) <= 0) return {};
    return q.field(field).toString().trimmed();
}

}  // namespace

Tfm_EditSub::Options Tfm_EditSub::Options::Doctor() { return {}; }

// Starts from the default options and changes what differs. With medicalRecordExtras off,
// LoadRecord fills no group tables and takes no key texts for the history.
Tfm_EditSub::Options Tfm_EditSub::Options::Nurse() {
    Options o;
    o.document = TDoc::Options::Nurse();
    o.support = CEmr::Options::Nurse();
    o.autoSave = false;
    o.writeLog = false;
    o.medicalRecordExtras = false;
    o.revisionStyleName = true;
    o.continuationPageNumberAlone = true;
    o.continuationPlainLeadingTable = false;
    return o;
}

// Built on Nurse(), so a change made there reaches this form too, apart from the document and
// support options replaced here.
Tfm_EditSub::Options Tfm_EditSub::Options::RecordsOffice() {
    Options o = Nurse();
    o.document = TDoc::Options::RecordsOffice();
    o.support = CEmr::Options::RecordsOffice();
    return o;
}

// Builds the page in dependent steps: the document and support objects first, then the editor,
// then the panel, menu and handlers that need the editor. Automatic saving starts after all of
// these exist.
Tfm_EditSub::Tfm_EditSub(QWidget* owner, QComboBox* zoomList, QComboBox* fontSizeList, QComboBox* fontNameList,
                         int recordKind, const QString& categoryNo, const QString& number, QObject* mainWindow,
                         const Options& options)
    : QWidget(owner), m_options(options) {
    setObjectName(QStringLiteral("fm_EditSub"));
    if (EmrRz && m_options.writeLog) EmrRz->SetModule(QStringLiteral("病历编辑"));

    m_doc = std::make_unique<TDoc>(m_options.document);
    m_emr = std::make_unique<CEmr>(m_options.support);
    CategoryNo = categoryNo;
    m_mainWindow = mainWindow;
    RecordKind = recordKind;
    Number = number;
    // The three lists come from the record window and may be null, which is why the list handlers
    // below test them before use.
    m_zoomList = zoomList;
    m_fontSizeList = fontSizeList;
    m_fontNameList = fontNameList;

    SRichViewEdit1 = new richtext::PageView(this);
    SRichViewEdit1->setObjectName(QStringLiteral("SRichViewEdit1"));
    // The rulers stand above and left of the body; their panel is hidden on the record page.
    const RuledPage ruled(this, SRichViewEdit1);
    SclRVRuler1 = ruled.SclRVRuler1;
    SclRVRuler2 = ruled.SclRVRuler2;
    SclRVRuler1->hide();
    SclRVRuler2->hide();

    // The member has the same name as its class, so the class has to be written with the leading
    // colons here. The panel is a child of the editor and starts hidden.
    ShowSelTab = new ::ShowSelTab(SRichViewEdit1);
    ShowSelTab->hide();
    connect(ShowSelTab->submit, &QToolButton::clicked, this, &Tfm_EditSub::submitClick);
    connect(ShowSelTab, &ShowSelTab::singClicked, this, &Tfm_EditSub::SingClick);
    connect(ShowSelTab->cancel, &QToolButton::clicked, this, &Tfm_EditSub::cancelClick);
    connect(ShowSelTab->SelAll, &QToolButton::clicked, this, &Tfm_EditSub::SelAllClick);
    connect(ShowSelTab->SelNone, &QToolButton::clicked, this, &Tfm_EditSub::SelNoneClick);
    connect(ShowSelTab->edit, &QToolButton::clicked, this, &Tfm_EditSub::editClick);

    // A new page puts the current time into time elements again.
    DMod->RecordRefresh = false;

    buildMenu();
    setUpPrinting();  // first: placing the continuation line takes the keys before the typing rules
    connect(SRichViewEdit1, &richtext::PageView::keyDown, this,
            [this](QKeyEvent* e, bool*) { SRichViewEdit1KeyDown(e); });
    connect(SRichViewEdit1, &richtext::PageView::mousePressed, this,
            [this](QMouseEvent* e, richtext::Part, bool*) { SRichViewEdit1MouseDown(e); });
    connect(SRichViewEdit1, &richtext::PageView::doubleClicked, this, &Tfm_EditSub::SRichViewEdit1DblClick);
    connect(SRichViewEdit1, &richtext::PageView::currentTextStyleChanged, this,
            &Tfm_EditSub::SRichViewEdit1CurTextStyleChanged);
    connect(SRichViewEdit1, &richtext::PageView::itemHintRequested, this,
            [this](const richtext::Item& item, QString* hint) { SRichViewEdit1ItemHint(item.hint, hint); });
    // The page's own menu is only the starting value. The handler below runs AdvPopupMenu1Popup
    // just while that menu is in place, shows another menu as it is, and shows none when
    // ContextMenu is null.
    ContextMenu = AdvPopupMenu1;
    connect(SRichViewEdit1, &richtext::PageView::contextMenuRequested, this, [this](const QPoint& at) {
        if (ContextMenu == AdvPopupMenu1) AdvPopupMenu1Popup();
        if (ContextMenu) ContextMenu->popup(at);
    });
    // The panel opens when the click has placed the caret; typing through an input
    // method follows the same rules as keys.
    SRichViewEdit1->viewport()->installEventFilter(this);
    SRichViewEdit1->installEventFilter(this);

    if (m_options.autoSave) StartAutoSave();
    applyLineWrapMode();
    DrawRevisionsOn(*SRichViewEdit1);
}

// A page can be deleted without a close event, so the worker is stopped here too. After an earlier
// FormClose this call does nothing.
Tfm_EditSub::~Tfm_EditSub() { FormClose(); }

void Tfm_EditSub::applyLineWrapMode() {
    db::Query q;
    bool words = false;
    // A missing row, a failed query and a stored 0 all leave lines free to break anywhere; a value
    // other than 0 makes them break between words.
    if (DMod->db->Query(q, QStringLiteral(" select LINEWRAPMODE from Emr_GConfig "), true) > 0)
        words = q.field(QStringLiteral("LINEWRAPMODE")).toInt() != 0;
    SRichViewEdit1->document()->setWrapAnywhere(!words);
}

// --- lifecycle ---

void Tfm_EditSub::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Qt sends a show event each time the page becomes visible again, for example on a tab change.
    // The flag keeps FormShow, and with it the zoom from the list, to the first one.
    if (m_shown) return;
    m_shown = true;
    FormShow();
}

void Tfm_EditSub::closeEvent(QCloseEvent* e) {
    FormClose();
    QWidget::closeEvent(e);
}

void Tfm_EditSub::FormShow() { ZoomChange(); }

void Tfm_EditSub::FormClose() {
    // Closing may be asked for more than once: by the close event, by MergeRecords when a body
    // cannot be read, and by the destructor. Only the first call stops the worker.
    if (m_closed) return;
    m_closed = true;
    // The worker reads the body; it ends before the body and the document go.
    StopAutoSave();
}

void Tfm_EditSub::send(int message, qintptr lParam) const {
    // Without a main window the message is dropped, so a page can work on its own.
    if (m_mainWindow) ui::WindowMessage::send(m_mainWindow, message, 0, lParam);
}

bool Tfm_EditSub::IsModified() const { return SRichViewEdit1->isModified(); }

// --- loading ---

bool Tfm_EditSub::LoadTemplate(const QString& templateNo) {
    if (!m_doc->LoadTemplate(*SRichViewEdit1, templateNo)) return false;
    // The group tables are filled before the elements, and the starting state is marked last so
    // that it covers both. A template that fails to load returns earlier and marks nothing.
    if (firstValue(QStringLiteral(" select ywhdno from Emr_BlGSNew where GSBH = ?"), {numberValue(templateNo)},
                   QStringLiteral("ywhdno")) == BasicInformation)
        FillDataGroupTables(false);
    m_doc->FillElements(*SRichViewEdit1);
    MarkStartingState();
    return true;
}

// Differs from LoadTemplate in two ways: the document is given the current patient before its
// elements are filled, and no category is looked up, so no group tables are filled.
bool Tfm_EditSub::LoadWebTemplate(const QString& templateNo) {
    if (!m_doc->LoadWebTemplate(*SRichViewEdit1, templateNo)) return false;
    m_doc->SetPatient(DMod->ZhuYuanNo, DMod->RuYuanCount);
    m_doc->FillElements(*SRichViewEdit1);
    MarkStartingState();
    return true;
}

// Used for the read-only preview. The elements are not filled with patient data, and the starting
// state is marked even when loading failed, so an empty page does not count as modified.
bool Tfm_EditSub::LoadFirstTemplate() {
    const bool loaded = m_doc->LoadFirstTemplate(*SRichViewEdit1);
    MarkStartingState();
    return loaded;
}

bool Tfm_EditSub::LoadRecord(const QString& recordNo, bool nursing) {
    // Open panels belong to the content about to be replaced, so they are closed before loading
    // starts.
    CloseElementPanels();
    if (!m_doc->LoadRecord(*SRichViewEdit1, recordNo, nursing)) return false;
    const bool medical = !nursing && m_options.medicalRecordExtras;
    if (medical) {
        if (firstValue(QStringLiteral(" select ywyno from EMR_BGBLB where BH = ?"), {numberValue(recordNo)},
                       QStringLiteral("ywyno")) == BasicInformation)
            FillDataGroupTables(false);
        SRichViewEdit1->setModified(false);
        m_doc->SetPatient(DMod->ZhuYuanNo, DMod->RuYuanCount);
    }
    // Stored element values, times included, stay as they were written.
    MarkStartingState();
    // These texts are what SaveRecord compares with when it writes the key history. They are taken
    // after the group tables were filled, so those values count as the starting point and not as
    // the user's change.
    if (medical) savedKeyTexts_ = KeyHistory::ElementTexts(*SRichViewEdit1->document(), *m_doc);
    return true;
}

void Tfm_EditSub::MarkStartingState() {
    // What loading and filling did is where the user starts: it is no edit to undo (one
    // Ctrl+Z would turn the patient's data back into element names).
    richtext::Document* doc = SRichViewEdit1->document();
    // Each part has undo stacks of its own, so clearing the body alone would leave the filling of
    // the other parts undoable.
    for (richtext::Part part : richtext::AllParts)
        doc->part(part)->clearUndoRedoStacks();
    SRichViewEdit1->setModified(false);
}

// --- storing ---

void Tfm_EditSub::logRecord(const QString& operation, const QString& name) {
    if (!EmrRz || !m_options.writeLog) return;
    EmrRz->WriteLog(operation,
                    QStringLiteral("住院号:") + DMod->ZhuYuanNo + QStringLiteral(" 住院次数:") + DMod->RuYuanCount +
                        QStringLiteral(" 的 ") + name,
                    DMod->person.XM, DMod->person.GZKH);
}

// Runs inside the transaction when called from storeNewRecord. It returns nothing, so that caller
// learns of a failure through LastFailed.
void Tfm_EditSub::ClearShowPageNo(const QString& recordNo) {
    db::Query q;
    DMod->db->Query(q, QStringLiteral("update EMR_BGBLB set showPageNo = 0 where BH = ?"), false,
                    {numberValue(recordNo)});
}

// Stores the page as a new row in one transaction together with the showPageNo reset, and returns
// the row's number. Every failure, and a save that wrote nothing, returns an empty string, which
// both callers take as "not stored".
QString Tfm_EditSub::storeNewRecord(const QString& zyh, const QString& count, const QString& category,
                                    const QString& templateNo, const QString& name) {
    db::Connection& connection = DMod->db->MainConnection;
    if (!connection.beginWriting()) {
        ui::MessageBox::error(QStringLiteral("数据库错误"), TDataBase::CommitFailedText(connection.lastError()));
        return {};
    }
    const TDoc::SavedRecord saved = m_doc->SaveNewRecord(*SRichViewEdit1, zyh, count, category, name, templateNo);
    // The page is bound to the row this transaction wrote (the replaced record's number
    // when the user agreed to replace one), never to whatever row is newest.
    if (!saved.written || saved.number.isEmpty()) {
        connection.rollback();
        return {};
    }
    // Only a medical record's row is in EMR_BGBLB.
    if (m_options.document.records == TDoc::Options::Records::Medical) ClearShowPageNo(saved.number);
    // Covers the reset just above as well. After the rollback the row is gone, so the page is
    // marked modified again and its text still counts as unsaved.
    if (DMod->db->LastFailed()) {
        connection.rollback();
        SRichViewEdit1->setModified(true);
        return {};
    }
    if (!connection.commit()) {
        // The error text is read before the rollback, which could replace it.
        const QString error = connection.lastError();
        connection.rollback();
        SRichViewEdit1->setModified(true);
        ui::MessageBox::error(QStringLiteral("数据库错误"), TDataBase::CommitFailedText(error));
        return {};
    }
    // Only now is the record stored: the tree shows it before the box says so.
    send(WM_EMR_RELOADRECORDTREE);
    if (saved.successPending) TDoc::ShowSaved();
    return saved.number;
}

// Stores the page as a new record of the current stay. recordNo and recordName are written only
// after the record is stored; a cancelled name box or a failed save leaves them as they came, and
// saveTab tests the number for empty.
void Tfm_EditSub::SaveNewRecord(const QString& templateNo, const QString& caption, QString& recordNo,
                                QString& recordName) {
    bool several = false;
    QString templateCategory;
    {
        db::Query q;
        if (DMod->db->Query(q, QStringLiteral(" select * from Emr_BlGSNew where gsbh = ?"), true,
                            {numberValue(templateNo)}) > 0) {
            several = q.field(QStringLiteral("issingle")).toInt() != 0;
            templateCategory = q.field(QStringLiteral("YWHDNO")).toString().trimmed();
        }
    }

    QString name = caption;
    // Templates that allow several copies ask for a name, with the tab's caption as the proposal.
    // The others take the caption without asking.
    if (several) {
        Tfm_Input input(this, QStringLiteral("病历名称"), 1);
        input.Edit1->setText(caption);
        if (richtext::CommandDialogs::run(input) != QDialog::Accepted) return;
        name = input.Edit1->text().trimmed();
    }

    const QString stored = storeNewRecord(DMod->ZhuYuanNo, DMod->RuYuanCount, CategoryNo, templateNo, name);
    if (stored.isEmpty()) return;
    recordNo = stored;
    recordName = name;
    logRecord(QStringLiteral("新增"), name);
    SRichViewEdit1->setModified(false);
    // The template's own row decides here, not the page's CategoryNo. The groups are written after
    // the record's transaction has ended, so their failure does not undo the record.
    if (templateCategory == BasicInformation) {
        CollectDataGroupTables();
        // The record is stored; a failed write of its groups (shown) refreshes nothing.
        if (SavePatientDataGroups()) send(WM_EMR_REFRESHDATAGROUPS);
    }
}

// Updates the stored row, then writes the key history, the log and, for category 62, the patient's
// groups. A false return leaves the modified flag alone, and saveTab then asks the document
// whether a conflict was the cause.
bool Tfm_EditSub::SaveRecord(const QString& recordNo) {
    QString category, name;
    {
        db::Query q;
        if (DMod->db->Query(q, QStringLiteral(" select bh, ywyno, blmc from emr_bgblb where bh = ?"), true,
                            {numberValue(recordNo)}) > 0) {
            category = q.field(QStringLiteral("ywyno")).toString().trimmed();
            name = q.field(QStringLiteral("blmc")).toString();
        }
    }
    // Checked before anything is written, so a refused page leaves the stored row untouched. The
    // category comes from the row itself.
    if (category == BasicInformation && HasTableOrPictureInCells(*SRichViewEdit1)) {
        ui::MessageBox::platform(ui::MessageBox::programTitle(),
                                 QStringLiteral("基础信息数据组内暂不支持插入表格或图片"));
        return false;
    }
    if (!m_doc->SaveRecord(*SRichViewEdit1, recordNo, true)) return false;
    // The record stays saved when its history cannot be written; that failure is shown.
    const QMap<QString, QString> keyTexts = KeyHistory::ElementTexts(*SRichViewEdit1->document(), *m_doc);
    // The comparison texts move on only when the history was written. If a text goes from A to B
    // and that write fails, a later save with C is compared with A, so the change is not lost.
    if (KeyHistory::Write(savedKeyTexts_, keyTexts, recordNo, name)) savedKeyTexts_ = keyTexts;
    logRecord(QStringLiteral("修改"), name);
    ClearShowPageNo(recordNo);
    SRichViewEdit1->setModified(false);
    if (category == BasicInformation) {
        CollectDataGroupTables();
        if (SavePatientDataGroups()) {
            // The groups just written change the patient's stored data, so the document is given
            // the patient again before the window is told to refresh.
            m_doc->SetPatient(DMod->ZhuYuanNo, DMod->RuYuanCount);
            send(WM_EMR_REFRESHDATAGROUPS);
        }
    }
    return true;
}

// Asks what to do after SaveRecord met a row changed since the page was opened. Kept means the
// page goes on as it is, and Reopen leaves the loading to the caller. newNo and newName are set
// only with SavedAsNew.
Tfm_EditSub::ConflictOutcome Tfm_EditSub::ResolveSaveConflict(const QString& recordNo, bool nursing, QString& newNo,
                                                              QString& newName) {
    const std::optional<TDoc::RecordChange> change = m_doc->SaveConflict();
    if (!change) return ConflictOutcome::Kept;
    // A change without a user name is put down to "其他用户", and one without a valid time is shown
    // without it.
    QString who = change->by.isEmpty() ? QStringLiteral("其他用户") : change->by;
    if (change->at.isValid()) who += QStringLiteral("于") + change->at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    ui::BoxRequest box;
    box.kind = ui::BoxKind::YesNoCancel;
    box.icon = ui::BoxIcon::Warning;
    box.caption = QStringLiteral("提示：");
    box.text = QStringLiteral("该病历在本页打开后已由") + who +
               QStringLiteral("保存，本页的修改没有保存，以免覆盖对方保存的内容。\n"
                              "点击“另存为新病历”，把本页存为一份新病历；点击“重新打开”，放弃本页的修改，"
                              "打开已保存的病历；点击“取消”，继续编辑。");
    box.buttons = {{QStringLiteral("另存为新病历"), ui::Yes}, {QStringLiteral("重新打开"), ui::No},
                   {QStringLiteral("取消"), ui::Cancel}};
    const int answer = ui::MessageBox::show(box);
    if (answer == ui::No) return ConflictOutcome::Reopen;
    // Any answer other than the two named buttons keeps the page and its edits, so dismissing the
    // box loses nothing.
    if (answer != ui::Yes) return ConflictOutcome::Kept;

    // The copy belongs where the record does: its stay, category and template.
    db::Query q;
    const QString table = nursing ? QStringLiteral("EMR_NURSEHULI") : QStringLiteral("EMR_BGBLB");
    if (DMod->db->Query(q, QStringLiteral("select ZYH, RuYuanCount, YwyNo, GSBH, BLMC from %1 where BH = ?").arg(table),
                        true, {numberValue(recordNo)}) <= 0)
        return ConflictOutcome::Kept;
    Tfm_Input input(this, QStringLiteral("病历名称"), 1);
    // The proposal is the stored name with the user's name in brackets, such as "A（B）". A new
    // record replaces one of the same name in its stay and category, so keeping the old name would
    // aim at the very record in conflict.
    input.Edit1->setText(q.field(QStringLiteral("BLMC")).toString().trimmed() + QStringLiteral("（") + DMod->person.XM +
                         QStringLiteral("）"));
    if (richtext::CommandDialogs::run(input) != QDialog::Accepted) return ConflictOutcome::Kept;
    const QString name = input.Edit1->text().trimmed();
    // Stay, category and template number are read from the conflicting row and not from the
    // patient now selected or from this page.
    const QString stored =
        storeNewRecord(q.field(QStringLiteral("ZYH")).toString(), q.field(QStringLiteral("RuYuanCount")).toString(),
                       q.field(QStringLiteral("YwyNo")).toString().trimmed(), q.field(QStringLiteral("GSBH")).toString(),
                       name);
    if (stored.isEmpty()) return ConflictOutcome::Kept;
    logRecord(QStringLiteral("新增"), name);
    SRichViewEdit1->setModified(false);
    // From now on the page is the new record, its snapshots too.
    if (RecordKind == 0) {
        // Whether snapshots were running is noted before they are stopped. The worker is ended
        // before Number changes, and it starts again only if it ran before.
        const bool snapshots = m_autoSave != nullptr;
        StopAutoSave();
        Number = stored;
        if (snapshots) StartAutoSave();
    }
    // The copy begins its own history. With the old texts kept, its next save would be compared
    // with what the other record held.
    if (!nursing && m_options.medicalRecordExtras)
        savedKeyTexts_ = KeyHistory::ElementTexts(*SRichViewEdit1->document(), *m_doc);
    newNo = stored;
    newName = name;
    return ConflictOutcome::SavedAsNew;
}

bool Tfm_EditSub::HasTableOrPictureInCells(const richtext::PageView& editor) {
    bool found = false;
    editor.document()->walkItems(editor.activePart(), [&](const richtext::Item& it) {
        // Depth 0 is the page's own level, so the group tables themselves pass and only a table or
        // picture inside a cell is reported.
        if (it.depth > 0 && (it.kind == richtext::ItemKind::Table || it.kind == richtext::ItemKind::Picture))
            found = true;
    });
    return found;
}

// --- commands of the record window ---

void Tfm_EditSub::PageSetup() { m_emr->PageSetup(*SRichViewEdit1, QString()); }

void Tfm_EditSub::SaveAsPersonalTemplate(const QString& categoryNo) {
    // SaveAsTemplate hands back the new template's number here; the page has no use for it.
    QString newNumber;
    m_emr->SaveAsTemplate(*SRichViewEdit1, categoryNo, *m_doc->DateXML, newNumber);
}

// Writes the code of a picked diagnosis into the caret's row, six columns to the right: from
// column 1 it goes to column 7. When a condition below is not met, it returns without a message
// and changes nothing.
void Tfm_EditSub::PlaceDiagnosisCode(const QString& code) {
    richtext::Document& doc = *SRichViewEdit1->document();
    if (SRichViewEdit1->activePart() != richtext::Part::Body) return;
    const richtext::Item table = SRichViewEdit1->caretTable();
    // Only tables at the page's own level with index 14, 15 or 16 qualify. The numbers are tied to
    // the record's layout, so a table added or removed ahead of them shifts which tables match.
    if (!table.isValid() || table.depth != 0 || table.index < 14 || table.index > 16) return;
    const richtext::Item caret = SRichViewEdit1->caretItem();
    // The caret's item must lie in this very table and in a real row; otherwise its row and column
    // would not fit the cell looked up next.
    if (caret.tableStart != table.start || caret.row < 0) return;
    const std::vector<richtext::Item> cell = doc.cellItems(table, caret.row, caret.column + 6);
    if (cell.empty()) return;
    // Only the cell's first item gets the code; further items in the cell stay.
    doc.setItemText(cell.front(), code);
}

// --- the record window's lists ---

void Tfm_EditSub::refreshFontSizes(const QString& family) {
    if (!m_fontSizeList) return;
    QList<int> sizes = QFontDatabase::pointSizes(family);
    // A family that reports no sizes gets Qt's standard sizes, so the list is not left empty.
    if (sizes.isEmpty()) sizes = QFontDatabase::standardSizes();
    // Clearing the list also loses the size on display, so it is kept and put back: as an entry
    // when the new family has it, as free text when it has not and the list can be edited.
    const QString shown = m_fontSizeList->currentText();
    m_fontSizeList->clear();
    for (int s : sizes) m_fontSizeList->addItem(QString::number(s));
    const int at = m_fontSizeList->findText(shown);
    if (at >= 0)
        m_fontSizeList->setCurrentIndex(at);
    else if (m_fontSizeList->isEditable())
        m_fontSizeList->setEditText(shown);
}

void Tfm_EditSub::FontNameChange() {
    if (!m_fontNameList) return;
    QComboBox& list = *m_fontNameList;
    // Tells a picked entry from typed text: in an editable list the text can differ from the
    // current entry while the user types.
    const bool selected = list.currentIndex() >= 0 && list.itemText(list.currentIndex()) == list.currentText();
    m_fontName = selected ? list.itemText(list.currentIndex()) : list.currentText();
    // The name is recorded before this test on purpose: SRichViewEdit1CurTextStyleChanged calls in
    // while busy to keep the name without changing the text.
    if (m_busy) return;
    // Rebuilding the size list changes its current entry. The flag makes FontSizeChange ignore
    // that, so the selection does not get a size nobody chose.
    m_busy = true;
    refreshFontSizes(m_fontName);
    // A typed name is looked up with its exact spelling and case. An unknown one gives -1, so the
    // program beeps and the text keeps its font.
    if (!selected) list.setCurrentIndex(list.findText(m_fontName));
    if (list.currentIndex() < 0)
        QApplication::beep();
    else
        richtext::Editing::setFontFamily(*SRichViewEdit1, m_fontName);
    m_busy = false;
    SRichViewEdit1->setFocus();
}

void Tfm_EditSub::FontSizeChange() {
    if (m_busy || !m_fontSizeList) return;
    bool ok = false;
    int size = m_fontSizeList->currentText().trimmed().toInt(&ok);
    // Sizes are whole numbers: "12" gives 12, while "10.5" or an empty text cannot be read and
    // becomes 10. A readable 0 or negative number is refused with a beep.
    if (!ok) size = 10;
    if (size > 0)
        richtext::Editing::setPointSize(*SRichViewEdit1, size);
    else
        QApplication::beep();
    SRichViewEdit1->setFocus();
}

void Tfm_EditSub::ZoomChange() {
    // Also reached from FormShow, so the page takes the zoom on display in the list when it first
    // appears.
    if (m_busy || !m_zoomList) return;
    ZoomList::Apply(*m_zoomList, *SRichViewEdit1);
}

// The opposite direction to the two handlers above: the lists follow the style at the caret. The
// busy flag stays set throughout, or filling the lists would apply their values to the text.
void Tfm_EditSub::SRichViewEdit1CurTextStyleChanged() {
    m_busy = true;
    const richtext::TextStyle& style =
        SRichViewEdit1->document()->styles().textStyle(SRichViewEdit1->currentTextStyle());
    if (m_fontNameList) {
        const int at = m_fontNameList->findText(style.fontFamily);
        // A family missing from the list is shown as free text when the list can be edited;
        // otherwise index -1 leaves the list without a choice.
        if (at >= 0 || !m_fontNameList->isEditable())
            m_fontNameList->setCurrentIndex(at);
        else
            m_fontNameList->setEditText(style.fontFamily);
        FontNameChange();  // stops at the busy flag, keeping the name
    }
    // The sizes are rebuilt for this family before the style's own size is looked up, because the
    // lookup needs the new entries.
    refreshFontSizes(style.fontFamily);
    if (m_fontSizeList) {
        const QString size = QString::number(style.pointSize);
        const int at = m_fontSizeList->findText(size);
        if (at >= 0 || !m_fontSizeList->isEditable())
            m_fontSizeList->setCurrentIndex(at);
        else
            m_fontSizeList->setEditText(size);
    }
    m_busy = false;
}

// --- form handlers ---

void Tfm_EditSub::SRichViewEdit1DblClick() {
    // Special expressions open for editing only in the body and on a writable page, so a double
    // click on a read-only record changes nothing.
    if (SRichViewEdit1->activePart() != richtext::Part::Body || SRichViewEdit1->isReadOnly()) return;
    m_doc->EditSpecialExpression(*SRichViewEdit1);
}

richtext::TextStyle Tfm_EditSub::SRichViewEdit1StyleConversion(const richtext::TextStyle& style, int code) const {
    // Works on a copy, so the style passed in stays as it is, and a code without a case returns it
    // unchanged.
    richtext::TextStyle s = style;
    switch (code) {
    case 8:
        s.background = QColor();
        break;
    case 11:
        s.protectModify = false;
        s.protectDelete = false;
        break;
    case 12:
        s.hoverBackground = QColor();
        break;
    case 14:
        s.charSpacing = 1;
        break;
    case 119:
        s.color = QColor(255, 0, 0);
        // The mark OLDTRACE is put in the style's name or in its font family, depending on the
        // option; Nurse(), and RecordsOffice() built on it, use the name.
        if (m_options.revisionStyleName)
            s.name = QStringLiteral("OLDTRACE");
        else
            s.fontFamily = QStringLiteral("OLDTRACE");
        break;
    default:
        break;
    }
    return s;
}

richtext::Editing::ConversionHandler Tfm_EditSub::StyleConversion() const {
    // The handler holds a pointer to this page, so it must not be kept beyond the page's life.
    return [this](const richtext::TextStyle& s, int code) { return SRichViewEdit1StyleConversion(s, code); };
}

// --- context menu ---

void Tfm_EditSub::buildMenu() {
    AdvPopupMenu1 = new QMenu(this);
    AdvPopupMenu1->setObjectName(QStringLiteral("AdvPopupMenu1"));
    InsertDataGroupMenu = AdvPopupMenu1->addMenu(QStringLiteral("引用数据组"));
    InsertTypicalCaseMenu = AdvPopupMenu1->addMenu(QStringLiteral("引用典型病例"));
    SaveDataGroupMenu = AdvPopupMenu1->addMenu(QStringLiteral("存为数据组"));
    buildDataGroupMenu();
    // Adds one entry to the page's menu. Hidden entries are created as well and keep their place,
    // and an entry without a function gets no handler here.
    auto item = [this](const QString& text, bool visible, std::function<void()> run = nullptr) {
        QAction* a = AdvPopupMenu1->addAction(text);
        a->setVisible(visible);
        if (run) connect(a, &QAction::triggered, this, std::move(run));
        return a;
    };
    item(QStringLiteral("打开RTF"), false, [this] { RTF1Click(); });
    item(QStringLiteral("另存为RTF"), false, [this] { RTF2Click(); });
    AdvPopupMenu1->addSeparator();
    item(QStringLiteral("剪切(&X)"), true, [this] { m_emr->Cut(*SRichViewEdit1); });
    item(QStringLiteral("复制(&C)"), true, [this] { m_emr->Copy(*SRichViewEdit1); });
    item(QStringLiteral("粘贴(&P)"), true, [this] { m_emr->Paste(*SRichViewEdit1); });
    item(QStringLiteral("粘贴为文本"), true, [this] { m_emr->PasteAsText(); });
    item(QStringLiteral("符号(&S)"), true, [this] { m_emr->InsertSymbol(*SRichViewEdit1); });
    item(QStringLiteral("增加缩进(&I)"), false, [this] { m_emr->IndentIncrease(*SRichViewEdit1); });
    item(QStringLiteral("减少缩进(&D)"), false, [this] { m_emr->IndentDecrease(*SRichViewEdit1); });
    item(QStringLiteral("另存为个人模板"), false);
    // Passes the page's style conversion along, so the command can have styles changed by the
    // rules of SRichViewEdit1StyleConversion.
    item(QStringLiteral("两端对齐"), true, [this] { m_emr->JustifyParagraph(*SRichViewEdit1, StyleConversion()); });
    item(QStringLiteral("导入病历"), false, [this] { MenuItem55Click(); });
    item(QStringLiteral("导出病历"), false, [this] { MenuItem56Click(); });
    item(QStringLiteral("历史记录"), false);
    item(QStringLiteral("插入检查报告"), false);
    item(QStringLiteral("插入检验报告"), false, [this] {
        // The form has no parent and lives on the stack, so it is gone once the dialog run ends.
        TTFRM_inspeck form(nullptr);
        richtext::CommandDialogs::run(form);
    });
}
