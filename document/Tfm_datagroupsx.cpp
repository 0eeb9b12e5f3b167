/*
 * Fills in the header of a typical case. The constructor proposes values from the current user and
 * the current stay, and the handlers keep two fields in step with others: the short code follows
 * the name, the scope follows the department. On confirmation the name is tested against the
 * stored cases, then the fields are copied into the document's DataGroupInfo and the dialog closes
 * as accepted. Leaving it by the exit button changes nothing in the document.
 */
#include "document/Tfm_datagroupsx.h"

#include "core/Pyjm.h"
#include "core/TDMod.h"
#include "platform/ui/RadioGroup.h"
#include "document/TDoc.h"
#include "platform/db/DbQuery.h"
#include "platform/ui/MessageBox.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

void plainBox(const QString& text) { ui::MessageBox::platform(ui::MessageBox::programTitle(), text); }

}  // namespace

Tfm_datagroupsx::Tfm_datagroupsx(QWidget* owner, TDoc* doc) : QDialog(owner), Doc(doc) {
    setWindowTitle(QStringLiteral("典型病例属性"));
    dblkcbb = new QComboBox(this);
    adv_mbname = new QLineEdit(this);
    adv_py = new QLineEdit(this);
    adv_peoplename = new QLineEdit(this);
    adv_hospitalname = new QLineEdit(this);
    rg = new RadioGroup(QStringLiteral("适用性别"), {QStringLiteral("通用"), QStringLiteral("男"), QStringLiteral("女")}, this);
    rglx = new RadioGroup(QStringLiteral("适用范围"), {QStringLiteral("个人模板"), QStringLiteral("专科模板")}, this);
    rg->SetItemIndex(0);
    rglx->SetItemIndex(0);
    btn_ok = new QPushButton(QStringLiteral("确定"), this);
    btn_exit = new QPushButton(QStringLiteral("退出"), this);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("科室："), dblkcbb);
    form->addRow(QStringLiteral("模板名称"), adv_mbname);
    form->addRow(QStringLiteral("拼音简码"), adv_py);
    form->addRow(QStringLiteral("所有人"), adv_peoplename);
    form->addRow(QStringLiteral("所在医院"), adv_hospitalname);
    auto* choices = new QHBoxLayout;
    choices->addWidget(rg);
    choices->addWidget(rglx);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {btn_ok, btn_exit}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(choices);
    layout->addLayout(buttons);

    connect(adv_mbname, &QLineEdit::textChanged, this, &Tfm_datagroupsx::adv_mbnameChange);
    // activated comes only from a choice of the user, so presetting the department further down
    // does not run the handler.
    connect(dblkcbb, &QComboBox::activated, this, &Tfm_datagroupsx::dblkcbbClick);
    connect(btn_ok, &QPushButton::clicked, this, &Tfm_datagroupsx::btn_okClick);
    connect(btn_exit, &QPushButton::clicked, this, &Tfm_datagroupsx::btn_exitClick);

    if (Doc) adv_mbname->setText(Doc->DataGroupInfo.mbname);
    db::Query qry;
    if (DMod->db->Query(qry, QStringLiteral("select BH,KSMC from EMR_KB "), true) > 0)
        for (bool more = qry.first(); more; more = qry.next())
            dblkcbb->addItem(qry.field(QStringLiteral("KSMC")).toString(), qry.field(QStringLiteral("BH")).toString().trimmed());
    // findData gives -1 when the user's department number is not in the list, and the box then
    // shows no selection. The numbers were trimmed when added, so that padding does not spoil the
    // match.
    dblkcbb->setCurrentIndex(dblkcbb->findData(DMod->person.KBBH));
    adv_peoplename->setText(DMod->person.XM);
    adv_hospitalname->setText(DMod->GetHospitalName());

    // The name proposed is the admission diagnosis of the current stay.
    db::Query stay;
    const int n = DMod->db->Query(
        stay, QStringLiteral("select RuYuanZhenDuan from EMR_DOC_EMR_INFO where ZhuYuanNo = ? and ruyuancount = ?"), true,
        {DMod->ZhuYuanNo, TDoc::StayCountValue(DMod->RuYuanCount)});
    // Setting the name also fills the short code, since the signal is already connected.
    adv_mbname->setText(n > 0 ? stay.field(0).toString() : QString());
    rg->SetItemIndex(0);
    EditExisting = false;
}

// The owner is not part of the test. The same name may stand in another scope or department: a
// personal "A" does not block a department "A".
bool Tfm_datagroupsx::TypicalCaseNameExists(const QString& name, const QString& scope, const QString& department) {
    db::Query q;
    return DMod->db->Query(q,
                           QStringLiteral(" select datagroupmbname from EMR_DataGroupMB where datagroupmbname = ?"
                                          " and datagroupmbkind = ? and datagroupmbkeshiname = ?"),
                           true, {name, scope.toInt(), department}) > 0;
}

// A change of the name replaces a short code entered by hand, so that code has to be edited last.
void Tfm_datagroupsx::adv_mbnameChange() { adv_py->setText(Pyjm().PyjmOfText(adv_mbname->text())); }

void Tfm_datagroupsx::dblkcbbClick() {
    // A typical case for another department than the user's own is always a department one.
    const bool other = dblkcbb->currentText() != DMod->person.ksmc;
    // The scope is forced before the group is locked. Going back to the user's own department
    // unlocks it but leaves 1 chosen.
    if (other) rglx->SetItemIndex(1);
    rglx->setEnabled(!other);
}

void Tfm_datagroupsx::btn_okClick() {
    const QString name = adv_mbname->text();
    // A name of blanks only could never be found again by its name.
    if (name.trimmed().isEmpty()) {
        plainBox(QStringLiteral("模板名称不能为空"));
        return;
    }
    if (!EditExisting &&
        TypicalCaseNameExists(name, QString::number(rglx->ItemIndex()), dblkcbb->currentText())) {
        plainBox(QStringLiteral("模板名称已存在"));
        return;
    }
    if (Doc) {
        // The member DataGroupInfo hides the type of the same name, so the type has to be written
        // with struct.
        struct TDoc::DataGroupInfo& h = Doc->DataGroupInfo;
        h.keshiname = dblkcbb->currentText();
        // The sex is kept as the text of the choice, the scope below as its position, 0 for the
        // first.
        h.sex = rg->ItemText(rg->ItemIndex());
        h.mbkind = rglx->ItemIndex();
        h.peoplename = adv_peoplename->text();
        h.mbname = name;
        h.mbnamepy = adv_py->text();
        h.hospitalname = adv_hospitalname->text();
    }
    accept();
}

void Tfm_datagroupsx::btn_exitClick() { close(); }
