/*
 * Asks the message service for its system message and turns the answer into an ESystemMsg.
 * SystemMsg makes the call, ParseResponse reads a body already at hand, and both end in
 * readMessage, so the fields are read in one way.
 */
#include "doctor/ServerMsgSoap.h"

#include "platform/net/Http.h"
#include "platform/net/SoapClient.h"

namespace {

const QString kOperation = QStringLiteral("SystemMsg");

std::optional<ESystemMsg> readMessage(const QDomElement& result) {
    ESystemMsg message;
    message.Content = net::SoapClient::ChildText(result, QStringLiteral("Content"));
    // Text that is no ISO date gives an invalid QDateTime, yet the message is still returned, so
    // test isValid before using the date.
    message.AddDate = QDateTime::fromString(net::SoapClient::ChildText(result, QStringLiteral("AddDate")), Qt::ISODate);
    return message;
}

}  // namespace

ServerMsgSoap::ServerMsgSoap(QString endpoint, QString ns, int timeoutMs)
    : endpoint_(std::move(endpoint)), ns_(std::move(ns)), timeoutMs_(timeoutMs) {}

QByteArray ServerMsgSoap::Envelope() const { return net::SoapClient(endpoint_, ns_).Envelope(kOperation); }

std::optional<ESystemMsg> ServerMsgSoap::ParseResponse(const QByteArray& body) {
    QDomElement result;
    QString error;
    if (!net::SoapClient::ReadResponse(body, kOperation, result, error)) return std::nullopt;
    return readMessage(result);
}

std::optional<ESystemMsg> ServerMsgSoap::SystemMsg() const {
    net::SoapClient client(endpoint_, ns_, timeoutMs_);
    QDomElement result;
    if (!client.Call(kOperation, {}, result)) return std::nullopt;
    return readMessage(result);
}

bool ServerMsgSoap::Reachable(const QString& site, int timeoutMs) { return net::reachable(site, timeoutMs); }
