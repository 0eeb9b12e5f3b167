#include "platform/print/PdfTextLayer.h"

#include "platform/print/PdfFont.h"
#include "platform/print/PdfSyntax.h"

#include "platform/richtext/Compression.h"

#include <QFile>
#include <QGlyphRun>
#include <QHash>
#include <QMap>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QRegularExpression>
#include <QSet>
#include <QTextLayout>

#include <array>

namespace printing {

namespace {

// --- the recording pass ---

// Paints nothing; hands every text run to the layer. It claims every feature so that the
// painter gives it the same runs it gives the PDF writer.
class RecordingEngine : public QPaintEngine {
public:
    explicit RecordingEngine(PdfTextLayer& layer) : QPaintEngine(AllFeatures), layer_(layer) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {}
    void drawTiledPixmap(const QRectF&, const QPixmap&, const QPointF&) override {}
    void drawPath(const QPainterPath&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawPolygon(const QPoint*, int, PolygonDrawMode) override {}
    void drawLines(const QLineF*, int) override {}
    void drawLines(const QLine*, int) override {}
    void drawRects(const QRectF*, int) override {}
    void drawRects(const QRect*, int) override {}
    void drawEllipse(const QRectF&) override {}
    void drawPoints(const QPointF*, int) override {}
    void drawTextItem(const QPointF&, const QTextItem& item) override { layer_.addRun(item.text(), item.font()); }
    Type type() const override { return User; }

private:
    PdfTextLayer& layer_;
};

class RecordingDevice : public QPaintDevice {
public:
    RecordingDevice(const QSizeF& size, PdfTextLayer& layer) : size_(size.toSize()), engine_(layer) {}
    QPaintEngine* paintEngine() const override { return const_cast<RecordingEngine*>(&engine_); }

protected:
    int metric(PaintDeviceMetric m) const override {
        switch (m) {
        case PdmWidth: return size_.width();
        case PdmHeight: return size_.height();
        case PdmWidthMM: return qRound(size_.width() * 25.4 / 96);
        case PdmHeightMM: return qRound(size_.height() * 25.4 / 96);
        case PdmNumColors: return INT_MAX;
        case PdmDepth: return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return 96;  // as the printer is set up: page pixels are 1/96 inch
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
        }
        return 0;
    }

private:
    QSize size_;
    RecordingEngine engine_;
};

// --- reading the file ---

struct PdfObject {
    qsizetype start = -1;   // of "N 0 obj"
    QByteArray dict;        // the dictionary text before "stream" (the whole object without one)
    QByteArray stream;      // decoded stream data
    bool hasStream = false;
};

// The objects of a file as Qt writes it: "N 0 obj", a dictionary, maybe a stream.
class PdfReader {
public:
    // Objects are found through the cross-reference table, never by searching the bytes
    // (a compressed stream may hold anything).
    explicit PdfReader(const QByteArray& data) : data_(data) {
        qsizetype at = startXref();
        if (at < 0 || data_.mid(at, 4) != "xref") return;
        at = data_.indexOf('\n', at) + 1;
        QList<QPair<qsizetype, int>> byOffset;
        while (at > 0 && at < data_.size() && !data_.mid(at, 7).startsWith("trailer")) {
            const qsizetype eol = data_.indexOf('\n', at);
            if (eol < 0) return;
            const QList<QByteArray> head = data_.mid(at, eol - at).trimmed().split(' ');
            if (head.size() != 2) return;
            const int first = head[0].toInt(), count = head[1].toInt();
            at = eol + 1;
            for (int i = 0; i < count; ++i, at += 20) {
                const QByteArray entry = data_.mid(at, 20);
                if (entry.size() < 18) return;
                if (entry.at(17) != 'n') continue;
                const qsizetype offset = entry.left(10).toLongLong();
                starts_.insert(first + i, offset);
                byOffset << qMakePair(offset, first + i);
            }
        }
        std::sort(byOffset.begin(), byOffset.end());
        for (const auto& entry : byOffset) order_ << entry.second;
    }
    const QList<int>& order() const { return order_; }

