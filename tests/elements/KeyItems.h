/*
 * Turns what a key left behind into plain strings, so a test can compare a page or a table with
 * one expected list. Two functions walk the body of a view's document; two others query the key
 * tables through a connection the caller lends, in a fixed order so that lists compare reliably. A
 * query that fails to open comes back as a single entry starting with "failed: ", so the mismatch
 * itself shows the database's error.
 */
#pragma once
// What an element key left in a page: its tagged text items, and the stored rows of a key.

#include "platform/db/DbConnection.h"
#include "platform/db/DbQuery.h"
#include "platform/richtext/PageView.h"

#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace designtest {

// "text|style|tag" of every tagged text item of the body.
inline QStringList keyItems(const richtext::PageView& view) {
    QStringList out;
    view.document()->walkItems(richtext::Part::Body, [&](const richtext::Item& item) {
        // Untagged text and items of other kinds are left out. The parts are joined with '#': text
        // "abc" in style 3 with tag "T" gives "abc#3#T".
        if (item.kind == richtext::ItemKind::Text && !item.tag.isEmpty())
            out << view.document()->itemText(item) + QLatin1Char('#') + QString::number(item.styleNo) +
                       QLatin1Char('#') + item.tag;
    });
    return out;
}

// The plain text of the body.
inline QString bodyText(const richtext::PageView& view) {
    QString out;
    view.document()->walkItems(richtext::Part::Body, [&](const richtext::Item& item) {
        // Tagged and untagged text alike, joined without a separator, so item boundaries can't be
        // seen in the result.
        if (item.kind == richtext::ItemKind::Text) out += view.document()->itemText(item);
    });
    return out;
}

// The stored key rows: "KeyNo|KNAME|KeyKind|definestr|sperotstr|inputmod(null: ~)|bemuset".
inline QStringList keyRows(db::Connection& c) {
    db::Query q(&c);
    q.setSql(QStringLiteral("select * from EMR_KEY order by KeyNo"));
    QStringList out;
    if (!q.open()) return {QStringLiteral("failed: ") + q.lastError()};
    for (bool more = q.first(); more && !q.eof(); more = q.next())
        out << QStringList{q.field(QStringLiteral("KeyNo")).toString(), q.field(QStringLiteral("KNAME")).toString(),
                           q.field(QStringLiteral("KeyKind")).toString(), q.field(QStringLiteral("definestr")).toString(),
                           q.field(QStringLiteral("sperotstr")).toString(),
                           q.field(QStringLiteral("inputmod")).isNull() ? QStringLiteral("~")
                                                                         : q.field(QStringLiteral("inputmod")).toString(),
                           QString::number(q.field(QStringLiteral("bemuset")).toInt())}
                   .join(QLatin1Char('|'));
    return out;
}

// The values of a key, in row order.
inline QStringList keyValues(db::Connection& c, const QString& keyNo) {
    db::Query q(&c);
    q.setSql(QStringLiteral("select KeyValues from Emr_Keyvalues where KeyNo = ? order by row_id"));
    q.setValues({keyNo});
    QStringList out;
    if (!q.open()) return {QStringLiteral("failed: ") + q.lastError()};
    for (bool more = q.first(); more && !q.eof(); more = q.next()) out << q.field(QStringLiteral("KeyValues")).toString();
    return out;
}

// Accepts 32 characters from 0-9 and A-F; lower-case letters, braces or hyphens make it fail.
inline bool isKeyNumber(const QString& number) {
    static const QRegularExpression hex(QStringLiteral("^[0-9A-F]{32}$"));
    return hex.match(number).hasMatch();
}

}  // namespace designtest
