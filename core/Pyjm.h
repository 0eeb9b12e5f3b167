#pragma once
// Pinyin initials of a text, from the character table MP_SRFDZB, so that names can be
// found by typing a few Latin letters. Callers make one, call it and drop it; nothing is
// kept between calls.
//
// The text is walked character by character. A character below U+0080 is copied; any
// other is looked up by its HZNM: the row's Pyjm replaces it (an empty Pyjm drops it),
// and it stays itself when there is no row, the row's Pyjm is null, or the query fails.
// For GBK text this is the same as walking its bytes, where every such character is a
// two-byte one.

#include <QString>

class TDataBase;

class Pyjm {
public:
    // Queries through the given database object, or the data module's when null.
    explicit Pyjm(TDataBase* database = nullptr);

    QString PyjmOfText(const QString& text) const;
    QString PyjmOfChar(const QString& character) const;

private:
    TDataBase* db_;
};
