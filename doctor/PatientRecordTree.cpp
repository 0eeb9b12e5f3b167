/*
 * Fills a tree with the current stay's records and chart weeks, and passes clicks and menu
 * commands on to the record window. Each load empties tree and entries together, reads the rows
 * into entries_ and builds nodes that carry only an index into that vector. A pointer from EntryOf
 * therefore lasts until the next load, and a load can come from the watch while a dialog waits, so
 * commands copy what they need before opening one. Changing a record is left to Tfm_Edit; this
 * code itself writes only the basic-information rows and the data that hangs on a deleted record.
 */
#include "doctor/PatientRecordTree.h"

#include "chart/TwdCalendar.h"

#include "core/TDMod.h"
#include "platform/ui/RadioGroup.h"
#include "platform/ui/Tfm_Input.h"
#include "doctor/CurrentStay.h"
#include "patients/StayDocumentsWatch.h"
#include "shell/Mypower.h"
#include "shell/PowerOptions.h"
#include "shell/TEmrRz.h"
#include "doctor/Tfm_combinebl.h"
#include "editor/Tfm_AddBl.h"
#include "editor/Tfm_Edit.h"
#include "platform/db/DbQuery.h"
#include "platform/richtext/CommandDialogs.h"

#include <QApplication>
#include <algorithm>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QStyle>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The business item of the basic-information documents.
const QString kBasicInformationItem = QStringLiteral("62");

// Standard style icons serve as the pictures of the three indexes; any other index gives an empty
// icon, which a tree item shows as no picture.
QIcon iconOf(int image) {
    QStyle* style = QApplication::style();
    switch (image) {
    case PatientRecordTree::FolderImage: return style->standardIcon(QStyle::SP_DirIcon);
    case PatientRecordTree::PatientImage: return style->standardIcon(QStyle::SP_DirHomeIcon);
    case PatientRecordTree::DocumentImage: return style->standardIcon(QStyle::SP_FileIcon);
    default: return {};
    }
}

}  // namespace

QString PatientRecordTree::ChartCaption() { return QStringLiteral("体温单"); }

QString PatientRecordTree::NursingCaption() { return QStringLiteral("护理记录"); }

QIcon PatientRecordTree::ImageIcon(int image) { return iconOf(image); }

PatientRecordTree::PatientRecordTree(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("RecordTree"));
    setWindowTitle(QStringLiteral("病历列表"));

    suiImageButton6 = new QToolButton(this);
    suiImageButton6->setObjectName(QStringLiteral("suiImageButton6"));
    suiImageButton6->setIcon(style()->standardIcon(QStyle::SP_FileDialogNewFolder));
    suiImageButton6->setToolTip(QStringLiteral("新建病历"));
    connect(suiImageButton6, &QToolButton::clicked, this, &PatientRecordTree::suiImageButton6Click);

    TreeView1 = new QTreeWidget(this);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setHeaderHidden(true);
    // Names are not edited in place, since a text typed into a node would reach no record;
    // renaming goes through N6Click.
    TreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Mouse presses arrive at the viewport, not at the tree widget itself, so the filter has to
    // sit there.
    TreeView1->viewport()->installEventFilter(this);
    connect(TreeView1, &QTreeWidget::itemClicked, this, [this] { TreeView1Click(); });

    // Not attached to the tree as its own context menu: TreeView1MouseDown pops it up, and only
    // over a node that stands for one record.
    TreePopMenu = new QMenu(this);
    N8 = TreePopMenu->addAction(QStringLiteral("删除病历"), this, &PatientRecordTree::N8Click);
    N13 = TreePopMenu->addAction(QStringLiteral("续写病历"), this, &PatientRecordTree::N13Click);
    N14 = TreePopMenu->addAction(QStringLiteral("合并病历"), this, &PatientRecordTree::N14Click);
    N6 = TreePopMenu->addAction(QStringLiteral("重命名病历"), this, &PatientRecordTree::N6Click);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(suiImageButton6, 0, Qt::AlignLeft);
    layout->addWidget(TreeView1, 1);

    // What another desk saves for the stay shows here too.
    watch_ = new StayDocumentsWatch(this, StayDocumentsWatch::Scope::Stay);
    connect(watch_, &StayDocumentsWatch::Changed, this, &PatientRecordTree::reloadKeepingSelection);
    connect(watch_, &StayDocumentsWatch::ArchiveChanged, this, &PatientRecordTree::StayArchiveChanged);
}

