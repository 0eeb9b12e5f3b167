// Tfm_Edt_Bl: construction, the tool bar and its edit mode, opening and storing records.
#include "editor/Tfm_Edt_Bl.h"

#include "core/EmrMessages.h"
#include "core/TDMod.h"
#include "platform/ui/Tfm_Input.h"
#include "document/TDoc.h"
#include "editor/Tfm_EditCommands.h"
#include "editor/Tfm_EditSub.h"
#include "platform/db/DbQuery.h"
#include "platform/richtext/CommandDialogs.h"
#include "platform/richtext/PageView.h"
#include "platform/richtext/Ruler.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/WindowMessage.h"

#include <QLineEdit>
#include <QMenu>
#include <QTextDocument>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString NursingKind = QStringLiteral("护理记录");
const QString MedicalKind = QStringLiteral("住院病历");

// Numbers in text form are bound as integers: " 12 " becomes 12. Text that does not parse, the
// empty string included, is passed on unchanged and untrimmed.
QVariant numberValue(const QString& text) {
    bool ok = false;
    const qlonglong v = text.trimmed().toLongLong(&ok);
    return ok ? QVariant(v) : QVariant(text);
}

}  // namespace

// The order of the steps matters: Commands needs Page, the tool bar takes its menus from Commands,
// the popup menu takes references from Page, and applyEditMode touches the buttons. The page
// starts read-only with no record.
Tfm_Edt_Bl::Tfm_Edt_Bl(QWidget* owner, QObject* mainWindow, Station station)
    : QWidget(owner), station_(station), mainWindow_(mainWindow) {
    setObjectName(QStringLiteral("fm_Edt_Bl"));
    setWindowTitle(QStringLiteral("编辑器_病历"));
    const bool office = station_ == Station::RecordsOffice;
    Page = new Tfm_EditSub(this, nullptr, nullptr, nullptr, 0, QString(), QString(), mainWindow,
                           office ? Tfm_EditSub::Options::RecordsOffice() : Tfm_EditSub::Options::Nurse());
    Commands = new Tfm_EditCommands(this, office ? Tfm_EditCommands::Options::RecordsOffice()
                                                 : Tfm_EditCommands::Options::Nurse());
    Commands->setActivePage(Page);
    // This page's commands hang on its own tool bar; the doctor's bars stay out of sight.
    for (QToolBar* bar : Commands->toolBars()) bar->hide();
    // The page's rulers stand above and left of the body here.
    Page->SclRVRuler1->show();
    Page->SclRVRuler2->show();
    Page->SRichViewEdit1->setZoomPercent(100);
    // Larger views are not this page's.
    connect(Page->SRichViewEdit1, &richtext::PageView::zoomChanged, this, [this](double percent) {
        // Setting 100 may raise the signal again, but 100 fails the test, so the handler does not
        // loop.
        if (percent > 100) Page->SRichViewEdit1->setZoomPercent(100);
    });
    // The handler uses RzToolButton1, so nothing may change the modification state between this
    // line and buildToolBar.
    connect(Page->SRichViewEdit1, &richtext::PageView::modificationChanged, this, [this] { updateSaveButton(); });

    buildToolBar();
    buildPopupMenu();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(RzToolbar1);
    column->addWidget(Page, 1);
    applyEditMode(false);
}

Tfm_Edt_Bl::~Tfm_Edt_Bl() = default;

void Tfm_Edt_Bl::send(int message) const {
    // The QPointer turns null when the main window is destroyed, so messages sent after that are
    // dropped.
    if (mainWindow_) ui::WindowMessage::send(mainWindow_, message);
}

// --- the tool bar ---

