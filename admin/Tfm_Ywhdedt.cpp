/*
 * Edits the switches and display order of business categories and their items, picked from a tree.
 * Selecting a node runs TreeView1Changing, which first settles unsaved changes of the node held in
 * open_ and then loads the target into one of two pages: MIAN for a top-level node, SUB for a node
 * below one. write() reads that same page back and stores it through emr_. Two flags tie this
 * together: changed_ says the open node has edits not yet stored, and loading_ keeps the program's
 * own filling of the fields from setting it.
 */
#include "admin/Tfm_Ywhdedt.h"

#include "core/TDMod.h"
#include "platform/ui/RowButton.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace admin {

namespace {

// The validator admits whole numbers but cannot stop the field from being left empty, so write()
// tests for that itself. The field is the validator's parent and deletes it.
QLineEdit* orderField(QWidget* parent, const char* name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setValidator(new QIntValidator(e));
    return e;
}

QCheckBox* enableBox(QWidget* parent, const char* name) {
    auto* b = new QCheckBox(QStringLiteral("启用否(勾上为启用)"), parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

}  // namespace

Tfm_Ywhdedt::Tfm_Ywhdedt(QWidget* owner) : EditingDialog(owner), emr_(CEmr::Options::Administration()) {
    setObjectName(QStringLiteral("fm_Ywhdedt"));
    setWindowTitle(QStringLiteral("业务活动记录编辑"));
    resize(720, 520);
    auto* row = new QHBoxLayout(this);
    TreeView1 = new QTreeWidget(this);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setHeaderHidden(true);
    row->addWidget(TreeView1, 1);
    auto* right = new QVBoxLayout;
    row->addLayout(right, 1);
    Notebook1 = new QStackedWidget(this);
    Notebook1->setObjectName(QStringLiteral("Notebook1"));
    right->addWidget(Notebook1);

    MIAN = new QWidget(Notebook1);
    MIAN->setObjectName(QStringLiteral("MIAN"));
    auto* main = new QFormLayout(MIAN);
    lbmain = new QLabel(MIAN);
    lbmain->setObjectName(QStringLiteral("lbmain"));
    main->addRow(lbmain);
    CheckBox1 = enableBox(MIAN, "CheckBox1");
    main->addRow(CheckBox1);
    CheckBox2 = new QCheckBox(QStringLiteral("科室专用"), MIAN);
    CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
    main->addRow(CheckBox2);
    ComboBox1 = new QComboBox(MIAN);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    main->addRow(QStringLiteral("专用科室"), ComboBox1);
    DBNumberEditEh1 = orderField(MIAN, "DBNumberEditEh1");
    main->addRow(QStringLiteral("显示排序"), DBNumberEditEh1);
    Notebook1->addWidget(MIAN);

    SUB = new QWidget(Notebook1);
    SUB->setObjectName(QStringLiteral("SUB"));
    auto* sub = new QFormLayout(SUB);
    lbsub = new QLabel(SUB);
    lbsub->setObjectName(QStringLiteral("lbsub"));
    sub->addRow(lbsub);
    CheckBox3 = enableBox(SUB, "CheckBox3");
    sub->addRow(CheckBox3);
    DBNumberEditEh2 = orderField(SUB, "DBNumberEditEh2");
    sub->addRow(QStringLiteral("显示排序"), DBNumberEditEh2);
    Notebook1->addWidget(SUB);
    right->addStretch();

    auto* buttons = new QHBoxLayout;
    right->addLayout(buttons);
    buttons->addStretch();
    bu_ok = ui::rowButton(buttons, this, "bu_ok", QStringLiteral("保  存"), &Tfm_Ywhdedt::bu_okClick);
    bu_exit = ui::rowButton(buttons, this, "bu_exit", QStringLiteral("退  出"), &Tfm_Ywhdedt::bu_exitClick);

    // Every change on the page counts, so none is dropped unasked.
    for (QCheckBox* b : {CheckBox1, CheckBox3}) connect(b, &QCheckBox::toggled, this, [this] { markChanged(); });
    // clicked is used because it fires for the user's action but not for setChecked. Loading a
    // category therefore does not run CheckBox2Click, and TreeView1Changing sets the department
    // box itself.
    connect(CheckBox2, &QCheckBox::clicked, this, [this] { CheckBox2Click(); });
    // Unlike clicked above, this signal also fires when code changes the index. Loading relies on
    // loading_ to keep such changes from being counted.
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, [this] { ComboBox1Change(); });
    for (QLineEdit* e : {DBNumberEditEh1, DBNumberEditEh2})
        connect(e, &QLineEdit::textChanged, this, [this] { markChanged(); });
    connect(TreeView1, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current) { TreeView1Changing(current); });
    // Runs after the signals are connected, so a node made current while the tree is filled would
    // already be loaded into its page.
    FormCreate();
}

// Fills the department box and the tree. loading_ is held meanwhile, because adding the first
// department to an empty box already changes its index.
void Tfm_Ywhdedt::FormCreate() {
    loading_ = true;
    if (DMod && DMod->db) {
        QList<TDMod::CodeItem> departments;
        DMod->FillItems(departments, QStringLiteral("EMR_KB"), QStringLiteral("bh"), QStringLiteral("ksmc"));
        // The name is what the user sees; the key travels as item data and is what write() stores
        // in ksbh.
        for (const TDMod::CodeItem& d : departments) ComboBox1->addItem(d.text, d.key);
    }
    // Qt selects the first item added to an empty box, so the choice is taken back: no department
    // is chosen until a reserved category is loaded or the user picks one.
    ComboBox1->setCurrentIndex(-1);
    ComboBox1->setEnabled(false);
    emr_.FillCategoryCodeTree(TreeView1, false, QString());
    loading_ = false;
}