    bool read(int number, PdfObject& o) const {
        auto found = starts_.find(number);
        if (found == starts_.end()) return false;
        o.start = *found;
        const qsizetype end = data_.indexOf("endobj", o.start);
        if (end < 0) return false;
        const qsizetype streamAt = data_.indexOf("stream", o.start);
        if (streamAt < 0 || streamAt > end) {
            o.dict = data_.mid(o.start, end - o.start);
            return true;
        }
        o.dict = data_.mid(o.start, streamAt - o.start);
        qsizetype begin = streamAt + 6;
        if (data_.mid(begin, 2) == "\r\n")
            begin += 2;
        else if (data_.at(begin) == '\n' || data_.at(begin) == '\r')
            begin += 1;
        qsizetype length = streamLength(o.dict);
        if (length < 0) length = data_.indexOf("endstream", begin) - begin;
        if (length < 0) return false;
        QByteArray raw = data_.mid(begin, length);
        o.hasStream = true;
        if (o.dict.contains("/FlateDecode")) {
            bool ok = false;
            o.stream = richtext::Compression::inflate(raw, &ok);
            if (!ok) return false;
        } else {
            o.stream = raw;
        }
        return true;
    }

    // An object reference "/Key N 0 R" of a dictionary; -1 when there is none.
    static int reference(const QByteArray& dict, const char* key) {
        const QRegularExpression re(QLatin1Char('/') + QLatin1String(key) + QStringLiteral("\\s+(\\d+)\\s+0\\s+R"));
        const auto m = re.match(QString::fromLatin1(dict));
        return m.hasMatch() ? m.captured(1).toInt() : -1;
    }

    QByteArray trailer() const {
        const qsizetype at = data_.lastIndexOf("trailer");
        return at < 0 ? QByteArray() : data_.mid(at, data_.indexOf(">>", at) + 2 - at);
    }
    qsizetype startXref() const {
        const qsizetype at = data_.lastIndexOf("startxref");
        if (at < 0) return -1;
        bool ok = false;
        const qsizetype v = data_.mid(at + 9, 24).trimmed().split('\n').first().trimmed().toLongLong(&ok);
        return ok ? v : -1;
    }

private:
    qsizetype streamLength(const QByteArray& dict) const {
        static const QRegularExpression direct(QStringLiteral("/Length\\s+(\\d+)(\\s+0\\s+R)?"));
        const auto m = direct.match(QString::fromLatin1(dict));
        if (!m.hasMatch()) return -1;
        if (m.captured(2).isEmpty()) return m.captured(1).toLongLong();
        PdfObject length;
        if (!read(m.captured(1).toInt(), length)) return -1;
        const QByteArray body = length.dict.mid(length.dict.indexOf("obj") + 3).trimmed();
        bool ok = false;
        const qsizetype v = body.toLongLong(&ok);
        return ok ? v : -1;
    }