void Tfm_Edt_Bl::buildToolBar() {
    RzToolbar1 = new QToolBar(this);
    RzToolbar1->setObjectName(QStringLiteral("RzToolbar1"));
    RzToolbar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Makes one button in one of three forms. With a click alone it is a plain button; with a menu
    // alone a press opens the menu; with both, the button's body runs the click and its arrow
    // opens the menu.
    auto button = [this](const char* name, const QString& caption, QMenu* menu, std::function<void()> click) {
        auto* b = new QToolButton(RzToolbar1);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(caption);
        if (menu) {
            b->setMenu(menu);
            b->setPopupMode(click ? QToolButton::MenuButtonPopup : QToolButton::InstantPopup);
        }
        // click is moved from here, so the popup mode above has to be chosen first.
        if (click) connect(b, &QToolButton::clicked, this, std::move(click));
        RzToolbar1->addWidget(b);
        return b;
    };
    // The print menu comes first because Pp_print is passed by value when RzToolButton2 is made; a
    // menu created later would not reach that button.
    buildPrintMenu();
    RzToolButton1 = button("RzToolButton1", QStringLiteral("保存"), nullptr, [this] { RzToolButton1Click(); });
    RzToolButton3 = button("RzToolButton3", QStringLiteral("预览"), nullptr, [this] { PreviewClick(); });
    // The records office's button only opens its menu.
    RzToolButton2 = button("RzToolButton2", QStringLiteral("打印"), Pp_print,
                           station_ == Station::RecordsOffice ? std::function<void()>() : [this] { printFromMenu(); });
    RzToolButton4 = button("RzToolButton4", QStringLiteral("存入模板库"), nullptr, [this] { SaveAsTemplateClick(); });
    RzToolButton5 = button("RzToolButton5", QStringLiteral("书写助手"), Commands->aidsMenu(), nullptr);
    RzToolButton6 = button("RzToolButton6", QStringLiteral("段落"), Commands->paragraphMenu(), nullptr);
    RzToolButton7 = button("RzToolButton7", QStringLiteral("表格编辑"), Commands->tableMenu(), nullptr);
    RzToolButton8 = button("RzToolButton8", QStringLiteral("插入"), Commands->insertMenu(), nullptr);
    RzToolButton9 = button("RzToolButton9", QStringLiteral("字体"), Commands->fontMenu(), nullptr);
    RzToolButton10 = button("RzToolButton10", QStringLiteral("编辑"), Commands->editMenu(), nullptr);
    RzToolButton11 = button("RzToolButton11", QStringLiteral("病历修改"), nullptr, [this] { ReviseClick(); });
    RzToolButton12 = button("RzToolButton12", QStringLiteral("病历刷新"), nullptr, [this] { RefreshClick(); });
    RzToolButton13 = button("RzToolButton13", QStringLiteral("返回"), nullptr, [this] { BackClick(); });
}

