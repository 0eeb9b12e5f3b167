/*
 * Runs a dialog that keeps a library of elements as rows in the database, as objects in elements_
 * and as nodes in Tree. LoadElementTree fills elements_ and hangs nodes over it, each node
 * carrying a raw pointer to its element. Selecting a node goes through showNode, which reads the
 * details from the database and turns Pages to the matching page; SaveClick then uses that page to
 * decide what to write. Changes reach the database first, and only after success the objects and
 * nodes, so a failed statement leaves the shown tree as it was.
 */
#include "elements/Tfm_Edt_PavrelElenment.h"

#include "core/CEmrError.h"
#include "core/KeyTransaction.h"
#include "core/TDMod.h"
#include "core/TDataBase.h"
#include "platform/ui/RadioGroup.h"
#include "elements/Tfm_Find.h"
#include "platform/ui/Tfm_Input.h"
#include "platform/db/DbQuery.h"

#include <QAction>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Key handed to KeyTransaction by adding, deleting and saving alike, so these three work under the
// same lock. It is also the name of the table that holds the tree.
const QString kTree = QStringLiteral("EMR_BASICELEMENTTREE");

void notice(const QString& text) { CEmrError().ShowInfo(QStringLiteral("提示："), text); }

// One statement on the shared database object; a failure is shown once (the database
// object of the older workstations stays silent on a failed execute) and answers false.
bool run(db::Query& q, const QString& sql, bool open, const QVariantList& values) {
    // Starts as true, so only a failure reported through the pointer counts as one.
    bool ok = true;
    DMod->db->Query(q, sql, open, values, &ok);
    // A failed select (open is true) gets no box from here; the caller just sees false and has to
    // stop. The box is for statements without a result set, and only when execErrorBox is off.
    if (!ok && !open && !DMod->db->options().execErrorBox)
        CEmrError().ShowError(QStringLiteral("数据库错误"), q.lastError());
    return ok;
}

// For statements that return no rows; the query object is dropped at once, so callers that need
// fields or a record count use the other overload.
bool run(const QString& sql, const QVariantList& values) {
    db::Query q;
    return run(q, sql, false, values);
}

// Starts the transaction that a change of the library runs in; false after its box.
bool begin(KeyTransaction& t) {
    if (t.Begin()) return true;
    CEmrError().ShowError(QStringLiteral("数据库错误"), t.Error());
    return false;
}

// Callers touch elements_ and the tree only after this answers true, since until then the change
// may still fail.
bool commit(KeyTransaction& t) {
    if (t.Commit()) return true;
    CEmrError().ShowError(QStringLiteral("数据库错误"), t.Error());
    return false;
}

// The lines of a memo; a closing line break opens no further line.
QStringList memoLines(const QPlainTextEdit* memo) {
    QString text = memo->toPlainText();
    // Splitting an empty text would give one empty line, which SaveClick would store as a blank
    // option.
    if (text.isEmpty()) return {};
    // Only one break is cut, and inner blank lines are kept: "a\nb\n" gives a and b, while "a\n\n"
    // gives a and an empty line.
    if (text.endsWith(QLatin1Char('\n'))) text.chop(1);
    return text.split(QLatin1Char('\n'));
}

}  // namespace

// The order of the calls matters: buildForm creates the widgets, fillPatientFields needs the combo
// box, Find needs Tree, and LoadElementTree needs both Tree and the signal connections made in
// buildForm.
Tfm_Edt_PavrelElenment::Tfm_Edt_PavrelElenment(QWidget* owner, bool insertMode)
    : QDialog(owner), InsertMode(insertMode) {
    setObjectName(QStringLiteral("Tfm_Edt_PavrelElenment"));
    setWindowTitle(QStringLiteral("简单元素编辑器"));
    setModal(true);
    buildForm();
    fillPatientFields();
    Find = new Tfm_Find(this, Tree);
    LoadElementTree();
}

Tfm_Edt_PavrelElenment::~Tfm_Edt_PavrelElenment() = default;

