/*
 * Lets a user change the password of one work card, or an administrator reset or empty it, through
 * a modal dialog. Both storing buttons go through storePassword, which finds the card's row in
 * EMR_YHB, checks the old password unless a reset is allowed, and writes the new hash to column MM
 * of that same row. The callbacks in options_ decide policy and rights and are asked again at each
 * use, so a right or policy changed while the dialog is open takes effect. The opener must fill
 * suiEdit1 first, because its text is the key of the row.
 */
#include "core/TF_AQGZKL.h"

#include "core/CEmrError.h"
#include "core/TDMod.h"
#include "core/TDataBase.h"
#include "platform/os/PasswordHash.h"
#include "platform/ui/WindowPlacement.h"

#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringEncoder>
#include <QVBoxLayout>

// Leaves the callbacks empty: until the opener sets them, weak() answers false and the old
// password is demanded.
TF_AQGZKL::Options TF_AQGZKL::Options::Administration() {
    Options o;
    o.strengthNote = false;
    o.successText = QStringLiteral("口令设置成功！");
    o.clearButton = true;
    return o;
}

TF_AQGZKL::TF_AQGZKL(QWidget* owner, Options options) : QDialog(owner), options_(std::move(options)) {
    setWindowTitle(QStringLiteral("更改口令"));
    setModal(true);
    ui::KeepCentredOnOwner(this);
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    layout->addLayout(form);
    suiEdit1 = new QLineEdit(this);
    suiEdit1->setReadOnly(true);
    suiEdit2 = new QLineEdit(this);
    suiEdit3 = new QLineEdit(this);
    suiEdit4 = new QLineEdit(this);
    for (QLineEdit* e : {suiEdit2, suiEdit3, suiEdit4}) e->setEchoMode(QLineEdit::Password);
    lblNote = new QLabel(this);
    lblNote->setStyleSheet(QStringLiteral("color: red;"));
    form->addRow(QStringLiteral("工作卡号:"), suiEdit1);
    form->addRow(QStringLiteral("旧工作口令:"), suiEdit2);
    form->addRow(QStringLiteral("新口令:"), suiEdit3);
    form->addRow(QString(), lblNote);
    form->addRow(QStringLiteral("确认新口令:"), suiEdit4);
    auto* buttons = new QHBoxLayout;
    layout->addLayout(buttons);
    buttons->addStretch();
    suiButton1 = new QPushButton(QStringLiteral("确定"), this);
    suiButton1->setDefault(true);
    buttons->addWidget(suiButton1);
    // Without this option suiButton3 stays null.
    if (options_.clearButton) {
        suiButton3 = new QPushButton(QStringLiteral("清空口令"), this);
        buttons->addWidget(suiButton3);
        connect(suiButton3, &QPushButton::clicked, this, &TF_AQGZKL::suiButton3Click);
    }
    suiButton2 = new QPushButton(QStringLiteral("取消"), this);
    buttons->addWidget(suiButton2);
    connect(suiButton1, &QPushButton::clicked, this, &TF_AQGZKL::suiButton1Click);
    connect(suiButton2, &QPushButton::clicked, this, &TF_AQGZKL::suiButton2Click);
    if (options_.strengthNote) suiEdit3->installEventFilter(this);
    // Decides only how the field looks at opening; storePassword asks for the right again before
    // it skips the check.
    if (resetting()) {
        // A forgotten password is set anew by the administrator.
        suiEdit2->setEnabled(false);
        suiEdit2->setPlaceholderText(QStringLiteral("无需旧口令"));
    }
}

// The event is always passed on, so the field still handles its own loss of focus.
bool TF_AQGZKL::eventFilter(QObject* watched, QEvent* event) {
    if (watched == suiEdit3 && event->type() == QEvent::FocusOut) suiEdit3Exit();
    return QDialog::eventFilter(watched, event);
}

// Looked up at each call: the database given to SetDataBase wins, then the data module's, and null
// when there is neither.
TDataBase* TF_AQGZKL::database() const {
    if (db_) return db_;
    return DMod ? DMod->db.get() : nullptr;
}

bool TF_AQGZKL::weak(const QString& password) const {
    if (!options_.isPolicyOn || !options_.isPolicyOn()) return false;
    // Length in bytes of the Chinese code page: a Chinese character counts as two.
    QStringEncoder gbk("GBK");
    const QByteArray encoded = gbk.encode(password);
    const qsizetype bytes = encoded.size();
    const int strength = options_.passwordStrength ? options_.passwordStrength(password) : 0;
    // Either test is enough: three Chinese characters make 6 bytes and are weak, four make 8 and
    // pass the length test, but a rating of 3 is weak at any length.
    return bytes <= 6 || strength == 3;
}

void TF_AQGZKL::suiEdit3Exit() {
    // Cleared first, so the note goes once the password is no longer weak.
    lblNote->clear();
    if (weak(suiEdit3->text())) lblNote->setText(QStringLiteral("新密码强度过低！"));
}

// An unknown card gets the same message as a wrong old password. On false the row keeps its old
// password and the dialog stays open.
bool TF_AQGZKL::storePassword(const QString& password) {
    const CEmrError box;
    TDataBase* db = database();
    if (!db) return false;
    db::Query q;
    const bool found =
        db->Query(q, QStringLiteral("select * from EMR_YHB where GZKH = ?"), true, {suiEdit1->text()}) > 0;
    if (!found || (!resetting() && !TDataBase::PasswordMatches(suiEdit2->text(), q.value(QStringLiteral("MM"))))) {
        // A right taken away meanwhile: the old password is asked for after all.
        suiEdit2->setEnabled(true);
        box.ShowError(QStringLiteral("错误："), QStringLiteral("您输入的旧密码不正确！"));
        return false;
    }
    // Without a hash the row would hold no password at all, which lets anyone in.
    const QString hash = os::hashPassword(password);
    if (hash.isEmpty()) {
        box.ShowError(QStringLiteral("错误："), QStringLiteral("无法加密新口令（内存不足），口令没有修改！"));
        return false;
    }
    if (!q.edit() || !q.setValue(QStringLiteral("MM"), hash) || !q.post()) {
        // Read before the cancel, so that the box shows why the edit or post failed.
        const QString error = q.lastError();
        q.cancel();
        box.ShowError(QStringLiteral("数据库错误"), error);
        return false;
    }
    return true;
}

void TF_AQGZKL::suiButton1Click() {
    if (suiEdit3->text() != suiEdit4->text()) {
        suiEdit3->clear();
        suiEdit4->clear();
        CEmrError().ShowError(QStringLiteral("错误："), QStringLiteral("您二次输入的新密码不同！"));
        return;
    }
    // What the form calls weak is not stored either; what was typed stays to be mended.
    if (weak(suiEdit3->text())) {
        if (options_.strengthNote) lblNote->setText(QStringLiteral("新密码强度过低！"));
        CEmrError().ShowError(QStringLiteral("错误："), QStringLiteral("新密码强度过低！"));
        suiEdit3->setFocus();
        return;
    }
    if (!storePassword(suiEdit3->text())) return;
    CEmrError().ShowInfo(QStringLiteral("提示："), options_.successText);
    // 1 is QDialog::Accepted, so exec() tells the opener of a change; cancelling gives 0.
    done(1);
}

void TF_AQGZKL::suiButton2Click() { reject(); }

// Stores the hash of an empty text, not an empty column, and leaves the dialog open.
void TF_AQGZKL::suiButton3Click() {
    if (!storePassword(QString())) return;
    CEmrError().ShowInfo(QStringLiteral("提示："), QStringLiteral("清空口令成功！"));
}
