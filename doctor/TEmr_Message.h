#pragma once
// The quality-control message receiver of this program run: the online mark of the user
// logged in here, the UDP receiver on this computer's message port, and the pop-up that
// shows the messages addressed to the user about the user's own patients.
//
// Datagram: "EMR|01|" number "|" work card "#@#" field "#@#" field, in UTF-8 or GBK.
// Only datagrams from the message server of "[Web] MessageServer" are taken, and only while
// a user is logged in here: a user's messages go with the logout.

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class Tfm_Message_show;

namespace net {
class UdpReceiver;
}

class TEmr_Message : public QObject {
    Q_OBJECT
public:
    // Makes the pop-up and starts the receiver on this computer's port; a port that cannot
    // be bound leaves the program without messages (StartNotice tells it once).
    TEmr_Message();
    ~TEmr_Message() override;

    // The card's online row: written (or added) with this computer's address, or removed.
    // Going offline also drops the messages received for the card and hides the pop-up.
    bool SetOnline(const QString& card, bool online);
    // Why the program gets no messages, the first time it is asked; empty after that.
    QString TakeStartNotice();
    // Whether a datagram from this address is taken: the configured message server's only.
    bool FromMessageServer(const QHostAddress& sender) const;
    // The port of this address in Emr_Computer; 8100 without a row, for null or 0.
    static int GetMessagePort(const QString& address);

    // One datagram's bytes, as the receiver hands them over, with its sender.
    void UDPRead(const QByteArray& bytes, const QHostAddress& sender);
    // Accepts a datagram for the logged-in user and gives its message number.
    bool ParseDatagram(const QString& text, QString& number) const;
    void ShowMessageById(const QString& number);
    void PrevClick();
    void NextClick();
    void PopupClose();

    Tfm_Message_show* Popup() const { return popup_; }
    net::UdpReceiver* Receiver() const { return receiver_; }
    const QStringList& Messages() const { return messages_; }
    int Index() const { return index_; }

    // Frees the process-wide receiver (tests only: a run keeps it to the end).
    static void ResetForTesting();

private:
    enum class Lookup { Unknown, Shown, OthersPatient };
    // The pop-up text of a message and whether the user may see it.
    static Lookup Find(const QString& number, QString* text);
    void updateButtons();

    Tfm_Message_show* popup_;
    net::UdpReceiver* receiver_;
    QList<QHostAddress> server_;
    QString loggedIn_;
    QString startNotice_;
    QStringList messages_;
    int index_ = 0;
};

// The process-wide receiver, made on the first call.
TEmr_Message* EmrMessageInstance();