void Tfm_Edt_PavrelElenment::buildForm() {
    auto* layout = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    layout->addLayout(left, 1);
    Tree = new QTreeWidget(this);
    Tree->setHeaderHidden(true);
    Tree->setColumnCount(1);
    left->addWidget(Tree, 1);
    auto* commands = new QHBoxLayout;
    left->addLayout(commands);
    AddButton = new QPushButton(QStringLiteral("增 加"), this);
    DeleteButton = new QPushButton(QStringLiteral("删  除"), this);
    RenameButton = new QPushButton(QStringLiteral("修  改"), this);
    FindButton = new QPushButton(QStringLiteral("查  找"), this);
    for (QPushButton* b : {AddButton, DeleteButton, RenameButton, FindButton}) commands->addWidget(b);

    AddMenu = new QMenu(this);
    AddDirAction = AddMenu->addAction(QStringLiteral("增加目录"));
    AddSubDirAction = AddMenu->addAction(QStringLiteral("增加子目录"));
    AddSelectAction = AddMenu->addAction(QStringLiteral("增加选择类元素"));
    AddInputAction = AddMenu->addAction(QStringLiteral("增加输入框类元素"));
    AddPatientAction = AddMenu->addAction(QStringLiteral("增加病人信息类元素"));

    auto* right = new QVBoxLayout;
    layout->addLayout(right, 1);
    // The pages must be added in the order of the Page enum, because its values serve as stack
    // indexes: blank 0, selection 1, input 2, directory 3, patient field 4. A page put in between
    // would shift those after it.
    Pages = new QStackedWidget(this);
    right->addWidget(Pages, 1);
    Pages->addWidget(new QWidget(Pages));   // nothing selected

    auto* selectPage = new QWidget(Pages);
    auto* selectLayout = new QVBoxLayout(selectPage);
    selectLayout->addWidget(new QLabel(QStringLiteral("选择项:"), selectPage));
    OptionMemo = new QPlainTextEdit(selectPage);
    selectLayout->addWidget(OptionMemo, 1);
    ChoiceGroup = new RadioGroup(QStringLiteral("选择方式"), {QStringLiteral("单选类型"), QStringLiteral("多选类型")},
                                 selectPage);
    ChoiceGroup->SetItemIndex(0);
    selectLayout->addWidget(ChoiceGroup);
    Pages->addWidget(selectPage);

    auto* inputPage = new QWidget(Pages);
    auto* inputLayout = new QFormLayout(inputPage);
    DefaultEdit = new QLineEdit(inputPage);
    inputLayout->addRow(QStringLiteral("默认值:"), DefaultEdit);
    Pages->addWidget(inputPage);

    auto* dirPage = new QWidget(Pages);
    auto* dirLayout = new QVBoxLayout(dirPage);
    DirLabel = new QLabel(dirPage);
    dirLayout->addWidget(DirLabel);
    dirLayout->addStretch();
    Pages->addWidget(dirPage);

    auto* patientPage = new QWidget(Pages);
    auto* patientLayout = new QFormLayout(patientPage);
    PatientFieldList = new QComboBox(patientPage);
    patientLayout->addRow(QStringLiteral("对应病人信息"), PatientFieldList);
    Pages->addWidget(patientPage);

    auto* buttons = new QHBoxLayout;
    right->addLayout(buttons);
    buttons->addStretch();
    SaveButton = new QPushButton(QStringLiteral("保  存"), this);
    CancelButton = new QPushButton(QStringLiteral("取  消"), this);
    InsertButton = new QPushButton(QStringLiteral("插   入"), this);
    CloseButton = new QPushButton(QStringLiteral("关  闭"), this);
    for (QPushButton* b : {SaveButton, CancelButton, InsertButton, CloseButton}) {
        buttons->addWidget(b);
        // Push buttons in a QDialog are auto-default unless told otherwise, so Enter in the
        // default value field would press one of them. The tree's command buttons get the same
        // setting below.
        b->setAutoDefault(false);
    }
    // Both button pairs are built and the mode only hides one of them, so the pointers are valid
    // in either mode.
    SaveButton->setVisible(!InsertMode);
    CancelButton->setVisible(!InsertMode);
    InsertButton->setVisible(InsertMode);
    CloseButton->setVisible(InsertMode);
    for (QPushButton* b : {AddButton, DeleteButton, RenameButton, FindButton}) b->setAutoDefault(false);
    resize(640, 440);

    // The signal passes the new and the previous node; only the new one is used. It is null when
    // nothing is current, which showNode answers with the blank page.
    connect(Tree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* node) { showNode(node); });
    connect(AddButton, &QPushButton::clicked, this, &Tfm_Edt_PavrelElenment::AddClick);
    connect(AddDirAction, &QAction::triggered, this, &Tfm_Edt_PavrelElenment::AddRootDir);
    connect(AddSubDirAction, &QAction::triggered, this, &Tfm_Edt_PavrelElenment::AddSubDir);
    connect(AddSelectAction, &QAction::triggered, this, &Tfm_Edt_PavrelElenment::AddSelectElement);
    connect(AddInputAction, &QAction::triggered, this, &Tfm_Edt_PavrelElenment::AddInputElement);
    connect(AddPatientAction, &QAction::triggered, this, &Tfm_Edt_PavrelElenment::AddPatientElement);
    connect(DeleteButton, &QPushButton::clicked, this, &Tfm_Edt_PavrelElenment::DeleteClick);
    connect(RenameButton, &QPushButton::clicked, this, &Tfm_Edt_PavrelElenment::RenameClick);
    connect(FindButton, &QPushButton::clicked, this, &Tfm_Edt_PavrelElenment::FindClick);
    connect(SaveButton, &QPushButton::clicked, this, &Tfm_Edt_PavrelElenment::SaveClick);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(InsertButton, &QPushButton::clicked, this, &Tfm_Edt_PavrelElenment::InsertClick);
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::reject);
}

