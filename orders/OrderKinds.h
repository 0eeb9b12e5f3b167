#pragma once
// What an order kind means on each sheet while orders are entered: the header captions and
// merges it lays out, the HIS table its item is looked up in (with the LX filter of the
// temporary lab, examination and treatment kinds), and whether its rows are drugs.

#include <QList>
#include <QString>
#include <QStringList>

namespace ui {
class StringGrid;
}

class OrderKinds {
public:
    // A span of columns first..last (inclusive) with the caption of its first column.
    struct Span {
        int first;
        int last;
        QString caption;
    };
    struct Layout {
        QList<Span> header;
        QList<std::pair<int, int>> rowMerges;   // first..last
    };

    // The header captions and column widths of a new sheet.
    static QStringList Captions(bool longTerm);
    static QList<int> Widths(bool longTerm);

    // Lays out the header row and the row's merges for a kind. An empty or unknown kind only
    // undoes the merges.
    static void ApplyLayout(ui::StringGrid& grid, bool longTerm, int row, const QString& kind);

    // The table the item cell of a kind is looked up in (empty: none) and its LX filter.
    static QString LookUpTable(bool longTerm, const QString& kind, QString* lx = nullptr);

    // The code a row of a kind is stored with: its KindText code, and E for the temporary
    // list's "E:医嘱套餐录入", which has none there but enters order sets all the same.
    static QString StoredCode(bool longTerm, const QString& kind);

    // Stored codes of the drug kinds, and the same for kind texts.
    static bool IsDrugCode(bool longTerm, const QString& code);
    static bool IsDrugKind(bool longTerm, const QString& kind);

private:
    static const Layout* FindLayout(bool longTerm, const QString& kind);
};