    const QByteArray& data_;
    QHash<int, qsizetype> starts_;
    QList<int> order_;
};

// --- ToUnicode maps ---

QString fromUtf16Hex(const QByteArray& hex) {
    QString s;
    for (qsizetype i = 0; i + 4 <= hex.size(); i += 4) s += QChar(char16_t(hex.mid(i, 4).toUShort(nullptr, 16)));
    return s;
}

// The CID → text entries of a ToUnicode map as Qt writes them (bfrange with a start value
// or an array, and bfchar).
QMap<int, QString> parseToUnicode(const QByteArray& cmap) {
    QMap<int, QString> map;
    static const QRegularExpression range(
        QStringLiteral("<([0-9A-Fa-f]+)>\\s*<([0-9A-Fa-f]+)>\\s*(?:<([0-9A-Fa-f]+)>|\\[([^\\]]*)\\])"));
    static const QRegularExpression chr(QStringLiteral("<([0-9A-Fa-f]+)>\\s*<([0-9A-Fa-f]+)>"));
    static const QRegularExpression hexItem(QStringLiteral("<([0-9A-Fa-f]+)>"));
    const QString text = QString::fromLatin1(cmap);
    qsizetype at = 0;
    while (true) {
        const qsizetype ranges = text.indexOf(QLatin1String("beginbfrange"), at);
        const qsizetype chars = text.indexOf(QLatin1String("beginbfchar"), at);
        if (ranges < 0 && chars < 0) break;
        const bool isRange = ranges >= 0 && (chars < 0 || ranges < chars);
        const qsizetype from = isRange ? ranges : chars;
        const qsizetype to = text.indexOf(isRange ? QLatin1String("endbfrange") : QLatin1String("endbfchar"), from);
        if (to < 0) break;
        const QString block = text.mid(from, to - from);
        if (isRange) {
            for (auto it = range.globalMatch(block); it.hasNext();) {
                const auto m = it.next();
                const int lo = m.captured(1).toInt(nullptr, 16), hi = m.captured(2).toInt(nullptr, 16);
                if (!m.captured(3).isEmpty()) {
                    QString start = fromUtf16Hex(m.captured(3).toLatin1());
                    for (int cid = lo; cid <= hi && !start.isEmpty(); ++cid) {
                        map[cid] = start;
                        start.back() = QChar(char16_t(start.back().unicode() + 1));
                    }
                } else {
                    int cid = lo;
                    for (auto items = hexItem.globalMatch(m.captured(4)); items.hasNext() && cid <= hi; ++cid)
                        map[cid] = fromUtf16Hex(items.next().captured(1).toLatin1());
                }
            }
        } else {
            for (auto it = chr.globalMatch(block); it.hasNext();) {
                const auto m = it.next();
                map[m.captured(1).toInt(nullptr, 16)] = fromUtf16Hex(m.captured(2).toLatin1());
            }
        }
        at = to;
    }
    return map;
}

// The glyphs a page's content shows, in order, with the font each is shown in: the
// operators "/F7 11 Tf" (the font object) and "<002A> Tj" (a glyph's code) as Qt writes them,
// each text run in a "BT … ET" block of its own. One entry in `runs` a block: where its
// glyphs begin in `shown`.
void scanGlyphs(const QByteArray& content, std::vector<std::pair<int, int>>& shown, std::vector<size_t>& runs) {
    const char* p = content.constData();
    const qsizetype n = content.size();
    const auto space = [&](qsizetype i) { return i < n && (p[i] == ' ' || p[i] == '\n' || p[i] == '\r' || p[i] == '\t'); };
    const auto hex = [](char c) {
        return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    };
    const auto word = [&](qsizetype i, char a, char b) {
        return p[i] == a && i + 1 < n && p[i + 1] == b && (i == 0 || space(i - 1)) && (i + 2 == n || space(i + 2));
    };
    // Nearly every byte is a number, a space or an operator letter of no interest: those are
    // passed over a table look-up each.
    static const auto wanted = [] {
        std::array<bool, 256> t{};
        t['B'] = t['<'] = t['/'] = true;
        return t;
    }();
    int font = -1;
    for (qsizetype i = 0; i < n; ++i) {
        while (i < n && !wanted[uchar(p[i])]) ++i;
        if (i >= n) break;
        if (word(i, 'B', 'T')) {
            runs.push_back(shown.size());
            ++i;
        } else if (p[i] == '<' && i + 5 < n && p[i + 5] == '>') {
            int code = 0;
            bool ok = true;
            for (qsizetype k = 1; k <= 4 && ok; ++k) {
                const int h = hex(p[i + k]);
                ok = h >= 0;
                code = code * 16 + h;
            }
            qsizetype j = i + 6;
            while (space(j)) ++j;
            if (ok && j + 1 < n && p[j] == 'T' && p[j + 1] == 'j') {
                shown.emplace_back(font, code);
                i = j + 1;
            }
        } else if (p[i] == '/' && i + 2 < n && p[i + 1] == 'F' && p[i + 2] >= '0' && p[i + 2] <= '9') {
            qsizetype j = i + 2;
            int number = 0;
            while (j < n && p[j] >= '0' && p[j] <= '9') number = number * 10 + (p[j++] - '0');
            if (!space(j)) continue;
            while (space(j)) ++j;
            const qsizetype size = j;
            while (j < n && ((p[j] >= '0' && p[j] <= '9') || p[j] == '.' || p[j] == '-')) ++j;
            if (j == size || !space(j)) continue;
            while (space(j)) ++j;
            if (j + 1 < n && p[j] == 'T' && p[j + 1] == 'f') {
                font = number;
                i = j + 1;
            }
        }
    }
}

}  // namespace

void PdfTextLayer::recordPage(const QSizeF& pageSize, const std::function<void(QPainter&)>& paint) {
    RecordingDevice device(pageSize, *this);
    QPainter painter(&device);
    paint(painter);
}

void PdfTextLayer::addRun(const QString& text, const QFont& font) { runs_.push_back({text, font}); }

bool PdfTextLayer::oneGlyphEach(const QString& text, qsizetype glyphs) {
    // Nearly every run shows one glyph a character, left to right: then the glyphs show the
    // characters in their order, and nothing needs shaping again.
    qsizetype characters = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (!(c.isLowSurrogate() && i > 0 && text.at(i - 1).isHighSurrogate())) ++characters;
        if (c.unicode() >= 0x0590 && (c.direction() == QChar::DirR || c.direction() == QChar::DirAL)) return false;
    }
    return characters == glyphs;
}

std::vector<QString> PdfTextLayer::glyphTexts(const QString& text, const QFont& font, qsizetype glyphs) {
    std::vector<QString> out;
    if (oneGlyphEach(text, glyphs)) {
        out.reserve(size_t(glyphs));
        for (qsizetype i = 0; i < text.size();) {
            const qsizetype n = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
            out.push_back(text.mid(i, n));
            i += n;
        }
        return out;
    }
    // Ligatures, glyphs made of pieces, right-to-left text: the run is shaped again and asked
    // character by character. Glyphs in the order of the characters they show; a glyph that
    // shows several characters comes back for each of them at the same place.
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    if (!line.isValid()) return {};
    QPointF lastPosition(-1e9, -1e9);
    quint32 lastGlyph = 0;
    bool haveLast = false;
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype n = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString chars = text.mid(i, n);
        bool first = true;
        for (const QGlyphRun& run : layout.glyphRuns(int(i), int(n))) {
            const QList<quint32> indexes = run.glyphIndexes();
            const QList<QPointF> positions = run.positions();
            for (qsizetype g = 0; g < indexes.size(); ++g) {
                if (haveLast && indexes[g] == lastGlyph && positions.value(g) == lastPosition) {
                    if (first && !out.empty()) out.back() += chars;
                    first = false;
                    continue;
                }
                out.push_back(first ? chars : QString());
                first = false;
                lastGlyph = indexes[g];
                lastPosition = positions.value(g);
                haveLast = true;
            }
        }
        i += n;
    }
    if (qsizetype(out.size()) != glyphs) return {};
    return out;
}

