/*
 * Builds a SOAP request, posts it and picks the result element out of the answer. Call() has
 * Envelope() write the request, collects the body under the size cap while waitForReply() runs the
 * event loop, then hands the body to ReadResponse(). The Child functions do the searching and
 * match by local name, so the prefixes a server chooses do not matter. Call() decides between its
 * error texts in a fixed order: size cap, time-out, fault, then HTTP status or network error.
 */
#include "platform/net/SoapClient.h"

#include "platform/net/Http.h"

#include <QDomDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrl>
#include <QXmlStreamWriter>

namespace net {

namespace {

// Used only for writing. Reading ignores namespaces, so an envelope of another SOAP version is
// accepted too.
const QString kSoap12 = QStringLiteral("http://www.w3.org/2003/05/soap-envelope");

// The reason of a fault element: SOAP 1.2 Reason/Text, or SOAP 1.1 faultstring.
QString faultText(const QDomElement& fault) {
    // Child() gives a null element when there is no Reason, and ChildText() turns that into an
    // empty text, so each missing form falls through to the next. The last resort is a fixed
    // sentence, which keeps the error from being empty.
    QString text = SoapClient::ChildText(SoapClient::Child(fault, QStringLiteral("Reason")), QStringLiteral("Text"));
    if (text.isEmpty()) text = SoapClient::ChildText(fault, QStringLiteral("faultstring"));
    if (text.isEmpty()) text = fault.text().trimmed();
    return text.isEmpty() ? QStringLiteral("服务器返回了错误（SOAP Fault）") : text;
}

// localName() is empty for elements made without namespace processing; their tag name stands in.
QString nameOf(const QDomElement& e) { return e.localName().isEmpty() ? e.tagName() : e.localName(); }

}  // namespace

SoapClient::SoapClient(QString endpoint, QString ns, int timeoutMs, qint64 maxAnswerBytes)
    : endpoint_(std::move(endpoint)), ns_(std::move(ns)), timeoutMs_(timeoutMs), maxAnswerBytes_(maxAnswerBytes) {}

QByteArray SoapClient::Envelope(const QString& operation, const Parameters& parameters) const {
    QByteArray body;
    QXmlStreamWriter xml(&body);
    xml.writeStartDocument();
    xml.writeNamespace(kSoap12, QStringLiteral("soap12"));
    xml.writeStartElement(kSoap12, QStringLiteral("Envelope"));
    xml.writeStartElement(kSoap12, QStringLiteral("Body"));
    // An empty element closes itself, so the matching writeEndElement() below is left out when
    // there are no parameters; calling it anyway would close Body too early.
    if (parameters.isEmpty()) xml.writeEmptyElement(operation);
    else xml.writeStartElement(operation);
    // Must follow the operation's start directly, while its tag is still open, so that the
    // declaration lands on that element. The parameters inherit it, and the envelope keeps its own
    // soap12 prefix.
    if (!ns_.isEmpty()) xml.writeDefaultNamespace(ns_);
    for (const auto& [name, value] : parameters) xml.writeTextElement(name, value);
    if (!parameters.isEmpty()) xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    return body;
}

QDomElement SoapClient::Child(const QDomElement& parent, const QString& localName) {
    for (QDomElement e = parent.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        if (nameOf(e) == localName) return e;
    }
    return {};
}

QList<QDomElement> SoapClient::Children(const QDomElement& parent, const QString& localName) {
    QList<QDomElement> out;
    for (QDomElement e = parent.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        if (nameOf(e) == localName) out << e;
    return out;
}

QString SoapClient::ChildText(const QDomElement& parent, const QString& localName) {
    return parent.isNull() ? QString() : Child(parent, localName).text();
}

bool SoapClient::ReadResponse(const QByteArray& body, const QString& operation, QDomElement& result, QString& error,
                              bool* fault) {
    result = QDomElement();
    if (fault) *fault = false;
    QDomDocument doc;
    const bool parsed = doc.setContent(body, true);
    const QDomElement envelope = doc.documentElement();
    const QDomElement soapBody = Child(envelope, QStringLiteral("Body"));
    if (!parsed || nameOf(envelope) != QLatin1String("Envelope") || soapBody.isNull()) {
        error = QStringLiteral("服务器的应答不是SOAP消息");
        return false;
    }
    // Looked for before the result, so that a fault is reported with its reason and not as a
    // missing result.
    const QDomElement faultElement = Child(soapBody, QStringLiteral("Fault"));
    if (!faultElement.isNull()) {
        if (fault) *fault = true;
        error = faultText(faultElement);
        return false;
    }
    // For the operation "Add" this is Body / AddResponse / AddResult. A missing step yields a null
    // element, whose child is null again, so one test covers both. An empty AddResult is not null
    // and counts as success.
    result = Child(Child(soapBody, operation + QStringLiteral("Response")), operation + QStringLiteral("Result"));
    if (result.isNull()) {
        error = QStringLiteral("服务器的应答中没有%1Result").arg(operation);
        return false;
    }
    return true;
}

bool SoapClient::Call(const QString& operation, const Parameters& parameters, QDomElement& result) {
    result = QDomElement();
    error_.clear();
    answered_ = false;
    if (!isWebAddress(endpoint_)) {
        error_ = QStringLiteral("服务地址无效：") + endpoint_;
        return false;
    }
    QNetworkAccessManager network;
    QNetworkRequest request{QUrl(endpoint_)};
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QStringLiteral("application/soap+xml; charset=utf-8; action=\"%1\"").arg(Action(operation)));
    QNetworkReply* reply = network.post(request, Envelope(operation, parameters));
    // The answer is taken as it comes, so that one past the cap stops there (a length the
    // server announces past it, before its bytes come) and never fills the memory.
    QByteArray body;
    bool tooLong = false;
    // Sets tooLong before aborting, because abort() ends the wait and the code after it needs to
    // know why. A missing length header reads as 0 and passes.
    const auto over = [&](qint64 bytes) {
        if (maxAnswerBytes_ <= 0 || bytes <= maxAnswerBytes_) return false;
        tooLong = true;
        reply->abort();
        return true;
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply,
                     [&] { over(reply->header(QNetworkRequest::ContentLengthHeader).toLongLong()); });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [&] {
        if (!tooLong && !over(body.size() + reply->bytesAvailable())) body += reply->readAll();
    });
    const bool inTime = waitForReply(reply, timeoutMs_);
    const QNetworkReply::NetworkError failure = reply->error();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QString reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
    const QString networkError = reply->errorString();
    // Takes what is left unread once the wait is over. An aborted reply is closed, so it is not
    // read again.
    if (!tooLong && reply->isOpen() && !over(body.size() + reply->bytesAvailable())) body += reply->readAll();
    // The handlers capture local variables by reference and must not run any more.
    reply->disconnect();
    delete reply;
    // The status is 0 when no HTTP answer came, for example with an unknown host.
    answered_ = status != 0;
    // Tested first: an abort at the cap also leaves a network error, while inTime stays true, so
    // the later branches would report it as a plain failure.
    if (tooLong) {
        error_ = QStringLiteral("服务器的应答超过%1MB，已停止接收：").arg((maxAnswerBytes_ + (1 << 20) - 1) >> 20) + endpoint_;
        return false;
    }
    if (!inTime) {
        error_ = QStringLiteral("连接服务器超时：") + endpoint_;
        return false;
    }
    if (failure == QNetworkReply::NoError) return ReadResponse(body, operation, result, error_);
    // A fault travels with an HTTP error status; its reason says more than the status.
    bool fault = false;
    if (!ReadResponse(body, operation, result, error_, &fault) && fault) return false;
    // A body that parsed as a good response under an error status still fails the call, so its
    // result is dropped. The text ReadResponse() may have left is replaced as well: status 404
    // with the reason "Not Found" gives "HTTP 404 Not Found".
    result = QDomElement();
    error_ = status ? QStringLiteral("HTTP %1 %2").arg(status).arg(reason).trimmed() : networkError;
    return false;
}

}  // namespace net
