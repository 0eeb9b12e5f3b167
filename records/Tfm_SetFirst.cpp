/*
 * Asks for a work card number and a name and stores them as a new row of EMR_YHB. The constructor
 * builds the window, and suiButton1Click does the work: it checks both fields, asks CardExists
 * whether the number is taken, appends the row and loads the new user into DMod->person. The
 * dialog is accepted only after that, so a refused or failed try leaves it open with the typing
 * kept.
 */
#include "records/Tfm_SetFirst.h"

#include "core/TDMod.h"
#include "platform/db/DbQuery.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace records {

namespace {

void refuse(const QString& text) { DMod->ErrorBox.ShowError(QStringLiteral("错误："), text); }

}  // namespace

Tfm_SetFirst::Tfm_SetFirst(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("fm_SetFirst"));
    setWindowTitle(QStringLiteral("基本设置"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    auto* greeting = new QLabel(QStringLiteral("欢迎使用Pavrel电子病历"), this);
    QFont big = greeting->font();
    big.setPointSize(big.pointSize() + 4);
    big.setBold(true);
    greeting->setFont(big);
    layout->addWidget(greeting);
    auto* box = new QGroupBox(QStringLiteral("基本设置"), this);
    layout->addWidget(box);
    auto* form = new QFormLayout(box);
    // Adds one captioned row to the form and hands back its edit, so that the member and the
    // object name are set from the same call.
    const auto field = [this, form](const QString& caption, const char* name) {
        auto* line = new QHBoxLayout;
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QLatin1String(name));
        line->addWidget(edit, 1);
        line->addWidget(new QLabel(QStringLiteral("(*必填)"), this));
        form->addRow(caption, line);
        return edit;
    };
    Edit2 = field(QStringLiteral("工作卡号："), "Edit2");
    Edit3 = field(QStringLiteral("姓    名："), "Edit3");
    auto* note = new QLabel(QStringLiteral("其它信息可在系统管理菜单中设置,登录密码默认为空"), box);
    note->setStyleSheet(QStringLiteral("color: red;"));
    form->addRow(note);
    auto* buttons = new QHBoxLayout;
    layout->addLayout(buttons);
    buttons->addStretch();
    suiButton1 = new QPushButton(QStringLiteral("确定"), this);
    suiButton1->setObjectName(QStringLiteral("suiButton1"));
    buttons->addWidget(suiButton1);
    buttons->addStretch();
    connect(suiButton1, &QPushButton::clicked, this, &Tfm_SetFirst::suiButton1Click);
}

// Looks in the view, while the new row goes to the table EMR_YHB. The number is bound to the
// placeholder, so it needs no quoting.
bool Tfm_SetFirst::CardExists(const QString& card) {
    db::Query q;
    return DMod->db->Query(q, QStringLiteral("select 工作卡号 from VIEW_EMR_YHB where 工作卡号 = ?"), true, {card}) > 0;
}

void Tfm_SetFirst::suiButton1Click() {
    if (!DMod || !DMod->db) return;
    const QString card = Edit2->text().trimmed();
    const QString name = Edit3->text().trimmed();
    if (card.isEmpty()) return refuse(QStringLiteral("工作卡号不能为空!"));
    if (name.isEmpty()) return refuse(QStringLiteral("姓名不能为空!"));
    if (CardExists(card)) return refuse(QStringLiteral("工作卡号已存在！"));
    db::Query q;
    bool ok = false;
    // The condition is never true: the result has the table's columns but no rows, a base for
    // append() that reads no user.
    DMod->db->Query(q, QStringLiteral("select * from EMR_YHB where 1 = 2"), true, {}, &ok);
    if (!ok) return;
    // The chain stops at the first step that fails, so post() is reached only when every value was
    // taken.
    if (!q.append() || !q.setValue(QStringLiteral("GZKH"), card) || !q.setValue(QStringLiteral("XM"), name) ||
        !q.setValue(QStringLiteral("zwBH"), QStringLiteral("01")) ||
        !q.setValue(QStringLiteral("zcBH"), QStringLiteral("01")) || !q.setValue(QStringLiteral("ZT"), 1) ||
        !q.setValue(QStringLiteral("archivedesk"), 1) || !q.setValue(QStringLiteral("qxzid"), QStringLiteral("10")) ||
        !q.post()) {
        // Read before cancel(), so that nothing cancel() does can replace the text of the failed
        // step.
        const QString error = q.lastError();
        q.cancel();
        DMod->ErrorBox.ShowError(QStringLiteral("数据库错误"), error);
        return;
    }
    // Loaded before accept(), so the new user is in place when the dialog's caller goes on.
    DMod->person.Load(card);
    accept();
}

}  // namespace records
