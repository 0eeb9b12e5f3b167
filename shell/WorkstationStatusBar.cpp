/*
 * Lays out the panes once in the constructor and then fills them from three sides. A timer owned
 * by the bar rewrites the clock, DressMainWindow sets the user's text, and Say adds notices. The
 * bar works without a data module, but the user pane then stays empty.
 */
#include "shell/WorkstationStatusBar.h"

#include "core/TDMod.h"
#include "core/TUISet.h"
#include "core/ProductInfo.h"

#include <QDateTime>
#include <QLabel>
#include <QTimer>

WorkstationStatusBar::WorkstationStatusBar(QWidget* parent) : QStatusBar(parent) {
    setSizeGripEnabled(false);
    // The object name equals the member name, so a pane can be found by name as well; the bar owns
    // the label.
    const auto pane = [this](const char* name) {
        auto* label = new QLabel(this);
        label->setObjectName(QLatin1String(name));
        return label;
    };
    RzStatusPane1 = pane("RzStatusPane1");
    RzStatusPane2 = pane("RzStatusPane2");
    RzStatusPane2->setText(QStringLiteral("系统时间:"));
    RzClockStatus1 = pane("RzClockStatus1");
    RzStatusPane3 = pane("RzStatusPane3");
    addWidget(RzStatusPane1, 2);
    addWidget(RzStatusPane2);
    addWidget(RzClockStatus1, 1);
    addWidget(RzStatusPane3, 1);
    RzNoticePane = pane("RzNoticePane");
    // A permanent widget sits at the right end and isn't covered by temporary status messages.
    addPermanentWidget(RzNoticePane);
    clock_ = new QTimer(this);
    clock_->setInterval(1000);
    connect(clock_, &QTimer::timeout, this, &WorkstationStatusBar::tick);
    // Fills the clock at once; the timer's first timeout comes a second later.
    tick();
    clock_->start();
}

QString WorkstationStatusBar::UserText(const QString& name, const QString& department) {
    return QStringLiteral("工作人员:") + name + QStringLiteral("  工作科室:") + department;
}

void WorkstationStatusBar::DressMainWindow(QWidget* window) {
    TUISet::Instance()->SetMainUI(window, RzStatusPane3);
    // Every program names the suite's product and version first, then its own station.
    window->setWindowTitle(ProductInfo::WindowTitle(window->windowTitle()));
    if (DMod) RzStatusPane1->setText(UserText(DMod->person.XM, DMod->person.ksmc));
}

void WorkstationStatusBar::Say(const QString& text) {
    const QString shown = RzNoticePane->text();
    // Compares with whole lines, so a repeated notice is dropped while one that is merely part of
    // a longer line is still added.
    if (text.isEmpty() || shown.split(QLatin1Char('\n')).contains(text)) return;
    // One line each: side by side, two notices were wider than the bar and cut.
    RzNoticePane->setText(shown.isEmpty() ? text : shown + QLatin1Char('\n') + text);
}

void WorkstationStatusBar::tick() {
    RzClockStatus1->setText(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
}
