/*
 * Builds the initials by one query for each character outside ASCII, joining the results in order.
 */
#include "core/Pyjm.h"

#include "core/TDMod.h"
#include "core/TDataBase.h"
#include "platform/db/DbQuery.h"

Pyjm::Pyjm(TDataBase* database) : db_(database) {
    // DMod may be null too; db_ then stays null and PyjmOfChar returns its character unchanged.
    if (!db_ && DMod) db_ = DMod->db.get();
}

QString Pyjm::PyjmOfText(const QString& text) const {
    QString result;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.unicode() < 0x80) {
            result += c;
            continue;
        }
        // A character outside the basic plane is one character, not two halves.
        const int length = c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate() ? 2 : 1;
        result += PyjmOfChar(text.mid(i, length));
        // The loop adds one itself, so a surrogate pair moves on by two in all.
        i += length - 1;
    }
    return result;
}

QString Pyjm::PyjmOfChar(const QString& character) const {
    if (!db_) return character;
    db::Query q;
    bool ok = false;
    if (db_->Query(q, QStringLiteral("select Pyjm from MP_SRFDZB where HZNM = ?"), true, {character}, &ok) <= 0 || !ok)
        return character;
    const db::Field pyjm = q.field(QStringLiteral("Pyjm"));
    return pyjm.isNull() ? character : pyjm.toString();
}
