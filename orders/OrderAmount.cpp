/*
 * Checks typed amounts and returns the message to show, or an empty string when the text is
 * acceptable. DoseProblem splits off the unit and passes the number to Problem, so both share one
 * range.
 */
#include "orders/OrderAmount.h"

#include <QLocale>
#include <QRegularExpression>
#include <cmath>

namespace OrderAmount {

QString Problem(const QString& text, double* value) {
    const QString typed = text.trimmed();
    bool ok = false;
    const double v = QLocale::c().toDouble(typed, &ok);
    // Written even when the text is refused, so look at the returned message before using the
    // number.
    if (value) *value = v;
    // NaN has to be caught here, as both comparisons of the range check are false for it.
    if (!ok || !std::isfinite(v)) return QStringLiteral("“%1”不是有效的数字").arg(typed);
    if (v < 0 || v > Max) return RangeProblem(typed);
    return {};
}

QString RangeProblem(const QString& text) {
    // The cast prints the limit as 99999999; as a double, arg() would round it to 1e+08.
    return QStringLiteral("“%1”超出了范围，数量应在0到%2之间").arg(text.trimmed()).arg(qint64(Max));
}

QString DoseProblem(const QString& text) {
    const QString typed = text.trimmed();
    // An empty dose is accepted, whereas Problem refuses empty text.
    if (typed.isEmpty()) return {};
    // Plain decimal digits, then what is left is the unit.
    static const QRegularExpression dose(QStringLiteral(R"(^(\d+(?:\.\d*)?|\.\d+)\s*(\D*)$)"));
    const QRegularExpressionMatch m = dose.match(typed);
    if (!m.hasMatch()) return QStringLiteral("“%1”不是有效的数字").arg(typed);
    const QString problem = Problem(m.captured(1));
    return problem.isEmpty() ? QString() : RangeProblem(typed);
}

}  // namespace OrderAmount
