#pragma once
// A SOAP 1.2 client for document/literal services: the request element is the operation
// in the service's namespace with one child element per string parameter, the action is
// the namespace followed by the operation, and the answer is the "<operation>Result"
// element of the response. Calls are synchronous: they wait in a local event loop up to
// the time-out, and read an answer only up to its size cap. Every failure (network, HTTP
// status, SOAP fault, a response that is no SOAP, an answer too long) comes back with its
// text; nothing here shows a box.

#include <QByteArray>
#include <QDomElement>
#include <QList>
#include <QPair>
#include <QString>

namespace net {

class SoapClient {
public:
    using Parameters = QList<QPair<QString, QString>>;

    // The largest answer read: a longer one is stopped where it passes the cap.
    static constexpr qint64 kMaxAnswerBytes = 16 << 20;

    SoapClient(QString endpoint, QString ns, int timeoutMs = 30000, qint64 maxAnswerBytes = kMaxAnswerBytes);

    const QString& Endpoint() const { return endpoint_; }
    const QString& Namespace() const { return ns_; }
    QString Action(const QString& operation) const { return ns_ + operation; }

    QByteArray Envelope(const QString& operation, const Parameters& parameters = {}) const;

    // Posts the call; true with the result element, false with Error().
    bool Call(const QString& operation, const Parameters& parameters, QDomElement& result);
    QString Error() const { return error_; }
    // Whether the last call got an HTTP answer at all (a fault or an error status counts).
    bool Answered() const { return answered_; }

    // The "<operation>Result" element of a response body; false with the fault's reason
    // or what is wrong with the body (fault tells which).
    static bool ReadResponse(const QByteArray& body, const QString& operation, QDomElement& result, QString& error,
                             bool* fault = nullptr);

    // The first child element of that local name (any namespace); null when none.
    static QDomElement Child(const QDomElement& parent, const QString& localName);
    static QString ChildText(const QDomElement& parent, const QString& localName);
    // Every child element of that local name, in order (the entries of an array result).
    static QList<QDomElement> Children(const QDomElement& parent, const QString& localName);

private:
    QString endpoint_;
    QString ns_;
    int timeoutMs_;
    qint64 maxAnswerBytes_;
    QString error_;
    bool answered_ = false;
};

}  // namespace net
