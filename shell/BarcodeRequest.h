#pragma once
// The barcode request by which another program of this user makes a patient current in a
// running workstation (emr, caredesk, archivedesk): the barcode's bytes in the system code
// page, delivered to the main window over the user's private inter-program socket.

#include <QByteArray>
#include <QString>
#include <functional>

class QStatusBar;
class QWidget;

namespace os {
class CopyDataServer;
}

class BarcodeRequest {
public:
    // The socket name of this user's workstation program, "<program>-barcode-<uid>".
    // EMR_BARCODE_SOCKET replaces it (tests run several workstations side by side).
    static QString ServerName(const QString& program = QStringLiteral("emr"));

    // The barcode of a request: the first cbData bytes, ending early at a zero byte, as
    // text of the system code page (UTF-8 when the bytes are valid UTF-8, else GBK). Not
    // trimmed.
    static QString Text(const char* lpData, qsizetype cbData);
    static QString Text(const QByteArray& data) { return Text(data.constData(), data.size()); }

    // The bytes sent for a barcode (the system code page).
    static QByteArray Bytes(const QString& barcode);

    // The program's barcode server, owned by the window, handing each request to received
    // as soon as the window may act on it (a request that comes while a box is open waits
    // for it to close; see BarcodeQueue); when it cannot listen (no private folder, a live
    // copy holds the name) the status bar says that barcode selection is off.
    static os::CopyDataServer* StartServer(QWidget* window, const QString& program,
                                           const std::function<void(const QByteArray&)>& received, QStatusBar* bar);

    // Why a workstation did not take a barcode.
    enum Refusal { NoRefusal = 0, Busy = 1, UnknownCode = 2 };

    // Sends a barcode to the running workstation program and waits until it was taken;
    // false when none is running, it did not answer in time, or it refused the request
    // (*refused is set then, and *why says whether too many were waiting or no stay has
    // the code; the window still says the latter to its user its own way).
    static bool Send(const QString& barcode, const QString& program = QStringLiteral("emr"), int timeoutMs = 5000,
                     bool* refused = nullptr, Refusal* why = nullptr);
};