void Tfm_Edt_Bl::buildPopupMenu() {
    AdvPopupMenu2 = new QMenu(this);
    AdvPopupMenu2->setObjectName(QStringLiteral("AdvPopupMenu2"));
    // The menu is the context of the connection, so the action's handler goes away with it. An
    // empty run adds the entry without a handler.
    auto item = [](QMenu* menu, const QString& caption, std::function<void()> run) {
        QAction* a = menu->addAction(caption);
        if (run) QObject::connect(a, &QAction::triggered, menu, std::move(run));
        return a;
    };
    // The menu entries keep these references for as long as the menu lives. Page is created once,
    // in the constructor; replacing it later would mean building this menu again.
    richtext::PageView& view = *Page->SRichViewEdit1;
    CEmr& emr = *Page->Emr();
    item(AdvPopupMenu2, QStringLiteral("剪切(&X)"), [&emr, &view] { emr.Cut(view); });
    item(AdvPopupMenu2, QStringLiteral("复制(&C)"), [&emr, &view] { emr.Copy(view); });
    item(AdvPopupMenu2, QStringLiteral("粘贴(&P)"), [&emr, &view] { emr.Paste(view); });
    QMenu* text = AdvPopupMenu2->addMenu(QStringLiteral("文本属性(&T)"));
    item(text, QStringLiteral("居左(&L)"), [&emr, &view] { emr.AlignLeft(view); });
    item(text, QStringLiteral("居中(&M)"), [&emr, &view] { emr.AlignCenter(view); });
    item(text, QStringLiteral("居右(&R)"), [&emr, &view] { emr.AlignRight(view); });
    item(text, QStringLiteral("分散对齐(&C)"), [&emr, &view] { emr.AlignJustify(view); });
    item(text, QStringLiteral("上标(&S)"), nullptr);
    item(AdvPopupMenu2, QStringLiteral("符号(&S)"), [&emr, &view] { emr.InsertCharMapSymbol(view); });
    item(AdvPopupMenu2, QStringLiteral("增加缩进(&I)"), [&emr, &view] { emr.IndentIncrease(view); });
    item(AdvPopupMenu2, QStringLiteral("减少缩进(&D)"), [&emr, &view] { emr.IndentDecrease(view); });
    item(AdvPopupMenu2, QStringLiteral("另存为个人模板"), [this] { SaveAsTemplateClick(); });
    item(AdvPopupMenu2, QStringLiteral("属性"), [this] { PropertiesClick(); });
    item(AdvPopupMenu2, QStringLiteral("两端对齐"),
         [this, &emr, &view] { emr.JustifyParagraph(view, Page->StyleConversion()); });
    Page->ContextMenu = AdvPopupMenu2;
}

void Tfm_Edt_Bl::applyEditMode(bool allowed) {
    // The records office never changes a record.
    editable_ = allowed && station_ == Station::Nurse;
    // editable_ is set before this because updateSaveButton, called at the end, reads it. Passing
    // true is a request: at the records office the result is still read-only.
    Page->SRichViewEdit1->setReadOnly(!editable_);
    for (QToolButton* b : {RzToolButton4, RzToolButton5, RzToolButton6, RzToolButton7, RzToolButton8, RzToolButton9,
                           RzToolButton10, RzToolButton11, RzToolButton12})
        b->setEnabled(editable_);
    // Printing, preview and going back work in both modes. The save button is in neither group,
    // since it also depends on whether there are changes.
    RzToolButton2->setEnabled(true);
    RzToolButton3->setEnabled(true);
    RzToolButton13->setEnabled(true);
    updateSaveButton();
}

void Tfm_Edt_Bl::updateSaveButton() { RzToolButton1->setEnabled(editable_ && Page->SRichViewEdit1->isModified()); }

// The answer comes from Page, while updateSaveButton reads the flag of the view itself.
bool Tfm_Edt_Bl::IsModified() const { return Page->IsModified(); }

void Tfm_Edt_Bl::SetModified(bool modified) { Page->SRichViewEdit1->setModified(modified); }

bool Tfm_Edt_Bl::nursing() const { return Kind == NursingKind; }

// Any kind other than the nursing one, an empty Kind included, leads to EMR_BGBLB. Kind must
// therefore be right before a read or update that uses this name.
QString Tfm_Edt_Bl::recordTable() const {
    return nursing() ? QStringLiteral("EMR_NURSEHULI") : QStringLiteral("EMR_BGBLB");
}

// --- page numbers ---

void Tfm_Edt_Bl::showPageNumbers(bool showPageNo, int style) {
    // The tick and the drawn number are separate settings. For a nurse, showPageNo false with
    // style 2 gives no tick but numbers in style 2, and a style of 3 gives none. At the records
    // office true with style 2 becomes style 1.
    Page->ShowPageNoItem = showPageNo;
    if (station_ == Station::RecordsOffice) {
        // The tick alone decides: the page number without the count.
        style = showPageNo ? 1 : 0;
    }
    Page->ShowPageNumbers = style == 1 || style == 2;
    Page->PageNumberStyle = Page->ShowPageNumbers ? style : 0;
    Commands->setActivePage(Page);
    Page->SRichViewEdit1->viewport()->update();
}

