#pragma once
// The plain HTTP steps the clients share: waiting for a reply within a time-out, and
// whether a site answers at all.

#include <QString>

class QNetworkReply;

namespace net {

// Waits for the reply; aborts it after the time-out. True when it ended on its own.
bool waitForReply(QNetworkReply* reply, int timeoutMs);

// Whether a web site answers at all (an HTTP error still counts as an answer).
bool reachable(const QString& site, int timeoutMs = 5000);

// Only web addresses are fetched: http and https, with a host.
bool isWebAddress(const QString& address);

}  // namespace net
