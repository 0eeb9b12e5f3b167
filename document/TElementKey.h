#pragma once
// An element key of the element-group designs as EMR_KEY and Emr_Keyvalues hold it, the
// tag its item carries in a document ("pavrelelement|number|field code|separator|kind|time
// format"), and the item itself: the key dialog and the quick set-up both store keys and
// put their items into a page through this one class.

#include "platform/richtext/Item.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace richtext {
class PageView;
}

// The parts of an element key tag after its prefix.
struct TKeyDateInfo {
    QString KeyNo;
    QString Field;        // the data field's Wubi code
    QString Split;        // separator
    QString Kind;         // kind number as text
    QString TimeFormat;

    // False when the tag does not carry the prefix.
    static bool FromTag(const QString& tag, TKeyDateInfo& info);
};

struct TElementKey {
    enum Kind { FreeInput = 0, SingleChoice = 1, MultipleChoice = 2, DataField = 3, TimeData = 4, FixedOptions = 5,
                HospitalName = 6 };
    static constexpr int ElementStyle = 1;
    static const QString& TagPrefix();   // "pavrelelement"

    QString KeyNo;
    QString KNAME;
    int KeyKind = FreeInput;
    QString definestr;
    QString sperotstr;
    std::optional<QString> inputmod;   // none: the column stays null
    bool bemuset = false;
    QStringList values;                // Emr_Keyvalues in row order

    // Kinds whose values are option texts (the data-field kind keeps its field name).
    static bool HasOptions(int kind) { return kind == SingleChoice || kind == MultipleChoice || kind == FixedOptions; }
    // A new key number: 32 upper-case hexadecimal digits.
    static QString NewKeyNo();
    static QString Tag(const QString& keyNo, const QString& fieldCode, const QString& separator, int kind,
                       const QString& timeFormat);

    // The stored key of that number, its values each once in row order. False when there is
    // no such row or the tables cannot be read (error: the engine's text, empty for no row).
    static bool Load(const QString& keyNo, TElementKey& key, QString* error = nullptr);
    // Writes the key under a new number (KeyNo is set) together with its values, first
    // removing the rows of `replacing` when given, all in one transaction: on failure
    // nothing changed and `error` holds the engine's text.
    bool Store(const QString& replacing, QString* error);

    // Puts the key's item at the caret, or over `replace` (a text item of the page's active
    // part): `text` trimmed, in the element style, carrying `tag`. The style typed next is the
    // element style.
    static void PutItem(richtext::PageView& editor, const QString& text, const QString& tag,
                        const richtext::Item& replace = {});
};
