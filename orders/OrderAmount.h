#pragma once
// The amounts of an order as every order sheet checks them: a finite number from 0 to
// Max. "nan", "inf", "1e400" and "-5" read as numbers to a parser; none is a dose.

#include <QString>

namespace OrderAmount {

constexpr double Max = 99999999;

// The message for a typed amount that is none, empty when it is one (its number in *value).
QString Problem(const QString& text, double* value = nullptr);
// The message for a number out of range, `text` being what was typed.
QString RangeProblem(const QString& text);
// A dose typed with its unit, as the records office's sheet has no unit column ("100mg",
// "0.5 g", "2片"): empty, or such a number followed by a unit without digits.
QString DoseProblem(const QString& text);

}  // namespace OrderAmount