PatientRecordTree::~PatientRecordTree() = default;

// ---- building ------------------------------------------------------------------------

int PatientRecordTree::Level(const QTreeWidgetItem* node) {
    // Counts the steps up to a top-level node: the patient root is 0, a record straight under it
    // 1, a record in an item folder 2, and one in a folder below the nurses' caption 3. A null
    // node gives 0 too.
    int level = 0;
    for (const QTreeWidgetItem* p = node ? node->parent() : nullptr; p; p = p->parent()) ++level;
    return level;
}

// The result points into entries_, so it must not be kept across Clear or LoadRecordTree. Roots,
// week nodes and the nurses' caption carry no index and give null, as does an index outside the
// vector.
const PatientRecordTree::TMydate* PatientRecordTree::EntryOf(const QTreeWidgetItem* node) const {
    if (!node) return nullptr;
    const QVariant data = node->data(0, EntryRole);
    if (!data.isValid()) return nullptr;
    const int index = data.toInt();
    return index >= 0 && index < int(entries_.size()) ? &entries_[index] : nullptr;
}

// An entry or image of -1 leaves that role unset. EntryOf then finds invalid data rather than
// index 0, so a caption is not taken for the first record. Without a parent the node becomes a
// top-level one.
QTreeWidgetItem* PatientRecordTree::addNode(QTreeWidgetItem* parent, const QString& text, int entry, int image) {
    auto* node = parent ? new QTreeWidgetItem(parent, {text}) : new QTreeWidgetItem(TreeView1, {text});
    if (entry >= 0) node->setData(0, EntryRole, entry);
    if (image >= 0) {
        node->setData(0, ImageRole, image);
        node->setIcon(0, iconOf(image));
    }
    return node;
}

// Nodes and entries go together: a node left behind would point with its index at nothing or,
// after a refill, at another record.
void PatientRecordTree::Clear() {
    TreeView1->clear();
    entries_.clear();
    watch_->Forget();
}

// With nodes in the tree the call is dropped silently, because their indexes count positions in
// the vector they were built from.
void PatientRecordTree::SetEntries(std::vector<TMydate> entries) {
    if (TreeView1->topLevelItemCount() == 0) entries_ = std::move(entries);
}

// Without a stay number the tree stays empty and the watch is not reset. Otherwise the steps build
// on each other: the root must exist for the record nodes, and entries_ must be complete before
// BuildRecordNodes, since a folder collects its records from the whole vector.
void PatientRecordTree::LoadRecordTree() {
    Clear();
    const QString zyh = DMod->ZhuYuanNo;
    if (zyh.isEmpty()) return;
    const QVariant count = CurrentStayCount();
    QTreeWidgetItem* root = addNode(nullptr, DMod->PeopleName, -1, PatientImage);

    // Comes before the query below, so that the rows it writes are among those listed.
    recreateBasicInformation(zyh, count);

    db::Query q;
    DMod->db->OpenPatientDocuments(q, zyh, DMod->RuYuanCount, templateSetMode());
    if (q.isOpen()) {
        for (bool row = q.first(); row && !q.eof(); row = q.next()) {
            TMydate entry;
            entry.ywhdflbh = q.field(QStringLiteral("ywhdflbh")).toString();
            entry.ywhdfl = q.field(QStringLiteral("ywhdfl")).toString();
            entry.subbh = q.field(QStringLiteral("subbh")).toString();
            entry.submc = q.field(QStringLiteral("submc")).toString();
            entry.blbh = q.field(QStringLiteral("blbh")).toString();
            entry.blmc = q.field(QStringLiteral("blmc")).toString();
            entry.ywyno = q.field(QStringLiteral("ywyno")).toString();
            // Only the text "0" marks a medical record; any other value, an empty one included,
            // makes it a nursing record.
            entry.ISHLJL = q.field(QStringLiteral("ISHLJL")).toString() != QStringLiteral("0");
            entries_.push_back(entry);
        }
    }
    BuildRecordNodes(root);
    TreeView1->expandAll();
    // Added after expandAll, so the chart root starts collapsed while the record folders start
    // open.
    addChartWeeks(zyh, count);
    watch_->Reset();
}

