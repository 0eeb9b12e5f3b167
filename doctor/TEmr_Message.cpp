/*
 * Receives quality-control datagrams, keeps the numbers of those meant for the logged-in user and
 * shows them one at a time in a pop-up. In UDPRead a datagram passes the sender check, the parsing
 * with its addressee check and the patient look-up before its number joins messages_. Only numbers
 * are kept; the text is read from the database at each showing. SetOnline has to name a user
 * first, since ParseDatagram refuses everything without one.
 */
#include "doctor/TEmr_Message.h"

#include "core/TDMod.h"
#include "core/TDataBase.h"
#include "doctor/EmrOnline.h"
#include "doctor/Tfm_Message_show.h"
#include "platform/db/DbQuery.h"
#include "platform/net/UdpReceiver.h"
#include "shell/BarcodeRequest.h"
#include "shell/WebSettings.h"

#include <QHostInfo>

#include <QPlainTextEdit>
#include <QPushButton>
#include <utility>

namespace {

constexpr int kDefaultPort = 8100;
const QString kPrefix = QStringLiteral("EMR|01|");
const QString kSeparator = QStringLiteral("#@#");

TEmr_Message* instance = nullptr;

}  // namespace

TEmr_Message* EmrMessageInstance() {
    // Never freed: it lives to the end of the run, past the last window.
    if (!instance) instance = new TEmr_Message;
    return instance;
}

void TEmr_Message::ResetForTesting() {
    delete instance;
    instance = nullptr;
}

// Listen comes last, once the signal is connected and server_ is filled, so the first datagram
// meets a complete object. The receiver is a child freed by QObject; the pop-up has no owner and
// is deleted in the destructor.
TEmr_Message::TEmr_Message() {
    popup_ = new Tfm_Message_show(nullptr);
    connect(popup_->suiButton1, &QPushButton::clicked, this, &TEmr_Message::PrevClick);
    connect(popup_->suiButton2, &QPushButton::clicked, this, &TEmr_Message::NextClick);
    connect(popup_, &Tfm_Message_show::Closed, this, &TEmr_Message::PopupClose);

    receiver_ = new net::UdpReceiver(this);
    connect(receiver_, &net::UdpReceiver::Received, this,
            [this](const QByteArray& bytes, const QHostAddress& sender) { UDPRead(bytes, sender); });
    // Anyone on the network can send a datagram: only the message server's count. A name
    // is looked up once, here.
    const QString server = WebSettings::MessageServer();
    // Without a configured server the list stays empty and FromMessageServer turns every sender
    // down. Text that is no IP address gives a null QHostAddress and goes to the blocking name
    // look-up.
    if (!server.isEmpty()) {
        const QHostAddress address(server);
        server_ = address.isNull() ? QHostInfo::fromName(server).addresses() : QList<QHostAddress>{address};
    }
    const int port = GetMessagePort(EmrOnline::LocalAddress());
    // A taken port (another copy of the program) leaves this run without messages.
    if (port > 0 && port <= 0xffff && !receiver_->Listen(quint16(port)))
        startNotice_ = QStringLiteral("消息端口%1已被占用，收不到质控消息").arg(port);
}

QString TEmr_Message::TakeStartNotice() { return std::exchange(startNotice_, QString()); }

bool TEmr_Message::FromMessageServer(const QHostAddress& sender) const {
    for (const QHostAddress& a : server_)
        if (a.isEqual(sender, QHostAddress::TolerantConversion)) return true;
    return false;
}

TEmr_Message::~TEmr_Message() { delete popup_; }

bool TEmr_Message::SetOnline(const QString& card, bool online) {
    if (online) {
        loggedIn_ = card;
    } else {
        // Nothing of this user's stays for the login screen or the next user.
        loggedIn_.clear();
        // hide() sends no close event, so PopupClose does not run and the list must be emptied
        // here.
        popup_->hide();
        messages_.clear();
        index_ = 0;
        popup_->mmo1->clear();
        updateButtons();
    }
    return EmrOnline::SetOnline(card, online);
}

int TEmr_Message::GetMessagePort(const QString& address) {
    if (!DMod || !DMod->db) return kDefaultPort;
    db::Query q;
    if (DMod->db->Query(q, QStringLiteral("select MESSAGEPORT from Emr_Computer where IP = ?"), true, {address}) <= 0)
        return kDefaultPort;
    const int port = q.field(0).toInt();
    return port != 0 ? port : kDefaultPort;
}

