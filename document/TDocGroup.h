#pragma once
// One element group of a document: the elements that share a group code.

#include "document/TDocKey.h"

#include <QList>
#include <QMetaType>
#include <QString>

struct TDocGroup {
    QString guid;
    QString DataGroupID;
    QString GroupName;
    qint32 powerkindNo = 0;
    QList<TDocKey> Keys;

    // An item of a business template's group list, "<code><Chinese name>": the code is
    // what comes before the first non-ASCII character. No such character: nothing changes.
    void SetCodeName(const QString& item);
    // Stores the group as a new row of Emr_Groups (never updates one). False when the
    // write failed; the database object has told the user.
    bool Insert() const;

    bool operator==(const TDocGroup&) const = default;
};

Q_DECLARE_METATYPE(TDocGroup)