// The number is copied before the load, which destroys the entry it comes from. A selected folder
// gives no number: it bears the entry of one of its records, and selecting by that would jump to
// the record. Selecting again does not reopen the record, since only a click does that.
void PatientRecordTree::reloadKeepingSelection() {
    const TMydate* selected = EntryOf(TreeView1->currentItem());
    const QString number = selected && TreeView1->currentItem()->childCount() == 0 ? selected->blbh : QString();
    LoadRecordTree();
    if (!number.isEmpty()) SelectRecordNode(number);
}

// Replaces the stay's documents of this item with fresh copies of the item's templates at each
// load of the tree. With no template the old rows stay, as the delete would have nothing to put in
// their place.
void PatientRecordTree::recreateBasicInformation(const QString& zyh, const QVariant& count) {
    db::Query q;
    if (DMod->db->Query(q, QStringLiteral("select gsbh from Emr_BLGSNew where ywhdno = ?"), true,
                        {kBasicInformationItem}) == 0)
        return;
    // Both steps or neither: a failed insert must not leave the stay without its documents.
    db::Connection& connection = DMod->db->MainConnection;
    // Only a transaction begun here is committed or rolled back here. Inside a caller's
    // transaction both statements become part of it, and the caller decides.
    const bool own = !connection.inTransaction() && connection.beginWriting();
    bool ok = false;
    DMod->db->Query(q, QStringLiteral("delete from emr_bgblb where ywyno = ? and zyh = ? and ruyuancount = ?"), false,
                    {kBasicInformationItem, zyh, count}, &ok);
    // The values follow the order of the question marks: the stay's number and count fill the
    // select list, the item comes last for the condition.
    if (ok)
        DMod->db->Query(q,
                        QStringLiteral("insert into emr_bgblb (ywyno, blmc, gsbh, zyh, ruyuancount, blnr, zsk)"
                                       " select ywhdno, gsmc, gsbh, ?, ?, gsrl, xml from Emr_BLGSNew where ywhdno = ?"),
                        false, {zyh, count, kBasicInformationItem}, &ok);
    // A failed delete, insert or commit ends in the rollback, which brings the deleted rows back.
    if (own && !(ok && connection.commit())) connection.rollback();
}

// The mode handed to OpenPatientDocuments. It is 1 when the setting is missing or no whole number:
// " 3 " gives 3, while "abc" or an empty text gives 1.
int PatientRecordTree::templateSetMode() {
    db::Query q;
    if (DMod->db->Query(q, QStringLiteral("select CSZ from  Emr_XTCSB where MC='MBTCSZ' "), true) == 0) return 1;
    q.first();
    bool numeric = false;
    const int mode = q.field(QStringLiteral("CSZ")).toString().trimmed().toInt(&numeric);
    return numeric ? mode : 1;
}

// Asks the database, not entries_. An item without records forms no group and so returns no row,
// which is why 0 is answered before a field is read.
int PatientRecordTree::recordCountOfItem(const QString& itemId, const QString& zyh, const QVariant& count) {
    db::Query q;
    if (DMod->db->Query(q,
                        QStringLiteral("select ywyno, count(*) as n from EMR_BGBLB"
                                       " where ywyno = ? and zyh = ? and ruyuancount = ? group by ywyno"),
                        true, {itemId, zyh, count}) == 0)
        return 0;
    q.first();
    return q.field(QStringLiteral("n")).toInt();
}

