#include "platform/print/PdfTextWriter.h"

#include "platform/print/PagePacker.h"
#include "platform/print/PdfFont.h"
#include "platform/print/PdfSyntax.h"

#include <QBuffer>
#include <QFile>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QtGui/private/qfontengine_p.h>
#include <QtGui/private/qpdf_p.h>
#include <QtGui/private/qtextengine_p.h>
#include <algorithm>
#include <cmath>
#include <map>

namespace printing {

namespace {

// QPainter gives an engine its state through this member; the writer's engine, driven by
// the tee rather than by a painter of its own, gets the tee's.
struct EngineState : QPaintEngine {
    static void share(QPaintEngine* engine, QPaintEngineState* state) { static_cast<EngineState*>(engine)->state = state; }
};

// The writer's engine's own data: its current page and objects.
struct EngineData : QPaintEngine {
    static QPdfEnginePrivate* of(QPaintEngine* engine) {
        return static_cast<QPdfEnginePrivate*>((engine->*(&EngineData::d_ptr)).data());
    }
};

// Qt exports nothing of its page stream: its device is reached through a member pointer
// formed in an explicit instantiation, where access is not checked.
template <QIODevice* QPdf::ByteStream::*Member>
struct PageDevice {
    friend QIODevice* pageDevice(QPdf::ByteStream& page) { return page.*Member; }
};
template struct PageDevice<&QPdf::ByteStream::dev>;
QIODevice* pageDevice(QPdf::ByteStream& page);

void putOnPage(QPdfEnginePrivate& d, const QByteArray& bytes) { pageDevice(*d.currentPage)->write(bytes); }

QPaintEngine::PaintEngineFeatures featuresOf(const QPaintEngine* engine) {
    QPaintEngine::PaintEngineFeatures f;
    for (quint32 bit = 1; bit; bit <<= 1)
        if (engine->hasFeature(QPaintEngine::PaintEngineFeatures(QPaintEngine::PaintEngineFeature(bit))))
            f |= QPaintEngine::PaintEngineFeature(bit);
    return f;
}

QPaintEngine* engineOf(QPdfWriter& writer) { return static_cast<QPaintDevice&>(writer).paintEngine(); }

constexpr auto putNumber = &PdfSyntax::putNumber;
constexpr auto rounded = &PdfSyntax::rounded;

void putCode(QByteArray& out, int code) {
    static const char hex[] = "0123456789ABCDEF";
    const char c[4] = {hex[(code >> 12) & 15], hex[(code >> 8) & 15], hex[(code >> 4) & 15], hex[code & 15]};
    out.append(c, 4);
}

}  // namespace

struct PdfTextWriter::Impl {
    QPdfWriter& writer;
    std::map<std::pair<QByteArray, int>, std::unique_ptr<PdfFont>> fonts;  // by file and face
    int lastObject = 0;                                                      // the writer's count at its end

    // A text object left open after a run, so the next run in the same state goes on in it
    // (a page holds hundreds of runs: Chinese, digits and Latin letters each make their own).
    struct Open {
        QPdfEnginePrivate* engine = nullptr;  // none: nothing open
        QPdfPage* page = nullptr;
        qint64 end = 0;  // the page's length after it: anything written since closes it
        QTransform matrix;
        bool local = false;  // with a matrix of its own
        QBrush brush;
        int font = -1;
        double size = 0;
        // The text line's start (device pixels, as written), its stretch and slant; the
        // spacing after each glyph (Tc) in force.
        bool hasLine = false;
        double lineX = 0, lineY = 0, stretch = 1, slant = 0, spacing = 0;
    } open;

    explicit Impl(QPdfWriter& w) : writer(w) {}

    // Ends an open text object; the engine is to write next.
    void close() {
        if (!open.engine) return;
        if (open.engine->currentPage == open.page) putOnPage(*open.engine, "ET\nQ\n");
        open.engine = nullptr;
    }

    // A page's content leaves Qt's writer as a form of its own, which the page shows; Qt
    // would deflate it where the painting waits, here another thread does. The form uses the
    // page's resources.
    struct Form {
        int object;
        QSizeF size;  // points
    };
    std::vector<Form> forms;
    PagePacker packer;