void Tfm_Edt_Bl::writePageNoSetting() {
    db::Query q;
    // Both the table and the row come from the current state, so Kind and RecordNo must already
    // name the stored row. The saving methods set them before they call this.
    DMod->db->Query(q, QStringLiteral("update %1 set showPageNo = ? where BH = ?").arg(recordTable()), false,
                    {Page->ShowPageNoItem ? 1 : 0, numberValue(RecordNo)});
}

void Tfm_Edt_Bl::writePageNumberStyle() {
    db::Query q;
    // Hidden page numbers are stored as 0, which OpenRecord reads back as no numbers.
    DMod->db->Query(q, QStringLiteral("update %1 set GKBZ = ? where BH = ?").arg(recordTable()), false,
                    {Page->ShowPageNumbers ? Page->PageNumberStyle : 0, numberValue(RecordNo)});
}

// --- opening ---

void Tfm_Edt_Bl::leaveContinuation() {
    // Run whenever the page changes its record, so that neither the line adjustment nor the
    // continued printing of the last record carries over to the next; the menu caption goes back
    // with the flags.
    Page->AdjustingContinuationLine = false;
    Page->PrintingContinuation = false;
    N43->setText(QStringLiteral("调整续打线"));
}

void Tfm_Edt_Bl::takeStay() {
    // Copies the host's current stay, which must be chosen before a record is opened. Saving and
    // the discharge check work from these copies.
    StayNo = DMod->ZhuYuanNo;
    StayCount = DMod->RuYuanCount;
}

void Tfm_Edt_Bl::fillFromStay() {
    TDoc& doc = *Page->Doc();
    doc.SetPatient(StayNo, StayCount);
    // A stored record keeps the times it was written at; data fields and the hospital
    // name follow the stay.
    const bool keepTimes = DMod->RecordRefresh;
    // RecordRefresh is shared through DMod, so it is borrowed for this one call and then put back.
    // Stored must already be right: NewFromTemplate sets it false and OpenRecord true before they
    // come here.
    DMod->RecordRefresh = Stored;
    doc.FillElements(*Page->SRichViewEdit1);
    DMod->RecordRefresh = keepTimes;
}

void Tfm_Edt_Bl::NewFromTemplate(const QString& gsbh, const QString& ywhdno) {
    if (station_ != Station::Nurse) return;
    Page->CloseElementPanels();
    leaveContinuation();
    // Editing is switched on before the template is loaded; if loading fails, emptyPage switches
    // it off again.
    applyEditMode(true);
    takeStay();
    ItemNo = ywhdno;
    TemplateNo = gsbh;
    Stored = false;
    RecordNo.clear();
    RecordName.clear();
    Kind = NursingKind;
    TDoc& doc = *Page->Doc();
    if (!doc.LoadTemplate(*Page->SRichViewEdit1, gsbh)) {
        // The user has been told; the record shown before must not pass for the new one.
        emptyPage();
        return;
    }
    fillFromStay();
    // These defaults stand when the template has no row: sort 0 leads to the tick and style 1. A
    // row with Sort 2 and showpageno 0 gives style 2 without the tick.
    bool showPageNo = false;
    int sort = 0;
    {
        db::Query q;
        if (DMod->db->Query(q, QStringLiteral("select showpageno, Sort, GsMc from Emr_BlGSNew where GSBH = ?"), true,
                            {numberValue(gsbh)}) > 0) {
            showPageNo = q.field(QStringLiteral("showpageno")).toInt() != 0;
            sort = q.field(QStringLiteral("Sort")).toInt();
            RecordName = q.field(QStringLiteral("GsMc")).toString().trimmed();
        }
    }
    // Marked after fillFromStay, so the patient data it fills in belongs to the starting state and
    // not to the user's changes.
    Page->MarkStartingState();
    Page->ContinuationLineY = 0;
    // A new record always shows page numbers; a template without a style gets the page
    // number alone and the tick.
    if (sort == 2 || sort == 1)
        showPageNumbers(showPageNo, sort);
    else
        showPageNumbers(true, 1);
    updateSaveButton();
}