void Tfm_Edt_PavrelElenment::fillPatientFields() {
    if (!DMod || !DMod->db) return;
    db::Query q;
    bool ok = false;
    // The condition is never true, so no rows come back, but the result still carries the view's
    // column names. These become the choices for a patient field, and the chosen name is what
    // SaveClick stores in infofiled.
    DMod->db->Query(q, QStringLiteral("select * from view_EMR_DOC_EMR_INFO where 1 = 2"), true, {}, &ok);
    if (ok) PatientFieldList->addItems(q.fieldNames());
    // Adding items to an empty combo box makes the first one current; this clears it so that no
    // field looks chosen.
    PatientFieldList->setCurrentIndex(-1);
}

// QDialog's accept and reject both end here, so Find closes whichever button ends the editor.
void Tfm_Edt_PavrelElenment::done(int result) {
    Find->close();
    QDialog::done(result);
}

// Null for a null node, so callers may pass Tree->currentItem() unchecked as long as they test the
// answer. The element stays owned by elements_.
TBaseElement* Tfm_Edt_PavrelElenment::ElementOf(QTreeWidgetItem* node) const {
    return node ? static_cast<TBaseElement*>(node->data(0, Qt::UserRole).value<void*>()) : nullptr;
}

// Searches the whole tree in shown order; null when the element has no node, as for a row whose
// parent does not exist.
QTreeWidgetItem* Tfm_Edt_PavrelElenment::NodeOf(const TBaseElement* element) const {
    for (QTreeWidgetItem* node : Tfm_Find::AllNodes(Tree))
        if (ElementOf(node) == element) return node;
    return nullptr;
}

QTreeWidgetItem* Tfm_Edt_PavrelElenment::makeNode(TBaseElement* element) {
    auto* node = new QTreeWidgetItem(QStringList{element->caption});
    // Stored as a plain void* because ElementOf asks the variant for exactly that type; another
    // pointer type here would not be read back.
    node->setData(0, Qt::UserRole, QVariant::fromValue(static_cast<void*>(element)));
    return node;
}