// Takes the entries in order; the first one of an item with several records makes the folder and
// pulls in the rest. With item A at entries 0, 2 and 3 and a single record of B at 1, entry 0
// makes A's folder and places 0, 2 and 3 in it, entry 1 becomes a leaf, and 2 and 3 are then
// skipped. Nursing entries are left to addNursingNodes.
void PatientRecordTree::BuildRecordNodes(QTreeWidgetItem* patientRoot) {
    const QString zyh = DMod->ZhuYuanNo;
    const QVariant count = CurrentStayCount();
    QString lastFolder;
    for (int i = 0; i < int(entries_.size()); ++i) {
        TMydate& entry = entries_[i];
        // A record already placed under its item's folder is not listed again, also when
        // the rows of one item do not follow each other.
        if (entry.ISHLJL || entry.subbh == lastFolder || entry.FolderMade || entry.Placed) continue;
        // A leaf stands for its record and shows the name the record was saved under
        // ("病程一"); a folder shows its item's.
        const bool folder = recordCountOfItem(entry.ywyno, zyh, count) > 1;
        const QString text = folder || entry.blmc.trimmed().isEmpty() ? entry.submc : entry.blmc;
        QTreeWidgetItem* node = addNode(patientRoot, text, i, DocumentImage);
        if (folder) {
            node->setData(0, ImageRole, FolderImage);
            node->setIcon(0, iconOf(FolderImage));
            // Entry i is now used twice, by the folder node and by one of its children. Code that
            // wants a record must therefore pass over nodes with children.
            AddRecordChildren(node, entry.ywyno);
            entry.FolderMade = true;
            lastFolder = entry.subbh;
        }
    }
    addNursingNodes(patientRoot);
}

// Scans the whole vector, as the rows of an item may be spread over it. The kind is compared along
// with the item, so a nursing record with the same ywyno does not land in a medical folder.
void PatientRecordTree::AddRecordChildren(QTreeWidgetItem* folder, const QString& itemId, bool nursing) {
    for (int i = 0; i < int(entries_.size()); ++i) {
        TMydate& entry = entries_[i];
        if (entry.ISHLJL != nursing || entry.ywyno != itemId || entry.Placed) continue;
        addNode(folder, entry.blmc, i, DocumentImage);
        entry.Placed = true;
    }
}

void PatientRecordTree::addNursingNodes(QTreeWidgetItem* patientRoot) {
    // The nurses' records under a node of their own, as the nurse's desk shows them; an
    // item with several records is a folder there too.
    QTreeWidgetItem* nursing = nullptr;
    for (int i = 0; i < int(entries_.size()); ++i) {
        TMydate& entry = entries_[i];
        if (!entry.ISHLJL || entry.FolderMade || entry.Placed) continue;
        // Made at the first nursing record, so a stay without one shows no empty caption.
        if (!nursing) nursing = addNode(patientRoot, NursingCaption(), -1, FolderImage);
        // Counted in the entries already read, because recordCountOfItem looks only into
        // EMR_BGBLB, which does not hold the nursing records.
        const auto ofItem = std::count_if(entries_.begin(), entries_.end(), [&](const TMydate& e) {
            return e.ISHLJL && e.ywyno == entry.ywyno;
        });
        if (ofItem > 1) {
            AddRecordChildren(addNode(nursing, entry.submc, i, FolderImage), entry.ywyno, true);
            entry.FolderMade = true;
        } else {
            addNode(nursing, entry.blmc.trimmed().isEmpty() ? entry.submc : entry.blmc, i, DocumentImage);
            entry.Placed = true;
        }
    }
}

