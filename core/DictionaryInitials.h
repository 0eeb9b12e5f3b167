#pragma once
// The one rule of the dictionary editors (drugs, ICD-10 kinds and codes, at every desk) for
// an entry's pinyin initials: they follow its name as it is typed or renamed, and are kept
// in capitals however they were typed, so that all entries read alike.

#include <QString>

class QLineEdit;

class DictionaryInitials {
public:
    // The initials of a name, in capitals.
    static QString Of(const QString& name);
    // The initials to store for what stands in the box.
    static QString Stored(const QString& typed);
    // Sets the initials box to the name's initials whenever the name changes; they may be
    // overwritten before saving.
    static void Follow(QLineEdit* name, QLineEdit* initials);
};