void Tfm_Edt_PavrelElenment::LoadElementTree() {
    // The nodes go before the elements they point to, and ChosenElement is reset because it would
    // otherwise point to a freed object.
    Tree->clear();
    elements_.clear();
    ChosenElement = nullptr;
    if (!DMod || !DMod->db) return;
    db::Query q;
    if (DMod->db->Query(q,
                        QStringLiteral("select id, caption, BasicElementTypeID, IsMultiSelect, isDir, ParentID, infofiled"
                                       " from EMR_BASICELEMENTTREE order by id"),
                        true) <= 0)
        return;
    for (bool more = q.first(); more && !q.eof(); more = q.next()) {
        auto e = std::make_unique<TBaseElement>();
        // Ids and type numbers are read as integers and kept as decimal text, so that the string
        // comparisons with "-1", "1" or a parent's id do not depend on how the column formats
        // them.
        e->id = QString::number(q.field(QStringLiteral("id")).toInt64());
        e->caption = q.field(QStringLiteral("caption")).toString();
        e->BasicElementTypeID = QString::number(q.field(QStringLiteral("BasicElementTypeID")).toInt());
        e->ParentID = QString::number(q.field(QStringLiteral("ParentID")).toInt64());
        e->IsMultiSelect = q.field(QStringLiteral("IsMultiSelect")).toInt();
        e->isDir = q.field(QStringLiteral("isDir")).toInt();
        e->infofiled = q.field(QStringLiteral("infofiled")).toString();
        // Holding each element by unique_ptr keeps its address fixed when the vector grows or
        // shrinks, which the raw pointers in the nodes rely on.
        elements_.push_back(std::move(e));
    }
    // All rows are loaded before any node is made, since a child may have a smaller id than its
    // parent. Rows with ParentID -1 are the roots; a row that cannot be reached from one stays in
    // elements_ without a node.
    for (const auto& e : elements_) {
        if (e->ParentID != QStringLiteral("-1")) continue;
        QTreeWidgetItem* node = makeNode(e.get());
        Tree->addTopLevelItem(node);
        addChildren(node);
    }
}

// Scans the full list for every node and recurses into each child found, so siblings keep the id
// order of the load. As long as ids are unique, a longer ring of parents is never entered, because
// none of its rows hangs below a root.
void Tfm_Edt_PavrelElenment::addChildren(QTreeWidgetItem* node) {
    const QString id = ElementOf(node)->id;
    for (const auto& e : elements_) {
        // A row naming itself as parent would never end.
        if (e->ParentID == QStringLiteral("-1") || e->ParentID != id || e->id == id) continue;
        QTreeWidgetItem* child = makeNode(e.get());
        node->addChild(child);
        addChildren(child);
    }
}

// Details are fetched anew on each selection, so text typed on a page and not saved is replaced
// when an element of that kind is shown again.
void Tfm_Edt_PavrelElenment::showNode(QTreeWidgetItem* node) {
    TBaseElement* e = ElementOf(node);
    if (!e) {
        Pages->setCurrentIndex(NoPage);
        return;
    }
    // Tested before the type, because addElement gives directories the type -1, which matches none
    // of the branches below.
    if (e->isDir != 0) {
        DirLabel->setText(QStringLiteral("目录:") + node->text(0));
        Pages->setCurrentIndex(DirPage);
        return;
    }
    if (e->BasicElementTypeID == QStringLiteral("1")) {
        OptionMemo->setPlainText(SelectItems(e->id).join(QLatin1Char('\n')));
        ChoiceGroup->SetItemIndex(e->IsMultiSelect != 0 ? 1 : 0);
        Pages->setCurrentIndex(SelectPage);
    } else if (e->BasicElementTypeID == QStringLiteral("2")) {
        e->DefaultValue = InputDefault(e->id);
        DefaultEdit->setText(e->DefaultValue);
        Pages->setCurrentIndex(InputPage);
    } else if (e->BasicElementTypeID == QStringLiteral("3")) {
        // findText answers -1 when the stored name is not among the view's columns, which leaves
        // the box without a selection.
        PatientFieldList->setCurrentIndex(PatientFieldList->findText(e->infofiled));
        Pages->setCurrentIndex(PatientPage);
    }
}

// A failed query and an element without options both give an empty list; the caller cannot tell
// them apart.
QStringList Tfm_Edt_PavrelElenment::SelectItems(const QString& id) {
    QStringList lines;
    db::Query q;
    if (DMod->db->Query(q,
                        QStringLiteral("select itemtext from EMR_BASICSELECTELEMENTITEMLIST"
                                       " where BasicSelectElementID = ? order by idx"),
                        true, {id.toLongLong()}) > 0)
        for (bool more = q.first(); more && !q.eof(); more = q.next()) lines << q.field(QStringLiteral("itemtext")).toString();
    return lines;
}