void Tfm_Edt_Bl::OpenRecord(const QString& blbh, const QString& ywyno, const QString& kind) {
    Page->CloseElementPanels();
    leaveContinuation();
    takeStay();
    // The arguments may be this object's own members, as when resolveConflict reopens the record.
    // They are assigned without clearing RecordNo, ItemNo or Kind first, which would empty the
    // arguments too.
    ItemNo = ywyno;
    RecordNo = blbh;
    Kind = kind;
    Stored = true;
    TemplateNo.clear();
    RecordName.clear();
    // Kind is set by now, so nursing() tells LoadRecord which sort of record to read.
    const bool loaded = Page->LoadRecord(blbh, nursing());
    // A record that could not be read (the user has been told) shows nothing.
    if (!loaded) Page->SRichViewEdit1->document()->clear();
    bool showPageNo = false;
    int style = 0;
    {
        db::Query q;
        if (DMod->db->Query(q, QStringLiteral("select * from %1 where BH = ?").arg(recordTable()), true,
                            {numberValue(blbh)}) > 0) {
            showPageNo = q.field(QStringLiteral("showPageNo")).toInt() != 0;
            style = q.field(QStringLiteral("GKBZ")).toInt();
            RecordName = q.field(QStringLiteral("BLMC")).toString();
        }
    }
    // Stored styles other than 1 and 2 count as 0, no page numbers.
    showPageNumbers(showPageNo, style == 1 || style == 2 ? style : 0);
    Page->SRichViewEdit1->setZoomPercent(100);
    // The records office shows the record as stored.
    if (loaded && station_ == Station::Nurse) fillFromStay();
    // Comes after the elements are filled, so that opening a record does not by itself count as a
    // change.
    Page->MarkStartingState();
    // An archived stay's records stay as they are.
    const bool allowed = (nursing() || ywyno == QLatin1String("24") || ywyno == QLatin1String("25")) &&
                         !DMod->GuiDang && loaded;
    // For example, an inpatient record of item "24" can be edited and one of item "5" cannot,
    // while a nursing record can whatever its item. An archived stay or a failed load rules out
    // all of them, and applyEditMode still refuses the records office.
    applyEditMode(allowed);
}

void Tfm_Edt_Bl::OpenRecord(const QString& blbh, const QString& ywyno) {
    if (!blbh.isEmpty()) return OpenRecord(blbh, ywyno, MedicalKind);
    db::Query q;
    // Without a current patient the query is skipped and the call ends in the message below. When
    // several rows match, the first one returned is opened.
    if (!DMod->ZhuYuanNo.isEmpty() &&
        DMod->db->Query(q, QStringLiteral("select BH from EMR_BGBLB where YwyNo = ? and ZYH = ?"), true,
                        {ywyno, DMod->ZhuYuanNo}) > 0)
        return OpenRecord(q.field(QStringLiteral("BH")).toString(), ywyno, MedicalKind);
    // The message is synchronous, so the host has handled it before the error box opens. The page
    // keeps what it showed.
    send(WM_EMR_SHOWPATIENTLIST);
    DMod->ErrorBox.ShowError(QStringLiteral("错误："), QStringLiteral("该病人没有病案首页！"));
}

void Tfm_Edt_Bl::ClearRecord() { emptyPage(); }

void Tfm_Edt_Bl::emptyPage() {
    Page->CloseElementPanels();
    leaveContinuation();
    // With Stored false and RecordNo empty, ShownRecord and ShownKind report nothing. The
    // read-only mode set at the end makes save and SaveBeforeLeave return at once.
    Stored = false;
    RecordNo.clear();
    ItemNo.clear();
    TemplateNo.clear();
    Kind.clear();
    RecordName.clear();
    Page->SRichViewEdit1->document()->clear();
    Page->MarkStartingState();
    applyEditMode(false);
}

