#pragma once
// The records office's orders engine, an older design of the doctor's: long-term orders
// only, kept in the system's own database (CQYZD, each order numbered "yyyyMMdd" and four
// digits, its items in CQYZDSub), its dictionaries read there as well, and the sheet's
// commands done here. It reads no HIS table. Each command that writes runs in one
// transaction and answers Done only once it is committed; anything else leaves the stored
// orders as they were. New numbers are taken under the table's lock.

#include "orders/TEmr_Yz.h"
#include "records/TCzDate.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace records {

class TEmr_Yz : public ::TEmr_Yz {
public:
    // Refused: an order was no longer in a state the command may change (another
    // workstation changed it meanwhile). Failed: the database failed; see the error.
    enum class Result { Done, Refused, Failed };

    TEmr_Yz(const QString& inpatientNo, int admissionCount);

    // The kind texts of this sheet: the doctor's long-term ones but for "9:专科治疗目" and
    // "Y:草药药品项目". There are no temporary orders: longTerm false gives the empty text.
    static QString KindText(bool longTerm, bool toText, const QString& value);
    // Where the items of a kind are searched: HLMC, ZLMC, YP or YSMC; empty for none.
    static QString SearchTable(const QString& kind);

    // The states of an order.
    static QString Unprocessed() { return QStringLiteral("未处理"); }
    static QString Stopped() { return QStringLiteral("停"); }
    static QString Voided() { return QStringLiteral("作废"); }
    static QString Reorganised() { return QStringLiteral("重整"); }

    struct Match {
        QString code, name;
    };
    // The items of a kind's table whose short code begins with the typed code (without
    // regard to case): HLMC and ZLMC by pinyin or Wubi code, YP by pinyin code, YSMC by a
    // part of the name. A row without a stored code is found by the code of its name.
    QList<Match> Search(const QString& kind, const QString& code);

    // Reads the stay's orders with their items into Orders, in number order.
    bool Load(QString* error);
    const TCzDate* Find(const QString& idNo) const;

    // A new order (empty idNo: it gets a number and the state 未处理) or a change of an
    // unprocessed one, with its items. On Done the order holds its number.
    Result Save(TCzDate& order, QString* error);
    Result Delete(const QStringList& ids, QString* error);
    // Unprocessed orders only: 停, stopped now by the current user.
    Result Stop(const QStringList& ids, QString* error);
    // Keeps copies of the orders for Paste; answers how many.
    int Copy(const QStringList& ids);
    // The copies as new orders of this stay, each with a new number and the state 未处理.
    Result Paste(QString* error);
    // Every unprocessed order becomes 作废, and one marker order "重整" starts now, ordered
    // by the current user.
    Result Reorganise(QString* error);

    QStringList Conditions;    // 病重, 危急, 一般
    QList<TCzDate> Orders;     // as loaded
    QList<TCzDate> Copied;

private:
    // The doctor's look-ups read the HIS; this engine has none of them.
    using ::TEmr_Yz::CodeOfName;
    using ::TEmr_Yz::LookUpItem;
    using ::TEmr_Yz::NameOfCode;
    using ::TEmr_Yz::OrderExists;

    struct Coded {
        Match item;
        QString pinyin, wubi;
    };

    QStringList ReadNames(const QString& sql);
    // A search table's rows with their codes, read once.
    const QList<Coded>& Codes(const QString& table);
    QString WubiInitials(const QString& name) const;
    // A new order's row and items, under a new number.
    bool Insert(TCzDate& order, QString* error);
    bool InsertItems(const TCzDate& order, QString* error);

    QHash<QString, QList<Coded>> codes_;
};

}  // namespace records
