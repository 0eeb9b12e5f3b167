#pragma once
// The order engine of one stay: the patient header, the kind lists of both sheets and the
// conversions between stored kind codes and kind texts, the small dictionaries of the
// drop-downs, code and name conversions and the item look-up in the HIS tables, the test
// whether an order row is stored, and the four order lists of the sheet. Every HIS read
// goes through TDMod::QueryHis with bound values; a failing query reads as no row.

#include "orders/LzDate.h"
#include "orders/TCzDate.h"
#include "orders/TSickinfo.h"

#include <QList>
#include <QString>
#include <QStringList>

class TEmr_Yz {
public:
    TEmr_Yz(const QString& inpatientNo, int admissionCount);
    virtual ~TEmr_Yz();
    TEmr_Yz(const TEmr_Yz&) = delete;
    TEmr_Yz& operator=(const TEmr_Yz&) = delete;

    // Stored code to kind text (toText) or back, in the table of the sheet; an unknown
    // value gives the empty text.
    static QString KindText(bool longTerm, bool toText, const QString& value);

    // The tables the conversions and the look-up may read; any other name reads nothing.
    static bool KnownTable(const QString& table);
    static QString CodeColumn(const QString& table);
    static QString NameColumn(const QString& table);   // as the conversions read it (KB: KSMC)

    QString NameOfCode(const QString& table, const QString& code);
    QString CodeOfName(const QString& table, const QString& name);
    // 1: one row matched by name or pinyin code, or by the start of its pinyin code; the text
    // becomes that row's code. 2: several matched (text unchanged). -1: none. `kind`, when
    // not empty, keeps only the rows whose LX is that value.
    int LookUpItem(const QString& table, QString& text, const QString& kind = QString());
    // The stay has a row numbered hh in CQYZD or LSYZD.
    bool OrderExists(const QString& table, int hh);

    QString InpatientNo;
    int AdmissionCount = 0;
    TSickinfo Sickinfo;

    QStringList LongTermKinds, TemporaryKinds;
    QStringList NursingLevels, Diets, Usages, HerbalUsages, Remarks, SkinTestDrugs;

    QList<TCzDate> LongTermOrders, NewLongTermOrders;
    QList<LzDate> TemporaryOrders, NewTemporaryOrders;

protected:
    // The kind lists, the header and the fixed lists, without the HIS dictionaries: for an
    // engine that reads its dictionaries elsewhere.
    struct HeaderOnly {};
    TEmr_Yz(const QString& inpatientNo, int admissionCount, HeaderOnly);

private:
    void FillKindLists();
    void ReadHeader();
    QStringList ReadNames(const QString& sql);
};