// --- the discharge check and saving ---

bool Tfm_Edt_Bl::IsDischarged() const {
    db::Query q;
    // The records office reads the stay by its number alone.
    const bool byNumber = station_ == Station::RecordsOffice;
    const QString sql = byNumber
                            ? QStringLiteral("select PeopleEmrState from EMR_DOC_EMR_INFO where zhuyuanno = ?")
                            : QStringLiteral(
                                  "select PeopleEmrState from EMR_DOC_EMR_INFO where zhuyuanno = ? and ruyuancount = ?");
    // The values follow the order of the question marks: the stay number, then the count where the
    // statement has a second mark.
    QVariantList values{StayNo};
    if (!byNumber) values << TDoc::StayCountValue(StayCount);
    // A failed query or a missing row counts as not discharged, so the save goes on without the
    // extra question.
    if (DMod->db->Query(q, sql, true, values) <= 0) return false;
    return q.field(QStringLiteral("PeopleEmrState")).toString().trimmed() == QStringLiteral("出院");
}

bool Tfm_Edt_Bl::storeNewRecord(bool askName) {
    // Collects what the name needs: how many records of this item the stay has, the item's name,
    // and whether names are numbered. One query object serves all three, so each field is read
    // before the next statement runs.
    int stored = 0;
    QString itemName;
    bool several = false;
    {
        db::Query q;
        if (DMod->db->Query(q,
                            QStringLiteral("select count(*) as n from EMR_NURSEHULI where ywyno = ? and zyh = ? "
                                           "and ruyuancount = ?"),
                            true, {ItemNo, StayNo, TDoc::StayCountValue(StayCount)}) > 0)
            stored = q.field(QStringLiteral("n")).toInt();
        if (DMod->db->Query(q, QStringLiteral("select mc from Emr_ywhdMx where id = ?"), true, {numberValue(ItemNo)}) >
            0)
            itemName = q.field(QStringLiteral("mc")).toString().trimmed();
        if (DMod->db->Query(q, QStringLiteral("select issingle from Emr_BlGSNew where GSBH = ?"), true,
                            {numberValue(TemplateNo)}) > 0)
            several = q.field(QStringLiteral("issingle")).toInt() != 0;
    }
    QString name = itemName;
    // A nonzero issingle means numbered names: with two records stored, the third is offered as
    // the item's name followed by 3. Otherwise the item's name is used as it is and askName has no
    // effect.
    if (several) {
        name = itemName + QString::number(stored + 1);
        if (askName) {
            // A name is given or not: 确定 or 取消, as at the doctor's desk (not the older 退出).
            Tfm_Input::Options options = Tfm_Input::Options::Older();
            options.cancelCaption = Tfm_Input::Options::Doctor().cancelCaption;
            Tfm_Input input(this, 1, QStringLiteral("病历名称"), options);
            input.Edit1->setText(name);
            // Cancelling ends here, before anything is written, and the page stays a record not
            // yet stored.
            if (richtext::CommandDialogs::run(input) != QDialog::Accepted) return false;
            name = input.Edit1->text().trimmed();
        }
    }
    const TDoc::SavedRecord saved =
        Page->Doc()->SaveNewRecord(*Page->SRichViewEdit1, StayNo, StayCount, ItemNo, name, TemplateNo);
    if (!saved.written) return false;
    send(WM_EMR_RELOADRECORDTREE);
    // The page is bound to the row this save wrote (the replaced one when the user agreed).
    RecordNo = saved.number;
    RecordName = name;
    Stored = true;
    // The update finds its row by RecordNo, so it has to follow the assignment above.
    writePageNoSetting();
    return true;
}

