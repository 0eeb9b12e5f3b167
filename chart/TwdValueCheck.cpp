/*
 * Decides whether a chart value may be stored and rewrites an accepted one to its stored form.
 * ForSlot and ForDay map a column name to a kind, and the kind then selects the limits, the
 * messages, the typing pattern and the path through Problem. Typing lets unfinished input through,
 * so range and completeness are judged in Problem. The limits, the patterns and the fixed message
 * texts state related rules separately and have to be changed together.
 */
#include "chart/TwdValueCheck.h"

#include <QStringList>

namespace {

using Kind = TwdValueCheck::Kind;

// A plain decimal number as typed: sign, whole part, fraction. Exponents, "nan", "inf",
// spaces inside and the like are no reading.
const QRegularExpression Decimal(QStringLiteral("^([+-]?)(\\d*)(?:\\.(\\d*))?$"));

// The number as stored: no sign on zero, no leading zeros, no point without a fraction;
// the fraction as typed where the field takes one. False when it is none or not whole
// where it must be.
bool canonical(const QString& text, bool whole, QString& stored, double& value) {
    const QRegularExpressionMatch m = Decimal.match(text);
    if (!m.hasMatch()) return false;
    QString integer = m.captured(2), fraction = m.captured(3);
    // The pattern has every part optional, so an empty text, a lone sign and a lone "." match as
    // well and are turned away here.
    if (integer.isEmpty() && fraction.isEmpty()) return false;
    while (integer.size() > 1 && integer.startsWith(QLatin1Char('0'))) integer.remove(0, 1);
    if (integer.isEmpty()) integer = QStringLiteral("0");
    if (whole) {
        // A whole number may carry a fraction of zeros: "80.0" is stored as "80", while "80.5"
        // fails.
        if (fraction.count(QLatin1Char('0')) != fraction.size()) return false;
        fraction.clear();
    }
    bool ok = false;
    value = (integer + QLatin1Char('.') + (fraction.isEmpty() ? QStringLiteral("0") : fraction)).toDouble(&ok);
    if (!ok) return false;
    // Zero keeps no minus, and the sign of the stored text is taken from the value: "-0.0" becomes
    // "0.0", "-0.5" stays.
    if (m.captured(1) == QStringLiteral("-") && value != 0) value = -value;
    stored = (value < 0 ? QStringLiteral("-") : QString()) + integer +
             (fraction.isEmpty() ? QString() : QLatin1Char('.') + fraction);
    return true;
}

// The customary marks of the stool row: incontinence, an artificial anus, an enema
// ("E", or the stools after it, "1/E").
const QRegularExpression StoolMark(QStringLiteral("^(※|\\*|☆|E|(\\d{1,2})/E)$"));
// Problem accepts this word in place of a weight; Typing spells it out again in its own pattern.
const QString BedBound = QStringLiteral("卧床");

}  // namespace

// Column names are compared in lower case. A column not listed here stays Free, and Problem then
// takes any text for it.
TwdValueCheck TwdValueCheck::ForSlot(const QString& column, const QString& name) {
    const QString c = column.toLower();
    TwdValueCheck check(Kind::Free, name);
    if (c == QStringLiteral("kb") || c == QStringLiteral("yb") || c == QStringLiteral("gb")) {
        check.kind_ = Kind::Temperature;
        // The short text names the limits itself, so it has to follow any change of the
        // temperature range in limits().
        check.classic_ = QStringLiteral("体温数据必须在34-44之间！");
    } else if (c == QStringLiteral("wljw")) {
        check.kind_ = Kind::Temperature;
    } else if (c == QStringLiteral("mb") || c == QStringLiteral("xl")) {
        check.kind_ = Kind::Pulse;
        check.classic_ = QStringLiteral("脉搏数据必须在0-200之间！");
    } else if (c == QStringLiteral("hx")) {
        check.kind_ = Kind::Respiration;
    }
    return check;
}

TwdValueCheck TwdValueCheck::ForDay(const QString& column, const QString& name) {
    const QString c = column.toLower();
    // The entries must be in lower case, because they are compared with the lowered name.
    static const QStringList amounts{"edt_ryl", "edt_ysl", "edt_rlqt", "edt_clll", "edt_clyll", "edt_clqt",
                                     "zryl",    "pc_nl"};
    Kind kind = Kind::Free;
    if (c == QStringLiteral("xy1") || c == QStringLiteral("xy2"))
        kind = Kind::Pressure;
    else if (amounts.contains(c))
        kind = Kind::Amount;
    else if (c == QStringLiteral("edt_db") || c == QStringLiteral("pc_db"))
        kind = Kind::Stools;
    else if (c == QStringLiteral("edt_tz") || c == QStringLiteral("tz"))
        kind = Kind::Weight;
    else if (c == QStringLiteral("edt_hight"))
        kind = Kind::Height;
    return TwdValueCheck(kind, name);
}

// Both ends are allowed: a temperature of 44 passes and 44.1 does not. The units are UTF-8 bytes
// and are decoded in what().
TwdValueCheck::Limits TwdValueCheck::limits() const {
    switch (kind_) {
    case Kind::Temperature: return {34, 44, false, "℃"};
    case Kind::Pulse: return {0, 200, true, "次/分"};
    case Kind::Respiration: return {0, 100, true, "次/分"};
    case Kind::Pressure: return {0, 300, true, "mmHg"};
    case Kind::Weight: return {0, 500, false, "kg"};
    case Kind::Height: return {0, 300, false, "cm"};
    case Kind::Amount: return {0, 20000, false, "ml"};
    case Kind::Stools: return {0, 99, true, ""};
    case Kind::Free: break;
    }
    return {0, 0, false, ""};
}

