#pragma once
// The character table MP_SRFDZB: one row per Chinese character of GBK with its pinyin
// initial and its Wubi code, made from the input-method tables installed on the machine.

#include "platform/db/DbConnection.h"

#include <QHash>
#include <QList>
#include <QString>

namespace schema {

class CharTable {
public:
    struct Entry {
        QString character;
        QString pinyinInitial;   // lower case; empty when no reading is known
        QString wubi;            // the full code; empty when none is known
    };

    // Reads the dictionaries of the folder (wubi86.dict.yaml, pinyin_simp.dict.yaml, and
    // luna_pinyin.dict.yaml for the characters the simplified table lacks). A character's
    // pinyin is its most frequent reading, counted over the words it is read in as well.
    bool load(const QString& rimeFolder);
    QString error() const { return error_; }

    // Every GBK ideograph, in GBK order.
    static QList<QString> gbkIdeographs();
    QList<Entry> entries() const;

    // Inserts the entries into MP_SRFDZB, on the caller's transaction.
    bool write(db::Connection& c) const;

private:
    QHash<QString, QString> wubi_;
    QHash<QString, std::pair<QString, qint64>> pinyin_;   // character -> most frequent reading
    struct Reading {
        QString pinyin;
        qint64 weight = 0;
        int entries = 0;   // the words and characters it is read in
    };
    QHash<QString, QList<Reading>> readings_;   // while loading: each reading with its weight
    mutable QString error_;
};

}  // namespace schema
