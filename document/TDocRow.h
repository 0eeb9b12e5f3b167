#pragma once
// The table row of a stored document as TDoc reads and writes it.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

// Body and side-car of a row; a missing row reads as empty. Rows of records also bring
// who changed them last and when (ZHXGR, ZHXGRQ) when the select names them.
struct TDocRow {
    QByteArray body;
    QByteArray sidecar;
    bool found = false;
    QString changedBy;
    QVariant changedAt;
};

// How a loader turns a body into editor content.
struct TDocReadSteps {
    bool decode = false;     // "eJz" bodies go through the codec
    bool sizeLimit = false;  // encoded bodies above TDoc::MaxEncodedTemplate are refused
    bool format = true;
    QString inflateMessage;
};

// One write of a row: the row of the key edited (or a new one appended) and, after an
// edit, its iszip flag set by a statement of its own, all in one transaction so that a
// failure leaves the stored row as it was. Joins the caller's transaction when one is open.
struct TDocRowWrite {
    QString table;
    QString keyField;
    QVariant key;            // the row edited, unless `append`
    bool append = false;
    QList<QPair<QString, QVariant>> values;
    QString iszipLiteral = QStringLiteral("1");  // empty: the table has no iszip flag
    QString missingMessage;  // shown when the row of the key does not exist
    bool infoBox = false;    // errors in a "提示" information box instead of the error box

    // False after telling the user; newKey receives the key of the row written.
    bool run(QString* newKey = nullptr) const;
};