    void movePage(QPdfEnginePrivate& d) {
        close();
        QPdfPage* page = d.currentPage;
        auto* buffer = page ? qobject_cast<QBuffer*>(pageDevice(*page)) : nullptr;
        if (!buffer) return;  // a page grown past what Qt holds in memory stays Qt's
        // Qt's writer ends the page's two opening saves when it writes the page.
        QByteArray content = std::move(buffer->buffer());
        content += "Q Q\n";
        buffer->buffer() = QByteArray();
        buffer->seek(0);
        const int object = int(d.requestObject());
        page->images.append(uint(object));
        buffer->write("q q\n/Im" + QByteArray::number(object) + " Do\n");
        forms.push_back({object, QSizeF(page->pageSize)});
        packer.add(std::move(content));
    }

    PdfFont& fontFor(QFontEngine* engine, const QFontEngine::FaceId& id, QPdfEnginePrivate& d) {
        auto& font = fonts[{id.filename, id.index}];
        if (!font) font = std::make_unique<PdfFont>(engine, int(d.requestObject()));
        return *font;
    }

    struct Glyph {
        double x, y;
        int code;
    };

    // Draws a run as Qt's writer would, but with the glyphs in one array; false where the
    // run is left to Qt's writer.
    bool draw(QPdfEngine& engine, QPdfEnginePrivate& d, const QPointF& p, const QTextItemInt& ti) {
        QFontEngine* fe = ti.fontEngine;
        if (!fe || fe->type() == QFontEngine::Multi) return false;
        if (!d.hasPen || (d.clipEnabled && d.allClipped)) return true;
        if (d.stroker.matrix.type() >= QTransform::TxProject) return false;
        const QFontEngine::FaceId id = fe->faceId();
        if (!d.embedFonts || id.filename.isEmpty() || (fe->fsType & 0x200) || fe->fsType == 2) return false;
        const QGlyphLayout& g = ti.glyphs;
        const bool rtl = ti.flags & QTextItem::RightToLeft;
        for (int i = 0; rtl && i < g.numGlyphs; ++i)
            if (g.justifications[i].nKashidas) return false;

        PdfFont& font = fontFor(fe, id, d);
        if (!d.currentPage->fonts.contains(uint(font.object()))) d.currentPage->fonts.append(uint(font.object()));

        // What each glyph shows: a cluster's characters go with its first glyph. Asked only
        // for a code that has no text yet.
        const bool mapped = ti.logClusters && ti.chars && ti.num_chars > 0;
        const auto textOf = [&](int glyph) {
            const int base = ti.logClusters[0];
            QString text;
            for (int c = 0; c < ti.num_chars; ++c) {
                const int at = ti.logClusters[c] - base;
                if (at < 0 || at >= g.numGlyphs) return QString();
                if (at == glyph) text += ti.chars[c];
            }
            return text;
        };

        // The glyphs' places, as Qt's font engine puts them (getGlyphPositions).
        std::vector<Glyph> glyphs;
        glyphs.reserve(size_t(g.numGlyphs));
        QFixed x = QFixed::fromReal(p.x()), y = QFixed::fromReal(p.y());
        const auto place = [&](int i) {
            const int code = font.code(g.glyphs[i]);
            if (mapped && !font.hasText(code)) font.setText(code, textOf(i));
            glyphs.push_back({(x + g.offsets[i].x).toReal(), (y + g.offsets[i].y).toReal(), code});
        };
        if (rtl) {
            for (int i = g.numGlyphs - 1; i >= 0; --i)
                if (!g.attributes[i].dontPrint) x += g.advances[i] + QFixed::fromFixed(g.justifications[i].space_18d6);
            for (int i = 0; i < g.numGlyphs; ++i) {
                if (g.attributes[i].dontPrint) continue;
                x -= g.advances[i];
                place(i);
                x -= QFixed::fromFixed(g.justifications[i].space_18d6);
            }
        } else {
            for (int i = 0; i < g.numGlyphs; ++i) {
                if (g.attributes[i].dontPrint) continue;
                place(i);
                x += g.advances[i] + QFixed::fromFixed(g.justifications[i].space_18d6);
            }
        }
        if (glyphs.empty()) return true;

        QPdfPage* page = d.currentPage;
        const QBrush brush = d.pen.brush();
        const bool goesOn = open.engine == &d && open.page == page && open.end == pageDevice(*page)->size() &&
                            open.local == d.needsTransform && (!d.needsTransform || open.matrix == d.stroker.matrix) &&
                            open.brush == brush;
        QByteArray out;
        if (!goesOn) {
            close();
            out = "q\n";
            if (d.needsTransform) {
                const QTransform& m = d.stroker.matrix;
                for (double v : {m.m11(), m.m12(), m.m21(), m.m22(), m.dx(), m.dy()}) {
                    putNumber(out, v);
                    out += ' ';
                }
                out += "cm\n";
            }
            putOnPage(d, out);
            // The text is filled with the pen's brush.
            const bool hadPen = d.hasPen;
            d.hasPen = false;
            const QBrush kept = d.brush;
            d.brush = brush;
            engine.setBrush();
            d.hasPen = hadPen;
            d.brush = kept;
            out = "BT\n";
            open = Open{};
            open.engine = &d;
            open.page = page;
            open.matrix = d.stroker.matrix;
            open.local = d.needsTransform;
            open.brush = brush;
        }

        const int synthesized = fe->synthesized();
        const double size = rounded(fe->fontDef.pixelSize);
        const double stretch =
            rounded(synthesized & QFontEngine::SynthesizedStretch ? fe->fontDef.stretch / 100.0 : 1.0);
        const double slant = synthesized & QFontEngine::SynthesizedItalic ? 0.3 : 0;
        if (open.font != font.object() || open.size != size) {
            out += "/F" + QByteArray::number(font.object()) + ' ';
            putNumber(out, size);
            out += " Tf\n";
            open.font = font.object();
            open.size = size;
        }
        const auto run = [&](double dx) {
            // Each glyph lands where the layout put it (within 0.04 px, a hundredth of a
            // millimetre): a line of its own where the baseline moves, the same spacing after
            // each glyph where a justified line spreads them evenly, a kerning number where
            // the font's width and that spacing do not bring it there.
            const double unit = size * stretch / 1000;  // device pixels per thousandth of the size
            const auto widthOf = [&](size_t k) { return font.width(glyphs[k].code) * unit; };
            double pen = 0, baseline = 0;
            bool inArray = false, inHex = false;
            for (size_t k = 0; k < glyphs.size(); ++k) {
                const Glyph& gl = glyphs[k];
                const double gx = gl.x + dx;
                if (k == 0 || std::abs(gl.y - baseline) > 0.001) {
                    if (inHex) out += '>';
                    if (inArray) out += "] TJ\n";
                    baseline = gl.y;
                    double spacing = 0;
                    if (k + 2 < glyphs.size() && std::abs(glyphs[k + 1].y - baseline) <= 0.001) {
                        spacing = glyphs[k + 1].x + dx - gx - widthOf(k);
                        if (std::abs(spacing) <= 0.04) spacing = 0;
                    }
                    spacing = rounded(spacing / stretch);
                    if (spacing != open.spacing) {
                        putNumber(out, spacing);
                        out += " Tc ";
                        open.spacing = spacing;
                    }
                    if (open.hasLine && open.stretch == stretch && open.slant == slant) {
                        // From the last line's start: text space runs right and up.
                        const double ty = rounded(open.lineY - gl.y);
                        const double tx = rounded((gx - open.lineX - slant * ty) / stretch);
                        putNumber(out, tx);
                        out += ' ';
                        putNumber(out, ty);
                        out += " Td [<";
                        open.lineX += stretch * tx + slant * ty;
                        open.lineY -= ty;
                    } else {
                        putNumber(out, stretch);
                        out += slant ? " 0 .3 -1 " : " 0 0 -1 ";
                        putNumber(out, gx);
                        out += ' ';
                        putNumber(out, gl.y);
                        out += " Tm [<";
                        open.hasLine = true;
                        open.lineX = rounded(gx);
                        open.lineY = rounded(gl.y);
                        open.stretch = stretch;
                        open.slant = slant;
                    }
                    inArray = inHex = true;
                    pen = open.lineX;
                } else if (std::abs(gx - pen) > 0.04) {
                    const double adjust = rounded((pen - gx) / unit);
                    if (inHex) out += '>';
                    putNumber(out, adjust);
                    out += '<';
                    inHex = true;
                    pen -= adjust * unit;
                }
                putCode(out, gl.code);
                pen += widthOf(k) + open.spacing * stretch;
            }
            if (inHex) out += '>';
            out += "] TJ\n";
        };
        run(0);
        if (synthesized & QFontEngine::SynthesizedBold) {
            // Bold made by drawing twice: the copy is no text of its own.
            out += "/Span << /ActualText <> >> BDC\n";
            run(0.5 * fe->lineThickness().toReal());
            out += "EMC\n";
        }
        putOnPage(d, out);
        open.end = pageDevice(*page)->size();
        return true;
    }