void Tfm_Ywhdedt::markChanged() {
    if (!loading_) changed_ = true;
}

QString Tfm_Ywhdedt::ChangesName() const { return open_ ? open_->text(0) : windowTitle(); }

// Leaves the open node and loads the target. Unsaved changes lead to three outcomes: on "no" they
// are dropped, on "yes" they are written and the move goes on, and on "yes" with a failed write
// the move is undone.
void Tfm_Ywhdedt::TreeView1Changing(QTreeWidgetItem* target) {
    if (!target || !DMod) return;
    // On the first selection there is no earlier node, so the target stands in and open_ can be
    // used below without a null test.
    if (!open_) open_ = target;
    if (changed_ && DMod->ErrorBox.Confirm(QStringLiteral("提示："),
                                           QStringLiteral("[") + open_->text(0) + QStringLiteral("] 数据已改变 ,是否保存?")) &&
        !write()) {
        // Refused: the open node stays with what was typed, so it can be put right.
        const QSignalBlocker quiet(TreeView1);
        // Signals are blocked here because going back to the open node would otherwise enter this
        // function again and ask the same question.
        TreeView1->setCurrentItem(open_);
        return;
    }
    // Also covers the answer "no": the old edits must not be charged to the node loaded next.
    changed_ = false;
    loading_ = true;
    open_ = target;
    const QString code = target->data(0, CEmr::DataRole).toString();
    // Depth tells the two kinds apart: a node without a parent is a category, any other is an
    // item. write() makes the same test, so the two must stay in step.
    if (!target->parent()) {
        lbmain->setText(target->text(0));
        Notebook1->setCurrentWidget(MIAN);
        const TYwhdMain m = emr_.LoadCategory(code);
        CheckBox1->setChecked(m.Enable);
        CheckBox2->setChecked(m.kszy);
        ComboBox1->setEnabled(m.kszy);
        // The department is found by its name. If the list has no such name, findText gives -1,
        // the box stays blank, and write() refuses the category until a department is chosen or
        // the reservation is unticked.
        ComboBox1->setCurrentIndex(m.kszy ? ComboBox1->findText(m.ksmc) : -1);
        DBNumberEditEh1->setText(QString::number(m.sort));
    } else {
        lbsub->setText(target->text(0));
        Notebook1->setCurrentWidget(SUB);
        const TYwhdSub s = emr_.LoadCategoryItem(code);
        CheckBox3->setChecked(s.Enable);
        DBNumberEditEh2->setText(QString::number(s.sort));
    }
    loading_ = false;
}

// Checks the page of the open node, then stores it. With no node open there is nothing to write
// and the result is true. The code and name come from the tree node, not from the page, since
// neither can be edited here.
bool Tfm_Ywhdedt::write() {
    if (!open_) return true;
    const QString code = open_->data(0, CEmr::DataRole).toString();
    const QString refused = QStringLiteral("提示：");
    bool ok = false;
    if (!open_->parent()) {
        // A category for one department with none chosen would be offered to nobody.
        if (CheckBox2->isChecked() && ComboBox1->currentIndex() < 0)
            return DMod->ErrorBox.ShowError(refused, QStringLiteral("请选择专用科室！")), false;
        if (DBNumberEditEh1->text().trimmed().isEmpty())
            return DMod->ErrorBox.ShowError(refused, QStringLiteral("显示排序不能为空！")), false;
        TYwhdMain m;
        m.ywhdflbh = code;
        m.ywhdfl = open_->text(0);
        m.Enable = CheckBox1->isChecked();
        m.kszy = CheckBox2->isChecked();
        // Without a choice the department key is empty. The check above lets that through only for
        // a category that is not reserved.
        m.ksbh = ComboBox1->currentIndex() < 0 ? QString() : ComboBox1->currentData().toString();
        m.sort = DBNumberEditEh1->text().trimmed().toInt();
        ok = emr_.SaveCategory(m);
    } else {
        if (DBNumberEditEh2->text().trimmed().isEmpty())
            return DMod->ErrorBox.ShowError(refused, QStringLiteral("显示排序不能为空！")), false;
        TYwhdSub s;
        s.bh = code;
        s.mc = open_->text(0);
        s.Enable = CheckBox3->isChecked();
        s.sort = DBNumberEditEh2->text().trimmed().toInt();
        ok = emr_.SaveCategoryItem(s);
    }
    // changed_ is cleared only on success. After a failure the edits still count as unsaved, so
    // the question comes up again when the user moves on.
    if (!ok) DMod->ErrorBox.ShowError(QStringLiteral("数据库错误"), QStringLiteral("“") + open_->text(0) + QStringLiteral("”未能保存。"));
    else changed_ = false;
    return ok;
}

void Tfm_Ywhdedt::bu_okClick() {
    if (!DMod || !DMod->db) return;
    // No message is needed for a false result, as write() has already shown the reason.
    if (write()) DMod->ErrorBox.ShowInfo(QStringLiteral("提示："), QStringLiteral("保存成功"));
}

void Tfm_Ywhdedt::bu_exitClick() { close(); }

// Unticking the reservation also drops the chosen department, so the next save stores an empty key
// instead of a department the category no longer belongs to.
void Tfm_Ywhdedt::CheckBox2Click() {
    ComboBox1->setEnabled(CheckBox2->isChecked());
    if (!CheckBox2->isChecked()) ComboBox1->setCurrentIndex(-1);
    markChanged();
}

void Tfm_Ywhdedt::ComboBox1Change() { markChanged(); }


}  // namespace admin
