#pragma once
// The online mark of a user for the quality-control messages: one Emr_Online row per
// logged-in user with this computer's address and the login time. The message receiver
// works on the same rows.

#include <QString>

class EmrOnline {
public:
    // Online: the card's first row is written (or added); offline: it is removed.
    static bool SetOnline(const QString& card, bool online);
    // This computer's address as text: its first IPv4 address that is not a loopback.
    static QString LocalAddress();
};