    // --- the device the painter paints on ---

    // Hands every call to the writer's engine, but draws the text runs itself.
    class TeeEngine : public QPaintEngine {
    public:
        explicit TeeEngine(Impl& owner)
            : QPaintEngine(featuresOf(engineOf(owner.writer))), owner_(owner), inner_(engineOf(owner.writer)) {}
        bool begin(QPaintDevice*) override {
            in()->setPaintDevice(&owner_.writer);
            if (!inner_->begin(&owner_.writer)) return false;
            inner_->setActive(true);
            return true;
        }
        bool end() override {
            owner_.movePage(*EngineData::of(inner_));
            const bool ok = in()->end();
            inner_->setActive(false);
            owner_.lastObject = int(EngineData::of(inner_)->currentObject);
            return ok;
        }
        void updateState(const QPaintEngineState& s) override { in()->updateState(s); }
        void drawPixmap(const QRectF& r, const QPixmap& pm, const QRectF& sr) override { in()->drawPixmap(r, pm, sr); }
        void drawImage(const QRectF& r, const QImage& im, const QRectF& sr, Qt::ImageConversionFlags f) override {
            in()->drawImage(r, im, sr, f);
        }
        void drawTiledPixmap(const QRectF& r, const QPixmap& pm, const QPointF& p) override {
            in()->drawTiledPixmap(r, pm, p);
        }
        void drawPath(const QPainterPath& path) override { in()->drawPath(path); }
        void drawPolygon(const QPointF* p, int n, PolygonDrawMode m) override { in()->drawPolygon(p, n, m); }
        void drawPolygon(const QPoint* p, int n, PolygonDrawMode m) override { in()->drawPolygon(p, n, m); }
        void drawLines(const QLineF* l, int n) override { in()->drawLines(l, n); }
        void drawLines(const QLine* l, int n) override { in()->drawLines(l, n); }
        void drawRects(const QRectF* r, int n) override { in()->drawRects(r, n); }
        void drawRects(const QRect* r, int n) override { in()->drawRects(r, n); }
        void drawEllipse(const QRectF& r) override { in()->drawEllipse(r); }
        void drawEllipse(const QRect& r) override { in()->drawEllipse(r); }
        void drawPoints(const QPointF* p, int n) override { in()->drawPoints(p, n); }
        void drawPoints(const QPoint* p, int n) override { in()->drawPoints(p, n); }
        void drawTextItem(const QPointF& p, const QTextItem& item) override {
            EngineState::share(inner_, state);
            if (!inner_->isActive()) return;
            if (!owner_.draw(*static_cast<QPdfEngine*>(inner_), *EngineData::of(inner_), p,
                             static_cast<const QTextItemInt&>(item)))
                in()->drawTextItem(p, item);
        }
        Type type() const override { return inner_->type(); }