QString TwdValueCheck::what() const {
    const Limits l = limits();
    const QString range = QStringLiteral("%1-%2%3").arg(l.low).arg(l.high).arg(QString::fromUtf8(l.unit));
    switch (kind_) {
    case Kind::Pressure: return QStringLiteral("收缩压/舒张压两个%1之间的整数").arg(range);
    case Kind::Weight: return QStringLiteral("%1之间的数字，或“卧床”").arg(range);
    case Kind::Stools: return QStringLiteral("%1之间的整数，或※、☆、E、n/E").arg(range);
    default: return range + (l.whole ? QStringLiteral("之间的整数") : QStringLiteral("之间的数字"));
    }
}

QString TwdValueCheck::problem(const QString& value) const {
    // The three texts go in with one arg call, which replaces in a single pass, so a typed "%3" is
    // shown as it is and not filled in.
    return QStringLiteral("%1“%2”有误：应为%3。").arg(name_, value, what());
}

// A refused value is left as typed. An accepted one is replaced by its stored form, except that a
// Free value keeps even its outer spaces unless it holds nothing else.
QString TwdValueCheck::Problem(QString& value, bool classic) const {
    const QString text = value.trimmed();
    if (text.isEmpty()) value.clear();
    if (text.isEmpty() || kind_ == Kind::Free) return {};
    const QString refused = classic && !classic_.isEmpty() ? classic_ : problem(value);
    const Limits l = limits();
    // stored may be filled although the answer is false: "250" as a pulse is a good number out of
    // range. Callers therefore use it only after true and do not pass value itself.
    const auto inRange = [&](const QString& number, QString& stored) {
        double v = 0;
        return canonical(number, l.whole, stored, v) && v >= l.low && v <= l.high;
    };
    if (kind_ == Kind::Weight && text == BedBound) {
        value = text;
        return {};
    }
    if (kind_ == Kind::Stools) {
        const QRegularExpressionMatch mark = StoolMark.match(text);
        if (mark.hasMatch()) {
            QString count;
            // Group 2 is filled only by the "n/E" form; the other marks are stored as they stand.
            // There inRange also drops a leading zero, so "03/E" becomes "3/E". A text that is no
            // mark goes on to the number check at the end.
            if (mark.captured(2).isEmpty()) {
                value = text;
                return {};
            }
            if (!inRange(mark.captured(2), count)) return refused;
            value = count + QStringLiteral("/E");
            return {};
        }
    }
    if (kind_ == Kind::Pressure) {
        const int slash = text.indexOf(QLatin1Char('/'));
        QString high, low;
        // Both halves must be there and are trimmed, so "120 / 80" is stored as "120/80". The
        // split is at the first slash; in "120/80/60" the second half is "80/60", which is no
        // number.
        if (slash < 0 || !inRange(text.left(slash).trimmed(), high) || !inRange(text.mid(slash + 1).trimmed(), low))
            return refused;
        value = high + QLatin1Char('/') + low;
        return {};
    }
    QString stored;
    if (!inRange(text, stored)) return refused;
    value = stored;
    return {};
}

QRegularExpression TwdValueCheck::Typing() const {
    QString pattern;
    switch (kind_) {
    case Kind::Free: return QRegularExpression(QStringLiteral(".*"));
    case Kind::Pulse:
    case Kind::Respiration:
    case Kind::Pressure: pattern = QStringLiteral("\\d*"); break;   // each of the pressure's two fields
    // The second character is optional so that the word can be entered one character at a time.
    case Kind::Weight: pattern = QStringLiteral("\\d*\\.?\\d*|卧床?"); break;
    case Kind::Stools: pattern = QStringLiteral("\\d{0,2}(/E?)?|※|\\*|☆|E"); break;
    default: pattern = QStringLiteral("\\d*\\.?\\d*"); break;
    }
    // The group makes both anchors hold for every alternative; without it "^" would bind to the
    // first one and "$" to the last.
    return QRegularExpression(QStringLiteral("^(") + pattern + QStringLiteral(")$"));
}

QString TwdValueCheck::RefusedWord(const QString& typed) const {
    QString may;
    switch (kind_) {
    case Kind::Pulse:
    case Kind::Respiration:
    case Kind::Pressure: may = QStringLiteral("整数"); break;
    case Kind::Weight: may = QStringLiteral("数字或“卧床”"); break;
    case Kind::Stools: may = QStringLiteral("整数或※、☆、E、n/E"); break;
    default: may = QStringLiteral("数字和小数点"); break;
    }
    // The empty text must be tested first, since it would also pass the next test and be reported
    // as a space.
    if (typed.isEmpty()) return QStringLiteral("%1只能填写%2。").arg(name_, may);
    if (typed.trimmed().isEmpty()) return QStringLiteral("%1只能填写%2，不能输入空格。").arg(name_, may);
    return QStringLiteral("%1只能填写%2，不能输入“%3”。").arg(name_, may, typed);
}