void PatientRecordTree::addChartWeeks(const QString& zyh, const QVariant& count) {
    // The chart's own weeks, so "第N周" opens the week the chart calls N.
    bool isNumber = false;
    const int stay = count.toString().trimmed().toInt(&isNumber);
    TwdCalendar calendar;
    // A stay count that is no number is taken as stay 1.
    calendar.Load(zyh, isNumber ? stay : 1);
    const int weeks = calendar.WeekCount();
    if (weeks <= 0) return;
    QTreeWidgetItem* chart = addNode(nullptr, ChartCaption(), -1, -1);
    // The chart root has no entry, so this mark is what tells TreeView1Click that a child of it is
    // a week and not a record.
    chart->setData(0, ChartRootRole, true);
    for (int week = 1; week <= weeks; ++week)
        addNode(chart, QStringLiteral("第") + QString::number(week) + QStringLiteral("周"), -1, -1);
}

void PatientRecordTree::SelectRecordNode(const QString& recordNumber) {
    QTreeWidgetItemIterator it(TreeView1);
    if (*it) ++it;   // the patient root
    for (; *it; ++it) {
        QTreeWidgetItem* node = *it;
        // A folder is passed over though its entry may hold the number, so that the record inside
        // it gets chosen.
        if (node->childCount() > 0) continue;
        const TMydate* entry = EntryOf(node);
        if (entry && entry->blbh == recordNumber) {
            TreeView1->setCurrentItem(node);
            return;
        }
    }
}

// ---- clicks --------------------------------------------------------------------------

void PatientRecordTree::TreeView1Click() {
    QTreeWidgetItem* node = TreeView1->currentItem();
    // Top-level nodes and nodes with children do nothing on a click; what is left is a week or a
    // single record.
    if (!node || !node->parent() || node->childCount() > 0) return;
    // Marked rather than known by its text: a patient may bear any name.
    if (node->parent()->data(0, ChartRootRole).toBool()) {
        openChartWeek(node);
        return;
    }
    const TMydate* entry = EntryOf(node);
    if (!entry || !editor_) return;
    emit ShowRecordPage();
    DMod->RecordPageOpen = true;
    editor_->OpenRecord(entry->blbh, entry->ISHLJL);
}

// Reads the number between the first and the last character, so it depends on the caption built in
// addChartWeeks: "第12周" has 4 characters, mid(1, 2) gives "12", and week 12 opens. A text without
// a number there opens week 1.
void PatientRecordTree::openChartWeek(const QTreeWidgetItem* weekNode) {
    const QString text = weekNode->text(0);
    bool numeric = false;
    int week = text.mid(1, text.size() - 2).toInt(&numeric);
    if (!numeric) week = 1;
    if (chartOpener_) chartOpener_(week);
}

// Runs at the press and makes the record node under the mouse current, whatever the button. The
// menu commands read the current item, so without this they would act on the node chosen before.
// Over folders, captions, weeks and empty space no menu opens.
void PatientRecordTree::TreeView1MouseDown(Qt::MouseButton button, const QPoint& position) {
    QTreeWidgetItem* node = TreeView1->itemAt(position);
    if (!node || node->childCount() > 0 || !EntryOf(node)) return;
    TreeView1->setCurrentItem(node);
    if (button == Qt::RightButton) TreePopMenu->popup(TreeView1->viewport()->mapToGlobal(position));
}

// A left press is handed on after the handler, since the tree needs it to report the click later.
// The event's position is already in viewport coordinates, which is what itemAt expects.
bool PatientRecordTree::eventFilter(QObject* watched, QEvent* event) {
    if (watched == TreeView1->viewport() && event->type() == QEvent::MouseButtonPress) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        TreeView1MouseDown(mouse->button(), mouse->position().toPoint());
        // The right button selects record nodes only, as done above.
        if (mouse->button() == Qt::RightButton) return true;
    }
    return QWidget::eventFilter(watched, event);
}