QString Tfm_Edt_PavrelElenment::InputDefault(const QString& id) {
    db::Query q;
    // The field is read without a call to first(), so this relies on Query leaving the result on
    // its first row. An element that was never saved has no row here and gives an empty text.
    if (DMod->db->Query(q, QStringLiteral("select DefaultValue from EMR_BASICINPUTELEMENTINFO where BasicInputElementID = ?"),
                        true, {id.toLongLong()}) > 0)
        return q.field(QStringLiteral("DefaultValue")).toString();
    return {};
}

int Tfm_Edt_PavrelElenment::NextElementId(const QString& digit) {
    db::Query q;
    if (!run(q,
             QStringLiteral("select max(id) as m from EMR_BASICELEMENTTREE where substr(cast(id as varchar(20)), 1, 1) = ?"),
             true, {digit}))
        return 0;
    // With ids 1, 12, 105 and 230 and the digit "1", the largest match is 105 and the candidate
    // 106.
    int id = q.field(QStringLiteral("m")).toInt() + 1;
    // Past 19, 199, … the rule lands on ids of another first digit, which may be taken.
    if (!run(q, QStringLiteral("select id from EMR_BASICELEMENTTREE where id = ?"), true, {id})) return 0;
    if (q.recordCount() > 0) {
        // Example: ids 1 to 20 all exist. The largest beginning with 1 is 19, the candidate 20 is
        // taken, and the largest of all gives 21, which is free by construction.
        if (!run(q, QStringLiteral("select max(id) as m from EMR_BASICELEMENTTREE"), true, {})) return 0;
        id = q.field(QStringLiteral("m")).toInt() + 1;
    }
    return id;
}

// On cancel, name is left untouched and the answer is false, so callers stop before any database
// work.
bool Tfm_Edt_PavrelElenment::askName(const QString& caption, QString& name) {
    Tfm_Input box(this, caption, 0);
    if (box.exec() != QDialog::Accepted) return false;
    name = box.Edit1->text();
    return true;
}

void Tfm_Edt_PavrelElenment::AddClick() {
    AddMenu->popup(AddButton->mapToGlobal(QPoint(0, AddButton->height())));
}

// Directories are passed as isDir 1 with type -1. Elements have isDir 0 and type 1 for a
// selection, 2 for an input box or 3 for a patient field; showNode and DeleteClick test the same
// numbers as text.
void Tfm_Edt_PavrelElenment::AddRootDir() { addElement(nullptr, 1, -1, QStringLiteral("新建目录")); }

// Does nothing unless a directory is current, as only directories may receive children; the three
// methods below keep the same rule.
void Tfm_Edt_PavrelElenment::AddSubDir() {
    if (QTreeWidgetItem* dir = Tree->currentItem(); dir && ElementOf(dir)->isDir != 0)
        addElement(dir, 1, -1, QStringLiteral("新建子目录"));
}

void Tfm_Edt_PavrelElenment::AddSelectElement() {
    if (QTreeWidgetItem* dir = Tree->currentItem(); dir && ElementOf(dir)->isDir != 0)
        addElement(dir, 0, 1, QStringLiteral("新建选择元素"));
}

void Tfm_Edt_PavrelElenment::AddInputElement() {
    if (QTreeWidgetItem* dir = Tree->currentItem(); dir && ElementOf(dir)->isDir != 0)
        addElement(dir, 0, 2, QStringLiteral("新建填空元素"));
}

void Tfm_Edt_PavrelElenment::AddPatientElement() {
    if (QTreeWidgetItem* dir = Tree->currentItem(); dir && ElementOf(dir)->isDir != 0)
        addElement(dir, 0, 3, QStringLiteral("新建病人信息类元素"));
}