    private:
        // The writer's engine, to write: an open text object is ended first.
        QPaintEngine* in() {
            owner_.close();
            EngineState::share(inner_, state);
            return inner_;
        }
        Impl& owner_;
        QPaintEngine* inner_;
    };

    class TeeDevice : public QPaintDevice {
    public:
        explicit TeeDevice(Impl& owner) : writer_(owner.writer), engine_(owner) {}
        QPaintEngine* paintEngine() const override { return const_cast<TeeEngine*>(&engine_); }

    protected:
        int metric(PaintDeviceMetric m) const override {
            switch (m) {
            case PdmWidth: return writer_.width();
            case PdmHeight: return writer_.height();
            case PdmWidthMM: return writer_.widthMM();
            case PdmHeightMM: return writer_.heightMM();
            case PdmNumColors: return writer_.colorCount();
            case PdmDepth: return writer_.depth();
            case PdmDpiX: return writer_.logicalDpiX();
            case PdmDpiY: return writer_.logicalDpiY();
            case PdmPhysicalDpiX: return writer_.physicalDpiX();
            case PdmPhysicalDpiY: return writer_.physicalDpiY();
            case PdmDevicePixelRatio: return int(writer_.devicePixelRatio());
            case PdmDevicePixelRatioScaled: return int(writer_.devicePixelRatioF() * devicePixelRatioFScale());
            }
            return 0;
        }