bool PdfTextLayer::applyTo(const QString& pdfFile) const {
    QFile file(pdfFile);
    if (!file.open(QIODevice::ReadOnly)) return false;
    const QByteArray data = file.readAll();
    file.close();
    const PdfReader reader(data);

    // What each code of each font shows; a code seen with two texts keeps Qt's.
    QHash<int, QMap<int, QString>> learned;
    QSet<QPair<int, int>> conflicting;
    int lastFont = -1;
    QMap<int, QString>* map = nullptr;
    const auto learn = [&](std::pair<int, int> glyph, QStringView text) {
        const auto [font, cid] = glyph;
        if (font < 0 || text.isEmpty()) return;
        if (font != lastFont) {
            map = &learned[font];
            lastFont = font;
        }
        // Most glyphs come again and again: the code already known with this text is done.
        auto known = map->find(cid);
        if (known != map->end()) {
            if (*known == text) return;
            map->erase(known);
            conflicting.insert({font, cid});
        } else if (!conflicting.contains({font, cid})) {
            map->insert(cid, text.toString());
        }
    };

    // The glyphs the page contents show, in file order (the pages' order): the font
    // object ("/F7" is object 7) and the glyph's code. They are learned page by page, so
    // a long job never holds all its glyphs at once; the last run of a page waits for the
    // next page, where more of its glyphs could stand.
    std::vector<std::pair<int, int>> shown;
    std::vector<size_t> runStarts;
    size_t firstRun = 0, glyphs = 0;  // the run of runStarts[0]; all glyphs seen
    const auto learnRuns = [&](bool all) {
        const size_t done = all ? runStarts.size() : runStarts.empty() ? 0 : runStarts.size() - 1;
        for (size_t k = 0; k < done && firstRun + k < runs_.size(); ++k) {
            const size_t from = runStarts[k], to = k + 1 < runStarts.size() ? runStarts[k + 1] : shown.size();
            if (from == to) continue;
            const Run& run = runs_[firstRun + k];
            if (oneGlyphEach(run.text, qsizetype(to - from))) {
                size_t g = from;
                for (qsizetype i = 0; i < run.text.size(); ++g) {
                    const qsizetype n = run.text.at(i).isHighSurrogate() && i + 1 < run.text.size() ? 2 : 1;
                    learn(shown[g], QStringView(run.text).mid(i, n));
                    i += n;
                }
                continue;
            }
            const std::vector<QString> texts = glyphTexts(run.text, run.font, qsizetype(to - from));
            for (size_t g = 0; g < texts.size(); ++g) learn(shown[from + g], texts[g]);
        }
        if (done == 0) return;
        const size_t kept = done < runStarts.size() ? runStarts[done] : shown.size();
        shown.erase(shown.begin(), shown.begin() + qsizetype(kept));
        runStarts.erase(runStarts.begin(), runStarts.begin() + qsizetype(done));
        for (size_t& at : runStarts) at -= kept;
        firstRun += done;
    };
    for (int number : reader.order()) {
        PdfObject o;
        if (!reader.read(number, o) || !o.hasStream || !o.stream.contains(" Tj")) continue;
        if (o.stream.contains("begincmap")) continue;
        const size_t before = shown.size();
        scanGlyphs(o.stream, shown, runStarts);
        glyphs += shown.size() - before;
        learnRuns(false);
    }
    const size_t runs = firstRun + runStarts.size();
    if (glyphs == 0 || runs != runs_.size()) return false;
    learnRuns(true);

    QByteArray update;
    std::vector<std::pair<int, qint64>> written;
    for (auto it = learned.begin(); it != learned.end(); ++it) {
        PdfObject fontObject;
        if (!reader.read(it.key(), fontObject)) continue;
        const int toUnicode = PdfReader::reference(fontObject.dict, "ToUnicode");
        PdfObject cmap;
        if (toUnicode < 0 || !reader.read(toUnicode, cmap) || !cmap.hasStream) continue;
        QMap<int, QString> map = parseToUnicode(cmap.stream);
        for (auto c = it.value().begin(); c != it.value().end(); ++c) map[c.key()] = c.value();
        const QByteArray body = PdfFont::toUnicodeMap(map);
        written.emplace_back(toUnicode, qint64(data.size() + update.size() + 1));
        update += '\n' + QByteArray::number(toUnicode) + " 0 obj\n<< /Length " + QByteArray::number(body.size()) +
                  " >>\nstream\n" + body + "\nendstream\nendobj\n";
    }
    if (written.empty()) return true;

    // An incremental update: the new maps, their cross-reference section and a trailer
    // that points back to the file's own.
    const qsizetype previous = reader.startXref();
    QByteArray trailer = reader.trailer();
    if (previous < 0 || trailer.isEmpty()) return false;
    trailer = trailer.mid(trailer.indexOf("<<") + 2);
    trailer.chop(2);
    update += PdfSyntax::updateEnd(std::move(written), trailer, previous, data.size() + update.size());
    if (!file.open(QIODevice::Append)) return false;
    return file.write(update) == update.size();
}

}  // namespace printing
