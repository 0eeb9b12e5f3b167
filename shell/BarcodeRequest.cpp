/*
 * Carries a barcode from one program to a workstation of the same user. Send() encodes it and
 * delivers it to the socket ServerName() gives; there the server made by StartServer() decodes it,
 * looks for its stay and queues the raw bytes for the window. Both sides must arrive at the same
 * name, so a replacement in the environment has to be set for both.
 */
#include "shell/BarcodeRequest.h"

#include "core/TDMod.h"
#include "platform/os/CopyDataServer.h"
#include "platform/db/DbQuery.h"
#include "shell/BarcodeQueue.h"
#include "shell/StaySelection.h"
#include "shell/WorkstationStatusBar.h"

#include <QStringDecoder>
#include <QtGlobal>

#include <unistd.h>

QString BarcodeRequest::ServerName(const QString& program) {
    const QString forced = qEnvironmentVariable("EMR_BARCODE_SOCKET");
    if (!forced.isEmpty()) return forced;
    return QStringLiteral("%1-barcode-%2").arg(program).arg(getuid());
}

QString BarcodeRequest::Text(const char* lpData, qsizetype cbData) {
    if (!lpData || cbData <= 0) return QString();
    // The bytes 1, 2, 3, 0, x, y with cbData 6 give "123"; without a zero byte the length stops at
    // cbData.
    const QByteArray bytes(lpData, qstrnlen(lpData, size_t(cbData)));
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(bytes);
    return utf8.hasError() ? TDMod::AnsiToWide(bytes) : text;
}

QByteArray BarcodeRequest::Bytes(const QString& barcode) { return barcode.toLocal8Bit(); }

os::CopyDataServer* BarcodeRequest::StartServer(QWidget* window, const QString& program,
                                                const std::function<void(const QByteArray&)>& received,
                                                QStatusBar* bar) {
    auto* server = new os::CopyDataServer(window);
    auto* queue = new BarcodeQueue(server, window, received);
    // Taken at once, acted on when the window may: the sender does not wait for the user.
    QObject::connect(server, &os::CopyDataServer::Received, queue, [server, queue](quint64, const QByteArray& data) {
        // The sender learns at once of a code no stay has.
        db::Query row;
        const bool known = StaySelection::FindByBarcode(Text(data), row);
        // A code without a stay is queued all the same; the refusal only informs the sender. A
        // full queue is reported first, as Busy, even if the code is unknown too.
        if (!queue->Take(data)) server->RefuseCurrent(Busy);
        else if (!known) server->RefuseCurrent(UnknownCode);
    });
    // The server is returned even when it cannot listen. Without a WorkstationStatusBar the
    // message is left out.
    if (!server->Listen(ServerName(program)))
        if (auto* status = qobject_cast<WorkstationStatusBar*>(bar))
            status->Say(QStringLiteral("条码选病人未启用（%1）").arg(server->LastError()));
    return server;
}

bool BarcodeRequest::Send(const QString& barcode, const QString& program, int timeoutMs, bool* refused,
                          Refusal* why) {
    int reason = 0;
    const bool taken = os::SendCopyData(ServerName(program), 0, Bytes(barcode), timeoutMs, refused, &reason);
    // A reason other than UnknownCode or 0 reads as Busy. NoRefusal alone does not mean success;
    // the return value tells that.
    if (why) *why = reason == UnknownCode ? UnknownCode : reason ? Busy : NoRefusal;
    return taken;
}