    private:
        QPdfWriter& writer_;
        TeeEngine engine_;
    };

    TeeDevice device{*this};
};

PdfTextWriter::PdfTextWriter(QPdfWriter& writer) : d(std::make_unique<Impl>(writer)) {}

PdfTextWriter::~PdfTextWriter() = default;

QPaintDevice* PdfTextWriter::device() { return &d->device; }

void PdfTextWriter::endPage() { d->movePage(*EngineData::of(engineOf(d->writer))); }

bool PdfTextWriter::finish(const QString& pdfFile) {
    const std::vector<QByteArray>& packed = d->packer.packed();
    if (d->fonts.empty() && d->forms.empty()) return true;
    QFile file(pdfFile);
    if (!file.open(QIODevice::ReadWrite)) return false;
    // Qt's writer ends the file with its trailer: "trailer << … >> startxref N %%EOF".
    const qint64 size = file.size();
    const qint64 tailAt = std::max<qint64>(0, size - 4096);
    if (!file.seek(tailAt)) return false;
    const QByteArray tail = file.read(size - tailAt);
    const qsizetype xrefAt = tail.lastIndexOf("startxref");
    const qsizetype trailerAt = tail.lastIndexOf("trailer");
    if (xrefAt < 0 || trailerAt < 0 || trailerAt > xrefAt) return false;
    bool ok = false;
    const qint64 previous = tail.mid(xrefAt + 9).trimmed().split('\n').value(0).trimmed().toLongLong(&ok);
    if (!ok) return false;
    const qsizetype open = tail.indexOf("<<", trailerAt), close = tail.lastIndexOf(">>", xrefAt);
    if (open < 0 || close < open) return false;
    QByteArray dict = tail.mid(open + 2, close - open - 2);
    static const QRegularExpression sizeKey(QStringLiteral("/Size\\s+(\\d+)"));
    const auto m = sizeKey.match(QString::fromLatin1(dict));
    int next = std::max(d->lastObject, m.hasMatch() ? m.captured(1).toInt() : 0);
    if (m.hasMatch()) dict.remove(m.capturedStart(), m.capturedLength());

    QByteArray update = "\n";
    std::vector<std::pair<int, qint64>> offsets;
    // Qt's writer numbers a page's content, its length and then its resources right after
    // the form made for it: the form names those resources where the file shows them there.
    QByteArray xrefHead;
    if (file.seek(previous)) xrefHead = file.read(64);
    const qsizetype entries = xrefHead.startsWith("xref\n") ? xrefHead.indexOf('\n', 5) + 1 : 0;
    const auto resourcesOf = [&](int form) -> QByteArray {
        const int number = form + 3;
        if (entries <= 0 || !file.seek(previous + entries + 20 * qint64(number))) return {};
        bool known = false;
        const qint64 at = file.read(20).left(10).toLongLong(&known);
        if (!known || at <= 0 || !file.seek(at)) return {};
        const QByteArray head = QByteArray::number(number) + " 0 obj\n<<\n/ColorSpace";
        if (file.read(head.size()) != head) return {};
        return " /Resources " + QByteArray::number(number) + " 0 R";
    };
    for (size_t i = 0; i < d->forms.size() && i < packed.size(); ++i) {
        const Impl::Form& form = d->forms[i];
        const QByteArray resources = resourcesOf(form.object);
        offsets.emplace_back(form.object, size + update.size());
        update += QByteArray::number(form.object) + " 0 obj\n<< /Type /XObject /Subtype /Form /BBox [0 0 " +
                  QByteArray::number(form.size.width()) + ' ' + QByteArray::number(form.size.height()) + ']' +
                  resources + " /Length " + QByteArray::number(packed[i].size()) +
                  " /Filter /FlateDecode >>\nstream\n" + packed[i] + "\nendstream\nendobj\n";
    }
    for (const auto& [key, font] : d->fonts)
        for (const auto& [number, body] : font->objects(next)) {
            offsets.emplace_back(number, size + update.size());
            update += QByteArray::number(number) + " 0 obj\n" + body + "\nendobj\n";
        }
    update += PdfSyntax::updateEnd(std::move(offsets), dict.trimmed() + "\n/Size " + QByteArray::number(next), previous,
                                   size + update.size());
    return file.seek(size) && file.write(update) == update.size() && file.flush();
}

}  // namespace printing
