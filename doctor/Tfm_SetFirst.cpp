/*
 * Shows an account's name, hospital and department, and lets them be edited and stored only when
 * the card is the first-run one. The constructor fills the department list, settles firstRun_ and
 * then loads the stored values; the OK button checks the input and hands it to save(). That writes
 * the hospital name, the account row, the stays of that doctor and the rights, in this order, and
 * stops at the first failure. The dialog closes as accepted only when every step went through.
 */
#include "doctor/Tfm_SetFirst.h"

#include "core/CEmrError.h"
#include "core/TDMod.h"
#include "core/TDataBase.h"
#include "shell/LoginSettings.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Returns void so that a click handler can show the message and leave in one statement.
void refuse(const QString& text) { CEmrError().ShowError(QStringLiteral("错误："), text); }

}  // namespace

Tfm_SetFirst::Tfm_SetFirst(QWidget* owner, const QString& card) : QDialog(owner), card_(card) {
    setObjectName(QStringLiteral("Tfm_SetFirst"));
    setWindowTitle(QStringLiteral("基本设置"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    layout->addLayout(form);
    Edit3 = new QLineEdit(this);
    Edit1 = new QLineEdit(this);
    ComboBox1 = new QComboBox(this);
    ComboBox1->setEditable(true);
    form->addRow(QStringLiteral("姓    名:"), Edit3);
    form->addRow(QStringLiteral("医院名称:"), Edit1);
    form->addRow(QStringLiteral("科室名称:"), ComboBox1);
    auto* buttons = new QHBoxLayout;
    layout->addLayout(buttons);
    buttons->addStretch();
    suiButton1 = new QPushButton(QStringLiteral("确定"), this);
    suiButton2 = new QPushButton(QStringLiteral("退出"), this);
    buttons->addWidget(suiButton1);
    buttons->addWidget(suiButton2);
    connect(suiButton1, &QPushButton::clicked, this, &Tfm_SetFirst::suiButton1Click);
    connect(suiButton2, &QPushButton::clicked, this, &Tfm_SetFirst::suiButton2Click);

    // Without the data module the fields stay empty and firstRun_ stays false, so the OK button
    // just closes the dialog. The buttons are connected above this line and work in that case too.
    if (!DMod) return;
    QList<TDMod::CodeItem> departments;
    DMod->FillItems(departments, QStringLiteral("EMR_KB"), QStringLiteral("bh"), QStringLiteral("ksmc"));
    for (const TDMod::CodeItem& d : departments) ComboBox1->addItem(d.text, d.key);
    // Qt selects the first item added to an empty combo box. Clearing that keeps a department
    // nobody chose from being shown or saved.
    ComboBox1->setCurrentIndex(-1);

    // Must be settled before the fields are locked below; suiButton1Click relies on it as well to
    // decide whether anything is written.
    firstRun_ = card_ == LoginSettings::FirstRunCard();
    Edit1->setReadOnly(!firstRun_);
    Edit3->setReadOnly(!firstRun_);
    ComboBox1->setEnabled(firstRun_);

    db::Query q;
    if (DMod->db->Query(q, QStringLiteral("select XM, KBBH from EMR_YHB where GZKH = ?"), true, {card_}) > 0) {
        Edit3->setText(q.field(QStringLiteral("XM")).toString());
        const QString kbbh = q.field(QStringLiteral("KBBH")).toString().trimmed();
        // findData also gives -1 for a number that is not in the list, so an unknown department
        // shows as none, like a blank one.
        ComboBox1->setCurrentIndex(kbbh.isEmpty() ? -1 : ComboBox1->findData(kbbh));
    }
    Edit1->setText(DMod->GetHospitalName());
}

void Tfm_SetFirst::suiButton1Click() {
    // Any other account has nothing to store: OK only closes the dialog.
    if (!firstRun_) {
        accept();
        return;
    }
    const QString hospital = Edit1->text().trimmed();
    const QString name = Edit3->text().trimmed();
    if (hospital.isEmpty()) return refuse(QStringLiteral("医院名称不能为空!"));
    if (ComboBox1->currentText().trimmed().isEmpty()) return refuse(QStringLiteral("科室名称不能为空!"));
    if (name.isEmpty()) return refuse(QStringLiteral("姓名不能为空!"));
    // A typed department must be one of the list: its number is what gets stored.
    const int index = ComboBox1->findText(ComboBox1->currentText());
    // findText compares the whole text, with case: part of a department's name gives -1 and is
    // refused.
    if (index < 0) return refuse(QStringLiteral("请从列表中选择科室!"));
    // When save() fails the dialog stays open with the input in place, so the user can try again.
    if (save(hospital, name, ComboBox1->itemData(index).toString())) accept();
}

bool Tfm_SetFirst::save(const QString& hospital, const QString& name, const QString& department) {
    TDataBase& db = *DMod->db;
    if (!DMod->SetHospitalName(hospital)) return false;
    db::Query q;
    bool ok = false;
    // The count alone cannot tell "no such account" from a failed query, so ok is tested before
    // the row is chosen: n > 0 edits the existing row, 0 appends a new one.
    const int n = db.Query(q, QStringLiteral("select * from EMR_YHB where GZKH = ?"), true, {card_}, &ok);
    if (!ok) return false;
    if (!(n > 0 ? q.edit() : q.append()) || !q.setValue(QStringLiteral("GZKH"), card_) ||
        !q.setValue(QStringLiteral("XM"), name) || !q.setValue(QStringLiteral("KBBH"), department) ||
        !q.setValue(QStringLiteral("zt"), 1) || !q.setValue(QStringLiteral("DoctorWorkStation"), 1) ||
        !q.setValue(QStringLiteral("qxzid"), QStringLiteral("10")) || !q.post()) {
        // The chain above stops at the first call that fails. Its error text is read before
        // cancel(), which gives up the half-filled row.
        const QString error = q.lastError();
        q.cancel();
        CEmrError().ShowError(QStringLiteral("数据库错误"), error);
        return false;
    }
    // The stays that name this card as their doctor carry a copy of the name and the department,
    // so they are brought in line with the account row.
    db.Query(q,
             QStringLiteral("update EMR_DOC_EMR_INFO set TagReciveUnitID = ?, ZhuZhiYiShengName = ?"
                            " where ZhuZhiYiShengUid = ?"),
             false, {department, name, card_}, &ok);
    if (!ok) return false;
    db::Query rights;
    if (db.Query(rights, QStringLiteral("select qxid from EMR_QX"), true, {}, &ok) > 0) {
        // The rights rows are walked in their own query object, because q is reused for each
        // insert inside the loop. With an empty EMR_QX nothing is inserted, and ok still holds the
        // outcome of the select.
        for (bool more = rights.first(); more && !rights.eof(); more = rights.next()) {
            db.Query(q, QStringLiteral("insert into EMR_YHBQX (gzkh, qxid) values (?, ?)"), false,
                     {card_, rights.field(QStringLiteral("qxid")).toString()}, &ok);
            if (!ok) return false;
        }
    }
    return ok;
}

void Tfm_SetFirst::suiButton2Click() { reject(); }
