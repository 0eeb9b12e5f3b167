/*
 * Builds a small dialog with a note, a status line for the logged-in user and a close button, and
 * registers itself with TUISet as the main window.
 */
#include "doctor/MainWindowStandIn.h"

#include "core/TDMod.h"
#include "core/TUISet.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

MainWindowStandIn::MainWindowStandIn(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("MainWindowStandIn"));
    setWindowTitle(QStringLiteral("PavrelEMR V4.3.1") + (DMod ? DMod->VersionText : QString()));
    resize(1024, 737);
    auto* layout = new QVBoxLayout(this);
    auto* note = new QLabel(QStringLiteral("主窗口即将加入。"), this);
    note->setAlignment(Qt::AlignCenter);
    layout->addWidget(note, 1);
    RzStatusPane1 = new QLabel(this);
    RzStatusPane1->setObjectName(QStringLiteral("RzStatusPane1"));
    // Without the data module the status line stays empty and the window still opens.
    if (DMod)
        RzStatusPane1->setText(QStringLiteral("工作人员:") + DMod->person.XM + QStringLiteral("  工作科室:") +
                               DMod->person.ksmc);
    layout->addWidget(RzStatusPane1);
    auto* close = new QPushButton(QStringLiteral("关闭"), this);
    close->setObjectName(QStringLiteral("btn_Close"));
    layout->addWidget(close, 0, Qt::AlignRight);
    // Closing through accept ends a modal exec with the accepted result.
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    // Comes last because it hands over the status label, which must have been created by then.
    TUISet::Instance()->SetMainUI(this, RzStatusPane1);
}
