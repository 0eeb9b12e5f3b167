/*
 * Shows a plain modal window once the database is connected, then reports on standard output that
 * the start-up came this far.
 */
#include "doctor/LoginStandIn.h"

#include "core/TDMod.h"

#include <QCoreApplication>
#include <QDialog>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdio>

void RunLoginStandIn(TDMod& dmod) {
    QDialog window;
    window.setWindowTitle(QStringLiteral("VOVozor ") + dmod.VersionText);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(new QLabel(QStringLiteral("数据库已连接。登录窗口即将加入。"), &window));
    window.resize(360, 120);
    // A start check closes the window as soon as it is up.
    if (QCoreApplication::arguments().contains(QStringLiteral("--check-start")))
        QTimer::singleShot(0, &window, &QDialog::accept);
    // Blocks until the window closes; the zero timer set above fires only inside this event loop.
    window.exec();
    std::printf("login stand-in reached (ConKind %d, version %s)\n", dmod.ConKind, qPrintable(dmod.VersionText));
    // Output to a pipe is buffered, so it is flushed for a reader waiting on the line.
    std::fflush(stdout);
}
