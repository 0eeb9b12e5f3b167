#include "schema/CharTable.h"

#include "platform/db/DbQuery.h"

#include <QFile>
#include <QStringDecoder>
#include <QTextStream>

namespace schema {

namespace {

// The rows of a Rime dictionary after its "..." header line: text, code, optional weight.
template <typename Fn>
bool eachRow(const QString& path, QString* error, Fn fn) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
        *error = QStringLiteral("cannot read %1").arg(path);
        return false;
    }
    QTextStream in(&f);
    bool body = false;
    while (!in.atEnd()) {
        const QString line = in.readLine();
        if (!body) {
            body = line == QLatin1String("...");
            continue;
        }
        if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
        const QStringList cols = line.split(QLatin1Char('\t'));
        if (cols.size() < 2) continue;
        fn(cols);
    }
    return true;
}

bool isIdeograph(char32_t u) {
    return (u >= 0x4E00 && u <= 0x9FFF) || (u >= 0x3400 && u <= 0x4DBF) || (u >= 0xF900 && u <= 0xFAFF);
}

constexpr int kBatchRows = 300;   // 900 bound values a statement stays under every SQLite limit

}  // namespace

bool CharTable::load(const QString& folder) {
    wubi_.clear();
    pinyin_.clear();
    const bool ok = eachRow(folder + QStringLiteral("/wubi86.dict.yaml"), &error_, [&](const QStringList& cols) {
        if (cols[0].size() != 1 && !(cols[0].size() == 2 && cols[0][0].isHighSurrogate())) return;
        // The full code is the longest one; codes on "z", the Wubi wildcard key, stand only
        // where a character has no other.
        QString& code = wubi_[cols[0]];
        const bool wild = cols[1].startsWith(QLatin1Char('z')), codeWild = code.startsWith(QLatin1Char('z'));
        if (code.isEmpty() || (codeWild && !wild) || (wild == codeWild && cols[1].size() > code.size()))
            code = cols[1];
    }) && eachRow(folder + QStringLiteral("/pinyin_simp.dict.yaml"), &error_, [&](const QStringList& cols) {
        // A reading counts by the entries it is read in, words included, and then by their
        // weight: "咳" alone (hai, the interjection) weighs more than its ke, but 咳嗽, 止咳
        // and 咳咳 make ke the common reading; 长 is read chang in more words than zhang,
        // though the zhang words (校长, 增长) weigh more.
        const QList<uint> text = cols[0].toUcs4();
        const QStringList syllables = cols[1].split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (text.isEmpty() || text.size() != syllables.size()) return;
        const qint64 weight = cols.value(2).toLongLong();
        for (qsizetype i = 0; i < text.size(); ++i) {
            QList<Reading>& readings = readings_[QString::fromUcs4(reinterpret_cast<const char32_t*>(&text[i]), 1)];
            auto it = std::find_if(readings.begin(), readings.end(),
                                   [&](const Reading& r) { return r.pinyin == syllables[i]; });
            if (it == readings.end()) {
                readings.append({syllables[i], weight, 1});
            } else {
                it->weight += weight;
                ++it->entries;
            }
        }
    });
    // The most frequent reading of each character; of equal ones the first listed.
    for (auto it = readings_.cbegin(); it != readings_.cend(); ++it) {
        const Reading* best = nullptr;
        for (const Reading& r : it.value())
            if (!best || r.entries > best->entries || (r.entries == best->entries && r.weight > best->weight))
                best = &r;
        if (best) pinyin_.insert(it.key(), {best->pinyin, best->weight});
    }
    readings_.clear();
    // The simplified table lacks about a fifth of the GBK ideographs (rare and traditional
    // forms); the fuller Luna table supplies their readings where it is installed.
    QHash<QString, std::pair<QString, qint64>> fallback;
    const QString luna = folder + QStringLiteral("/luna_pinyin.dict.yaml");
    if (ok && QFile::exists(luna)) {
        QString ignored;
        eachRow(luna, &ignored, [&](const QStringList& cols) {
            if (cols[0].size() != 1 || cols[1].isEmpty() || pinyin_.contains(cols[0])) return;
            // Luna weights are percentages ("100%").
            const qint64 weight = cols.size() > 2 ? QString(cols[2]).remove(QLatin1Char('%')).toLongLong() : 0;
            auto it = fallback.find(cols[0]);
            if (it == fallback.end() || weight > it->second) fallback.insert(cols[0], {cols[1], weight});
        });
        pinyin_.insert(fallback);
    }
    if (ok && (wubi_.isEmpty() || pinyin_.isEmpty())) {
        error_ = QStringLiteral("the input-method tables in %1 are empty").arg(folder);
        return false;
    }
    return ok;
}

QList<QString> CharTable::gbkIdeographs() {
    QList<QString> out;
    QStringDecoder gbk("GBK");
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
        for (int trail = 0x40; trail <= 0xFE; ++trail) {
            if (trail == 0x7F) continue;
            const char bytes[2] = {char(lead), char(trail)};
            const QString s = gbk.decode(QByteArrayView(bytes, 2));
            if (gbk.hasError()) {
                gbk.resetState();
                continue;
            }
            const auto ucs = s.toUcs4();
            if (ucs.size() == 1 && isIdeograph(ucs[0])) out.append(s);
        }
    }
    return out;
}

QList<CharTable::Entry> CharTable::entries() const {
    QList<Entry> out;
    for (const QString& ch : gbkIdeographs()) {
        const auto p = pinyin_.constFind(ch);
        out.append(Entry{ch, p == pinyin_.cend() ? QString() : p->first.left(1).toLower(), wubi_.value(ch)});
    }
    return out;
}

bool CharTable::write(db::Connection& c) const {
    const QList<Entry> all = entries();
    db::Query q(&c);
    for (qsizetype start = 0; start < all.size(); start += kBatchRows) {
        const qsizetype n = std::min<qsizetype>(kBatchRows, all.size() - start);
        QStringList rows;
        QVariantList values;
        for (qsizetype i = start; i < start + n; ++i) {
            rows << QStringLiteral("(?,?,?)");
            const Entry& e = all[i];
            const QVariant null(QMetaType::fromType<QString>());
            values << e.character << (e.pinyinInitial.isEmpty() ? null : QVariant(e.pinyinInitial))
                   << (e.wubi.isEmpty() ? null : QVariant(e.wubi));
        }
        q.setSql(QStringLiteral("insert into MP_SRFDZB (HZNM, Pyjm, WBJM) values ") + rows.join(QLatin1Char(',')));
        q.setValues(values);
        if (!q.exec()) {
            error_ = QStringLiteral("MP_SRFDZB: %1").arg(q.lastError());
            return false;
        }
    }
    return true;
}

}  // namespace schema