void Tfm_Edt_PavrelElenment::addElement(QTreeWidgetItem* parent, int isDir, int typeId, const QString& caption) {
    QString name;
    // Asked before the transaction starts, so that the lock is not held while the user types.
    if (!askName(caption, name)) return;
    const TBaseElement* parentElement = ElementOf(parent);
    const QString parentId = parentElement ? parentElement->id : QStringLiteral("-1");

    // The id is taken and the row written under the table's lock, so that two
    // workstations adding at once get ids of their own.
    KeyTransaction t(DMod->db->MainConnection, kTree);
    if (!begin(t)) return;
    const int id = NextElementId();
    if (id <= 0) return;
    if (!run(QStringLiteral("insert into EMR_BASICELEMENTTREE (id, ParentID, isDir, caption, BasicElementTypeID)"
                            " values (?, ?, ?, ?, ?)"),
             {id, parentId.toLongLong(), isDir, name, typeId}))
        return;
    // The new child comes first among its siblings, which follow in their shown order.
    if (parent) {
        if (!run(QStringLiteral("update EMR_BASICELEMENTTREE set theOrder = 0 where id = ?"), {id})) return;
        // With children A and B already shown, the new row gets 0, A gets 1 and B gets 2. Root
        // directories are not numbered.
        for (int i = 0; i < parent->childCount(); ++i)
            if (!run(QStringLiteral("update EMR_BASICELEMENTTREE set theOrder = ? where id = ?"),
                     {i + 1, ElementOf(parent->child(i))->id.toLongLong()}))
                return;
    }
    if (!commit(t)) return;

    auto e = std::make_unique<TBaseElement>();
    e->id = QString::number(id);
    e->caption = name;
    e->BasicElementTypeID = QString::number(typeId);
    e->ParentID = parentId;
    e->isDir = isDir;
    // The node takes the raw pointer before the element is moved into elements_; after the move, e
    // is empty.
    QTreeWidgetItem* node = makeNode(e.get());
    elements_.push_back(std::move(e));
    if (parent) {
        parent->insertChild(0, node);
        parent->setExpanded(true);
    } else {
        Tree->addTopLevelItem(node);
    }
    // Comes last because it fires showNode, which needs the element to be in place; the new
    // element's page opens at once.
    Tree->setCurrentItem(node);
}

void Tfm_Edt_PavrelElenment::RenameClick() {
    QTreeWidgetItem* node = Tree->currentItem();
    if (!node) return;
    QString name;
    if (!askName(QStringLiteral("修改名称"), name)) return;
    name = name.trimmed();
    TBaseElement* e = ElementOf(node);
    // A single statement, run without KeyTransaction. Caption and node text follow only when it
    // succeeds, so they keep matching the row.
    if (!run(QStringLiteral("update EMR_BASICELEMENTTREE set caption = ? where id = ?"), {name, e->id.toLongLong()}))
        return;
    e->caption = name;
    node->setText(0, name);
    // Changing a node's text does not fire currentItemChanged, so the directory label has to be
    // refreshed by hand.
    if (Pages->currentIndex() == DirPage) DirLabel->setText(QStringLiteral("目录:") + name);
}

void Tfm_Edt_PavrelElenment::DeleteClick() {
    QTreeWidgetItem* node = Tree->currentItem();
    if (!node) return;
    if (!CEmrError().Confirm(QStringLiteral("提示："), QStringLiteral("确定删除") + node->text(0) + QStringLiteral("?")))
        return;
    // Every descendant before its parent.
    QList<QTreeWidgetItem*> order;
    // Collects the subtree depth first: a directory A holding B (with child C) and D gives C, B,
    // D, A. The same order serves the rows and later the nodes.
    const auto walk = [&order](auto& self, QTreeWidgetItem* n) -> void {
        for (int i = 0; i < n->childCount(); ++i) self(self, n->child(i));
        order << n;
    };
    walk(walk, node);

    KeyTransaction t(DMod->db->MainConnection, kTree);
    if (!begin(t)) return;
    for (QTreeWidgetItem* n : order) {
        const TBaseElement* e = ElementOf(n);
        const qlonglong id = e->id.toLongLong();
        // Options and default values live in tables of their own and are removed with their
        // element. A patient field keeps its column name in the tree row itself and needs no extra
        // delete.
        if (e->BasicElementTypeID == QStringLiteral("1") &&
            !run(QStringLiteral("delete from EMR_BASICSELECTELEMENTITEMLIST where BasicSelectElementID = ?"), {id}))
            return;
        if (e->BasicElementTypeID == QStringLiteral("2") &&
            !run(QStringLiteral("delete from EMR_BASICINPUTELEMENTINFO where BasicInputElementID = ?"), {id}))
            return;
        if (!run(QStringLiteral("delete from EMR_BASICELEMENTTREE where id = ?"), {id})) return;
    }
    if (!commit(t)) return;

    for (QTreeWidgetItem* n : order) {
        // The pointer must be read out first, since the node that holds it is deleted next. The
        // element is freed only after its node, because deleting the current node can move the
        // selection and call showNode, which reads the element of the node then current.
        TBaseElement* e = ElementOf(n);
        delete n;   // children went first, so n has none left
        forget(e);
    }
    // When the last node has gone, this makes sure the page of a deleted element does not stay on
    // show.
    if (!Tree->currentItem()) showNode(nullptr);
}