// ---- record commands -----------------------------------------------------------------

QString PatientRecordTree::responsibleDoctor() {
    db::Query q;
    if (DMod->db->Query(q,
                        QStringLiteral("select zhuzhiyishenguid from EMR_DOC_EMR_INFO"
                                       " where zhuyuanno = ? and ruyuancount = ?"),
                        true, {DMod->ZhuYuanNo, CurrentStayCount()}) == 0)
        return {};
    q.first();
    return q.field(QStringLiteral("zhuzhiyishenguid")).toString();
}

bool PatientRecordTree::userIsResponsibleDoctor() {
    const QString doctor = responsibleDoctor();
    // An empty answer counts as no; otherwise a stay without a doctor would match a user whose
    // GZKH is empty.
    return !doctor.isEmpty() && doctor == DMod->person.GZKH;
}

// Level 1 also takes records directly under the patient root, level 2 asks for one below a folder
// or the nurses' caption. The pointer is subject to the same limits as EntryOf's.
const PatientRecordTree::TMydate* PatientRecordTree::selectedRecord(int minimumLevel) const {
    const QTreeWidgetItem* node = TreeView1->currentItem();
    if (!node || Level(node) < minimumLevel || node->childCount() > 0) return nullptr;
    return EntryOf(node);
}

void PatientRecordTree::suiImageButton6Click() {
    if (DMod->ZhuYuanNo.isEmpty()) {
        DMod->ErrorBox.ShowError(QStringLiteral("错误："), QStringLiteral("请先选择病人！"));
        return;
    }
    if (DMod->GuiDang) {
        DMod->ErrorBox.ShowError(QStringLiteral("错误："), QStringLiteral("患者已归档,不能增加新病历！"));
        return;
    }
    // The stay's responsible doctor needs no further right; the power check runs only for other
    // users, and its answer then decides.
    if (!userIsResponsibleDoctor() && !CheckPowerOrAuthorise(DMod->person.GZKH, QStringLiteral("病历录入权限")))
        return;
    Tfm_AddBl dialog(window(), mainWindow_);
    if (richtext::CommandDialogs::run(dialog) != QDialog::Accepted || !editor_) return;
    if (dialog.RadioGroup1->ItemIndex() != 0) editor_->NewRecordFromWebTemplate(dialog.ChosenGsbh);
    else editor_->NewRecordFromTemplate(dialog.ChosenGsbh);
    emit ShowRecordPage();
}

// Works for nursing records too, and for records outside a folder, unlike the other menu commands.
// Log entry, rebuild and clean-up follow only once DeleteRecord has succeeded, so a refused delete
// leaves no trace in the log.
void PatientRecordTree::N8Click() {
    if (!userIsResponsibleDoctor() && !CheckPowerOrAuthorise(DMod->person.GZKH, QStringLiteral("病历删除管理权限")))
        return;
    const TMydate* selected = selectedRecord(1);
    if (!selected || !editor_) return;
    // A copy: the question's wait and the rebuild below may replace the entries.
    const TMydate entry = *selected;
    if (DMod->GuiDang) {
        DMod->ErrorBox.ShowError(QStringLiteral("错误："), QStringLiteral("当前患者已经归档,不能删除病历!"));
        return;
    }
    if (!DMod->ErrorBox.Confirm(QStringLiteral("提示："), QStringLiteral("你确定要删除病人病历吗?"))) return;
    if (!editor_->DeleteRecord(entry.blbh, entry.ISHLJL)) return;

    // Used only while the shared log EmrRz is null.
    TEmrRz own;
    own.SetWorkstation(PowerOptions::WorkstationName(TDialectDataBase::Workstation::Doctor));
    TEmrRz* log = EmrRz ? EmrRz : &own;
    log->SetModule(QStringLiteral("病历编辑"));
    log->WriteLog(QStringLiteral("删除"),
                 QStringLiteral("住院号:") + DMod->ZhuYuanNo + QStringLiteral(" 住院次数:") + DMod->RuYuanCount +
                     QStringLiteral(" 的 ") + entry.blmc,
                 DMod->person.XM, DMod->person.GZKH);
    LoadRecordTree();

    db::Query q;
    const QVariant count = CurrentStayCount();
    // The element history knows record numbers only; those of nursing records may be
    // those of medical records too.
    if (!entry.ISHLJL)
        DMod->db->Query(q,
                        QStringLiteral("delete from EMR_KeyHistory where zhuyuanno = ? and ruyuancount = ? and blid = ?"),
                        false, {DMod->ZhuYuanNo, count, entry.blbh});
    // The condition names no record: deleting one basic-information record clears the group data
    // of the whole stay.
    if (entry.ywyno == kBasicInformationItem)
        DMod->db->Query(q, QStringLiteral("delete from EMR_DataGroupInfo where zhuyuanno = ? and ruyuancount = ?"),
                        false, {DMod->ZhuYuanNo, count});
}