void TEmr_Message::UDPRead(const QByteArray& bytes, const QHostAddress& sender) {
    if (!FromMessageServer(sender)) return;
    QString number;
    if (!ParseDatagram(BarcodeRequest::Text(bytes), number)) return;
    // Another doctor's patient is none of this user's business, whoever sent it.
    if (Find(number, nullptr) == Lookup::OthersPatient) return;
    messages_ << number;
    ShowMessageById(number);
}

// For "EMR|01|57|1024#@#a#@#b" the number is 57 and the addressee 1024; the second separator must
// be present, but the fields are not read. The addressee must equal both the card given to
// SetOnline and the current GZKH. number may already be written when the result is false.
bool TEmr_Message::ParseDatagram(const QString& text, QString& number) const {
    if (!text.startsWith(kPrefix)) return false;
    QString rest = text.mid(kPrefix.size());
    const qsizetype bar = rest.indexOf(QLatin1Char('|'));
    number = bar < 0 ? QString() : rest.left(bar);
    if (bar >= 0) rest = rest.mid(bar + 1);
    const qsizetype first = rest.indexOf(kSeparator);
    if (first < 0) return false;
    const QString addressee = rest.left(first);
    if (!rest.mid(first + kSeparator.size()).contains(kSeparator)) return false;
    return DMod && !loggedIn_.isEmpty() && addressee == loggedIn_ && addressee == DMod->person.GZKH;
}

TEmr_Message::Lookup TEmr_Message::Find(const QString& number, QString* text) {
    if (!DMod || !DMod->db) return Lookup::Unknown;
    // The record is matched to its own stay; the record number is kept as text here.
    db::Query q;
    const int n = DMod->db->Query(
        q,
        QStringLiteral("select i.PeopleName, b.BLMC, m.zkrl, i.ZhuZhiYiShengUid from Emr_Message_ZK m"
                       " left join EMR_BGBLB b on m.blbh = cast(b.BH as varchar(20))"
                       " left join EMR_DOC_EMR_INFO i on i.ZhuYuanNo = b.ZYH and i.RuYuanCount = b.RuYuanCount"
                       " where m.bh = ?"),
        true, {number});
    // Unknown does not block: the callers refuse only OthersPatient, so a number without a row is
    // shown with empty brackets.
    if (n <= 0) {
        if (text) *text = QStringLiteral("[][]");
        return Lookup::Unknown;
    }
    // The left joins keep a message whose record or stay is missing, but its doctor is then null
    // and it counts as another's. An empty GZKH is refused because it would match that null.
    if (q.field(3).toString() != DMod->person.GZKH || DMod->person.GZKH.isEmpty()) return Lookup::OthersPatient;
    if (text)
        *text = q.field(0).toString() + QLatin1Char('[') + q.field(1).toString() + QStringLiteral("][") +
                q.field(2).toString() + QLatin1Char(']');
    return Lookup::Shown;
}

// Ownership is checked again at each showing, against the user of that moment. A number not in the
// list counts as position 0.
void TEmr_Message::ShowMessageById(const QString& number) {
    if (!number.isEmpty()) {
        QString text;
        if (Find(number, &text) != Lookup::OthersPatient) {
            popup_->mmo1->setPlainText(text);
            popup_->ShowBesideModal();
            index_ = int(messages_.indexOf(number));
            if (index_ < 0) index_ = 0;
        }
    }
    updateButtons();
}

// With three messages, position 0 enables only the next button, 1 both and 2 only the previous
// one.
void TEmr_Message::updateButtons() {
    const bool several = messages_.size() > 1;
    popup_->suiButton1->setEnabled(several);
    popup_->suiButton2->setEnabled(several);
    if (!several) return;
    if (index_ == 0)
        popup_->suiButton1->setEnabled(false);
    else if (index_ == messages_.size() - 1)
        popup_->suiButton2->setEnabled(false);
}

void TEmr_Message::PrevClick() {
    if (index_ <= 0) return;
    --index_;
    ShowMessageById(messages_.at(index_));
}

void TEmr_Message::NextClick() {
    if (index_ >= messages_.size() - 1) return;
    ++index_;
    ShowMessageById(messages_.at(index_));
}

void TEmr_Message::PopupClose() { messages_.clear(); }
