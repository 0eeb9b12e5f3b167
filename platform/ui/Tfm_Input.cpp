/*
 * Builds a modal prompt and decides whether OK may close it. One constructor delegates to the
 * other, which creates the widgets and puts in the starting values. OK runs its checks in order
 * and accepts only when they pass; a failed check shows a message and leaves the dialog open with
 * the text as typed. Questions to the database go through one set of lookups shared by every
 * dialog: the hospital name is asked during construction, the caption test at the click on OK.
 */
#include "platform/ui/Tfm_Input.h"

#include "platform/ui/MessageBox.h"

#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Created on first use, so SetLookups works at any point of start-up. Members left unset are empty
// functions, which callers test before calling.
Tfm_Input::Lookups& lookups() {
    static Tfm_Input::Lookups l;
    return l;
}

}  // namespace

void Tfm_Input::SetLookups(Lookups l) { lookups() = std::move(l); }

Tfm_Input::Options Tfm_Input::Options::Doctor() { return {}; }

Tfm_Input::Options Tfm_Input::Options::Older() {
    Options o;
    o.emptyTestAlways = true;
    o.emptyMessage = QStringLiteral("名称不能为空！");
    o.cancelCaption = QStringLiteral("退出");
    return o;
}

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
    // Runs before the caller gets the dialog, so text the caller presets afterwards replaces the
    // name.
    if (caption == QStringLiteral("医院名称") && lookups().hospitalName) Edit1->setText(lookups().hospitalName());
    DateTimePicker->setDateTime(QDateTime::currentDateTime());
}

// Hiding Edit1 is also what suiButton1Click recognises date mode by.
void Tfm_Input::ShowDateTimePicker() {
    Edit1->hide();
    DateTimePicker->show();
}

void Tfm_Input::suiButton1Click() {
    const QString name = Edit1->text().trimmed();
    // Hidden-ness, not visibility: the test must also hold before the dialog is shown.
    const bool textMode = !Edit1->isHidden();
    // Blanks count as empty: "  " trims to "". With the box hidden, that passes under Doctor() but
    // is refused under Older().
    if ((textMode || options_.emptyTestAlways) && name.isEmpty()) {
        ui::MessageBox::error(QStringLiteral("错误："), options_.emptyMessage);
        return;
    }
    if (Mode == 0 && lookups().elementCaptionTaken && lookups().elementCaptionTaken(name)) {
        ui::MessageBox::error(QStringLiteral("错误："), QStringLiteral("已存在") + name + QStringLiteral("!"));
        return;
    }
    accept();
}

void Tfm_Input::suiButton2Click() { reject(); }
