#pragma once
// The maker's message service: one SOAP 1.2 operation, SystemMsg, answering a system
// message (ESystemMsg) that the main window shows in its notice.

#include <QDateTime>
#include <QString>
#include <optional>

struct ESystemMsg {
    QString Content;
    QDateTime AddDate;
};

class ServerMsgSoap {
public:
    // endpoint: the service's address; ns: the services' namespace URI.
    ServerMsgSoap(QString endpoint, QString ns, int timeoutMs = 5000);

    // The message, or nothing when the call failed in any way.
    std::optional<ESystemMsg> SystemMsg() const;

    // Whether a web site answers at all (an HTTP error still counts as an answer).
    static bool Reachable(const QString& site, int timeoutMs = 5000);

    // The request body, and the message read back from a response body.
    QByteArray Envelope() const;
    static std::optional<ESystemMsg> ParseResponse(const QByteArray& body);

private:
    QString endpoint_;
    QString ns_;
    int timeoutMs_;
};