void Tfm_Edt_PavrelElenment::forget(TBaseElement* element) {
    // Cleared before the element is destroyed, so ChosenElement never outlives what it points to.
    if (ChosenElement == element) ChosenElement = nullptr;
    std::erase_if(elements_, [element](const std::unique_ptr<TBaseElement>& e) { return e.get() == element; });
}

void Tfm_Edt_PavrelElenment::FindClick() {
    // The dialog may already be open behind the editor, so it is also raised and activated. As a
    // child of this modal window it remains usable.
    Find->show();
    Find->raise();
    Find->activateWindow();
}

void Tfm_Edt_PavrelElenment::SaveClick() {
    QTreeWidgetItem* node = Tree->currentItem();
    // Only a node without children is saved, so a filled directory is left alone.
    if (!node || node->childCount() > 0) return;
    TBaseElement* e = ElementOf(node);
    const qlonglong id = e->id.toLongLong();
    const int page = Pages->currentIndex();
    KeyTransaction t(DMod->db->MainConnection, kTree);
    if (page == SelectPage || page == InputPage || page == PatientPage) {
        // The blank and the directory page have nothing to write and start no transaction, which
        // is why the commit below first asks t.Open().
        if (!begin(t)) return;
    }
    const int multi = ChoiceGroup->ItemIndex() == 0 ? 0 : 1;
    if (page == SelectPage) {
        // The options are replaced as a whole: the old rows go, then the lines are written with
        // idx counting from 0. SelectItems sorts by idx and so returns them in the order typed.
        if (!run(QStringLiteral("delete from EMR_BASICSELECTELEMENTITEMLIST where BasicSelectElementID = ?"), {id})) return;
        const QStringList lines = memoLines(OptionMemo);
        for (int i = 0; i < lines.size(); ++i)
            if (!run(QStringLiteral("insert into EMR_BASICSELECTELEMENTITEMLIST (BasicSelectElementID, idx, itemtext)"
                                    " values (?, ?, ?)"),
                     {id, i, lines[i]}))
                return;
        if (!run(QStringLiteral("update EMR_BASICELEMENTTREE set IsMultiSelect = ? where id = ?"), {multi, id})) return;
    } else if (page == InputPage) {
        db::Query q;
        // Adding an element writes no row to this table, so the first save has to insert and later
        // ones update.
        if (!run(q, QStringLiteral("select BasicInputElementID from EMR_BASICINPUTELEMENTINFO where BasicInputElementID = ?"),
                 true, {id}))
            return;
        const QString value = DefaultEdit->text();
        const bool ok = q.recordCount() > 0
                            ? run(QStringLiteral("update EMR_BASICINPUTELEMENTINFO set DefaultValue = ?"
                                                 " where BasicInputElementID = ?"),
                                  {value, id})
                            : run(QStringLiteral("insert into EMR_BASICINPUTELEMENTINFO (BasicInputElementID, DefaultValue)"
                                                 " values (?, ?)"),
                                  {id, value});
        if (!ok) return;
    } else if (page == PatientPage) {
        if (!run(QStringLiteral("update EMR_BASICELEMENTTREE set infofiled = ? where id = ?"),
                 {PatientFieldList->currentText(), id}))
            return;
    }
    if (t.Open() && !commit(t)) return;
    // The objects in memory follow only after the commit; a failed save returns earlier and leaves
    // them as they were.
    if (page == SelectPage) e->IsMultiSelect = multi;
    if (page == InputPage) e->DefaultValue = DefaultEdit->text();
    if (page == PatientPage) e->infofiled = PatientFieldList->currentText();
    notice(QStringLiteral("保存成功"));
}

void Tfm_Edt_PavrelElenment::InsertClick() {
    QTreeWidgetItem* node = Tree->currentItem();
    if (!node || node->childCount() > 0) return;
    // Points into elements_, so the caller must use it while the editor exists and before the tree
    // is reloaded.
    ChosenElement = ElementOf(node);
    accept();
}
