#include "doctor/ServerMsgSoap.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

const QString kSoap12 = QStringLiteral("http://www.w3.org/2003/05/soap-envelope");

// Waits for the reply, aborting it after the timeout.
void wait(QNetworkReply* reply, int timeoutMs) {
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, reply, &QNetworkReply::abort);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    timer.start(timeoutMs);
    if (!reply->isFinished()) loop.exec();
}

}  // namespace

ServerMsgSoap::ServerMsgSoap(QString endpoint, QString ns, int timeoutMs)
    : endpoint_(std::move(endpoint)), ns_(std::move(ns)), timeoutMs_(timeoutMs) {}

QByteArray ServerMsgSoap::Envelope() const {
    QByteArray body;
    QXmlStreamWriter xml(&body);
    xml.writeStartDocument();
    xml.writeNamespace(kSoap12, QStringLiteral("soap12"));
    xml.writeStartElement(kSoap12, QStringLiteral("Envelope"));
    xml.writeStartElement(kSoap12, QStringLiteral("Body"));
    xml.writeEmptyElement(QStringLiteral("SystemMsg"));
    xml.writeDefaultNamespace(ns_);
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    return body;
}

std::optional<ESystemMsg> ServerMsgSoap::ParseResponse(const QByteArray& body) {
    QXmlStreamReader xml(body);
    bool inResult = false, found = false;
    ESystemMsg message;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const QStringView name = xml.name();
            if (name == QLatin1String("Fault")) return std::nullopt;
            if (name == QLatin1String("SystemMsgResult")) {
                inResult = found = true;
            } else if (inResult && name == QLatin1String("Content")) {
                message.Content = xml.readElementText();
            } else if (inResult && name == QLatin1String("AddDate")) {
                message.AddDate = QDateTime::fromString(xml.readElementText(), Qt::ISODate);
            }
        } else if (xml.isEndElement() && xml.name() == QLatin1String("SystemMsgResult")) {
            inResult = false;
        }
    }
    if (xml.hasError() || !found) return std::nullopt;
    return message;
}

std::optional<ESystemMsg> ServerMsgSoap::SystemMsg() const {
    const QUrl url(endpoint_);
    if (endpoint_.isEmpty() || !url.isValid()) return std::nullopt;
    QNetworkAccessManager network;
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QStringLiteral("application/soap+xml; charset=utf-8; action=\"%1SystemMsg\"").arg(ns_));
    QNetworkReply* reply = network.post(request, Envelope());
    wait(reply, timeoutMs_);
    const bool ok = reply->error() == QNetworkReply::NoError;
    const QByteArray body = reply->readAll();
    delete reply;
    return ok ? ParseResponse(body) : std::nullopt;
}

bool ServerMsgSoap::Reachable(const QString& site, int timeoutMs) {
    const QUrl url(site);
    if (site.isEmpty() || !url.isValid()) return false;
    QNetworkAccessManager network;
    QNetworkReply* reply = network.head(QNetworkRequest(url));
    wait(reply, timeoutMs);
    const int error = reply->error();
    const bool finished = reply->isFinished();
    delete reply;
    // Errors below 100 are the network's (refused, unknown host, time-out, …).
    return finished && (error == QNetworkReply::NoError || error >= 100);
}
