/*
 * Asks for one line of text or, after ShowDateTimePicker, for a date and time. Both editors are
 * built at once and only one is shown; which of them is hidden decides how the confirm button
 * tests the input. In mode 0 the entered name must also be new among the captions in
 * EMR_BASICELEMENTTREE, otherwise the dialog stays open with a message.
 */
#include "design/Tfm_Input.h"

#include "core/CEmrError.h"
#include "core/TDMod.h"

#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

Tfm_Input::Options Tfm_Input::Options::Doctor() { return {}; }

Tfm_Input::Options Tfm_Input::Options::Older() {
    Options o;
    o.emptyTestAlways = true;
    o.emptyMessage = QStringLiteral("名称不能为空！");
    o.cancelCaption = QStringLiteral("退出");
    return o;
}

// Takes mode and caption in the other order and forwards, so the set-up is kept in one
// constructor.
Tfm_Input::Tfm_Input(QWidget* owner, int mode, const QString& caption, const Options& options)
    : Tfm_Input(owner, caption, mode, options) {}

Tfm_Input::Tfm_Input(QWidget* owner, const QString& caption, int mode, const Options& options)
    : QDialog(owner), Mode(mode), options_(options) {
    setWindowTitle(QStringLiteral("输入框"));
    Label1 = new QLabel(this);
    Edit1 = new QLineEdit(this);
    DateTimePicker = new QDateTimeEdit(this);
    DateTimePicker->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm"));
    DateTimePicker->setCalendarPopup(true);
    DateTimePicker->hide();
    suiButton1 = new QPushButton(QStringLiteral("确  定"), this);
    suiButton2 = new QPushButton(options_.cancelCaption, this);
    suiButton1->setDefault(true);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    // The picker takes the text box's place in date mode.
    layout->addWidget(Edit1);
    layout->addWidget(DateTimePicker);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(suiButton1);
    buttons->addWidget(suiButton2);
    layout->addLayout(buttons);
    setMinimumWidth(320);

    connect(suiButton1, &QPushButton::clicked, this, &Tfm_Input::suiButton1Click);
    connect(suiButton2, &QPushButton::clicked, this, &Tfm_Input::suiButton2Click);

    setWindowTitle(caption);
    Label1->setText(QStringLiteral("请输入:") + caption);
    // Only this exact caption gets a starting text; with others the box starts empty.
    if (caption == QStringLiteral("医院名称") && DMod) Edit1->setText(DMod->GetHospitalName());
    // Confirming the picker unchanged therefore gives the time at which the dialog was built.
    DateTimePicker->setDateTime(QDateTime::currentDateTime());
}

void Tfm_Input::ShowDateTimePicker() {
    Edit1->hide();
    DateTimePicker->show();
}

void Tfm_Input::suiButton1Click() {
    // The trimmed copy serves the tests only; Edit1 keeps the text as typed, surrounding blanks
    // included.
    const QString name = Edit1->text().trimmed();
    // Hidden-ness, not visibility: the test must also hold before the dialog is shown.
    const bool textMode = !Edit1->isHidden();
    if ((textMode || options_.emptyTestAlways) && name.isEmpty()) {
        CEmrError().ShowError(QStringLiteral("错误："), options_.emptyMessage);
        return;
    }
    if (Mode == 0 && NameExists(name)) {
        CEmrError().ShowError(QStringLiteral("错误："), QStringLiteral("已存在") + name + QStringLiteral("!"));
        return;
    }
    accept();
}

void Tfm_Input::suiButton2Click() { reject(); }

bool Tfm_Input::NameExists(const QString& name) {
    // Without a database nothing can be compared, so the name counts as new.
    if (!DMod || !DMod->db) return false;
    db::Query q;
    return DMod->db->Query(q, QStringLiteral("select caption from EMR_BASICELEMENTTREE where caption = ?"), true,
                           {name}) > 0;
}