bool Tfm_Edt_Bl::resolveConflict() {
    // A save can fail for other reasons; without a conflict there is nothing to settle and the
    // failure stands.
    if (!Page->Doc()->SaveConflict()) return false;
    QString number, name;
    // number and name are taken over when the page was saved as a new record; in the other
    // outcomes they are not used.
    switch (Page->ResolveSaveConflict(RecordNo, nursing(), number, name)) {
    case Tfm_EditSub::ConflictOutcome::SavedAsNew:
        // A copy saved by a nursing page is a nursing record.
        if (Page->Doc()->options().records != TDoc::Options::Records::Medical) Kind = NursingKind;
        RecordNo = number;
        RecordName = name;
        return true;
    // Reopening loads the stored version in place of the page's text. Nothing was stored, so the
    // result is false.
    case Tfm_EditSub::ConflictOutcome::Reopen: OpenRecord(RecordNo, ItemNo, Kind); return false;
    case Tfm_EditSub::ConflictOutcome::Kept: return false;
    }
    return false;
}

void Tfm_Edt_Bl::RzToolButton1Click() { save(); }

bool Tfm_Edt_Bl::save() {
    if (!editable_) return false;
    if (IsDischarged() &&
        !DMod->ErrorBox.Confirm(QStringLiteral("提示："), QStringLiteral("病人已出院，是否保存修改?")))
        return false;
    if (Stored) {
        // resolveConflict runs when SaveRecord fails. If it stored a copy, RecordNo already names
        // that copy, and the settings written next go to the new row.
        if (!Page->Doc()->SaveRecord(*Page->SRichViewEdit1, RecordNo, true, nursing()) && !resolveConflict())
            return false;
        writePageNoSetting();
    } else if (!storeNewRecord(true)) {
        return false;
    }
    // Shared by both branches. storeNewRecord has written the tick setting itself, but not the
    // style.
    writePageNumberStyle();
    updateSaveButton();
    return true;
}

Tfm_Edt_Bl::Leave Tfm_Edt_Bl::ConfirmLeave(bool exiting) {
    // A read-only page does not ask, even if it reports changes.
    if (!editable_ || !IsModified()) return Leave::Unchanged;
    QString question = QStringLiteral("[") + RecordName + QStringLiteral("] 没有保存,是否保存?");
    if (exiting) question += QStringLiteral("点击“是”，保存退出；点击“否”，不保存退出");
    const int answer = DMod->ErrorBox.AskYesNoCancel(QStringLiteral("提示"), question);
    // Yes counts as saved when save() succeeds; if the user declines there or the save fails, the
    // answer is Kept and the host must stay on the record. Any answer other than yes or no is Kept
    // as well.
    if (answer == ui::Yes) return save() ? Leave::Saved : Leave::Kept;
    return answer == ui::No ? Leave::Discarded : Leave::Kept;
}

void Tfm_Edt_Bl::SaveBeforeLeave() {
    if (!editable_) return;
    // A discharged patient's record is saved only when the user says so.
    if (IsDischarged() &&
        !DMod->ErrorBox.Confirm(QStringLiteral("提示："), QStringLiteral("病人已出院，是否保存修改?")))
        return;
    if (Stored) {
        // The third argument is false here and true in save(). The tick setting is written after a
        // direct save or after a conflict settled by a new copy.
        if (Page->Doc()->SaveRecord(*Page->SRichViewEdit1, RecordNo, false, nursing()) || resolveConflict())
            writePageNoSetting();
    } else {
        // No name is asked for: the record gets the one storeNewRecord makes up itself.
        storeNewRecord(false);
    }
    updateSaveButton();
    // Sent whether or not the save succeeded; declining the discharge question returns before this
    // point.
    send(WM_EMR_SHOWPATIENTLIST);
}

void Tfm_Edt_Bl::BackClick() {
    // An archived stay or an unchanged record goes straight back to the list. The message below is
    // sent in every case, also when the user declined the save.
    if (!DMod->GuiDang && IsModified()) SaveBeforeLeave();
    send(WM_EMR_SHOWPATIENTLIST);
}
