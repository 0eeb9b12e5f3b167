#pragma once
// The change history of a record's elements: their texts when the record was opened and,
// after each save, one EMR_KeyHistory row per element whose text has changed.

#include <QMap>
#include <QString>

class TDoc;
namespace richtext {
class Document;
}

class KeyHistory {
public:
    // The text of every element of the document (body, header, footer) by its GUID: the
    // texts of its items in order.
    static QMap<QString, QString> ElementTexts(const richtext::Document& body, const TDoc& doc);
    // The text written for an element that no item shows any more.
    static QString DeletedText() { return QStringLiteral("关键字已被删除"); }
    // Writes the rows of the changes from `before` to `after` for a record of the current
    // stay in one transaction; false (after the database box) when they could not be written.
    static bool Write(const QMap<QString, QString>& before, const QMap<QString, QString>& after,
                      const QString& recordNo, const QString& recordName);
};
