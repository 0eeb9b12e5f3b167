// A marked program that waits, as a workstation at its login does, until the updater asks
// it to end (at most a minute). Each start appends its version mark to "starts.log" in its
// folder, so the updater's tests can see it started again.

#include "platform/os/CloseRequest.h"
#include "platform/os/VersionMark.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QString self = QCoreApplication::applicationFilePath();
    os::CloseRequestServer closeRequests;
    QObject::connect(&closeRequests, &os::CloseRequestServer::CloseRequested, &app, &QCoreApplication::quit);
    const bool listening = closeRequests.Listen();
    QFile log(QFileInfo(self).absolutePath() + QStringLiteral("/starts.log"));
    if (log.open(QIODevice::Append)) {
        log.write((os::readVersionMark(self) + (listening ? QStringLiteral(" listening\n") : QStringLiteral(" deaf\n")))
                      .toUtf8());
        log.close();
    }
    QTimer::singleShot(60000, &app, &QCoreApplication::quit);
    return app.exec();
}
