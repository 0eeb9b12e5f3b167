#pragma once
// The barcode request by which another program of this user makes a patient current in a
// running workstation (emr, caredesk, archivedesk): the barcode's bytes in the system code
// page, delivered to the main window over the user's private inter-program socket.

#include <QByteArray>
#include <QString>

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

    // Sends a barcode to the running workstation program and waits until it was handled;
    // false when none is running or it did not answer in time.
    static bool Send(const QString& barcode, const QString& program = QStringLiteral("emr"), int timeoutMs = 5000);
};