const PatientRecordTree::TMydate* PatientRecordTree::recordInFolderOfOwnStay() {
    if (!userIsResponsibleDoctor()) {
        DMod->ErrorBox.ShowError(QStringLiteral("提示："), QStringLiteral("对不起你没有修改权限！"));
        return nullptr;
    }
    // Level 2 keeps out records directly under the patient root. Nursing leaves lie at level 2 as
    // well, under their caption, so the kind has to be tested separately.
    const TMydate* entry = selectedRecord(2);
    // Continuing, merging and renaming work on medical records only.
    return entry && !entry->ISHLJL && editor_ ? entry : nullptr;
}

// Continuing means a new record from the template of the selected one, which itself is only read.
// The entry does not hold the template number, so it is looked up by record number; if that row is
// gone, nothing happens.
void PatientRecordTree::N13Click() {
    const TMydate* entry = recordInFolderOfOwnStay();
    if (!entry) return;
    db::Query q;
    if (DMod->db->Query(q, QStringLiteral("select GSBH from EMR_BGBLB where BH = ?"), true, {entry->blbh}) == 0) return;
    q.first();
    editor_->NewRecordFromTemplate(q.field(QStringLiteral("GSBH")).toString());
    emit ShowRecordPage();
}

void PatientRecordTree::N14Click() {
    const TMydate* entry = recordInFolderOfOwnStay();
    if (!entry) return;
    // Copied before the dialog, during whose wait a reload may destroy the entry.
    const QString itemId = entry->ywyno;
    Tfm_combinebl dialog(window(), DMod->ZhuYuanNo);
    if (richtext::CommandDialogs::run(dialog) != QDialog::Accepted) return;
    if (dialog.RecordNumbers.size() < 2) {
        DMod->ErrorBox.ShowError(QStringLiteral("错误："), QStringLiteral("请添加两个或两个以上病历进行合并！"));
        return;
    }
    // The selected record contributes only its item id; which records are merged, and in which
    // order they are passed, comes from the dialog's list.
    editor_->MergeRecords(QStringList(dialog.RecordNumbers.begin(), dialog.RecordNumbers.end()), itemId);
    emit ShowRecordPage();
}

void PatientRecordTree::N6Click() {
    const TMydate* entry = selectedRecord(2);
    // Renaming works on medical records only.
    if (!entry || entry->ISHLJL || !editor_) return;
    // The number must outlive the dialog's wait, while the old name is needed only to fill the
    // field beforehand.
    const QString number = entry->blbh;
    Tfm_Input dialog(window(), QStringLiteral("病历名称"), 1);
    dialog.Edit1->setText(entry->blmc);
    if (richtext::CommandDialogs::run(dialog) != QDialog::Accepted) return;
    // The rebuild brings the new name into both the nodes and entries_; after a failed rename the
    // old ones still hold.
    if (editor_->RenameRecord(number, dialog.Edit1->text())) LoadRecordTree();
}
