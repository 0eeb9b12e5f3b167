// The stored form: what is saved comes back, byte for byte, and damage never crashes.

#include "SampleDocument.h"
#include "platform/richtext/Compression.h"
#include "platform/richtext/StoredForm.h"
#include "tests/fixtures/TestEnv.h"

#include <QLoggingCategory>
#include <QRandomGenerator>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <gtest/gtest.h>
#include <zlib.h>

using namespace richtext;

namespace {

// Turns the items into strings in walking order, so comparing two lists compares place, kind,
// style, tag, hint and text, and also the order and number of items.
QStringList describe(const Document& doc) {
    QStringList out;
    doc.walkAllItems([&](const Item& it) {
        // Tag, hint and text go in through one arg() call, which replaces them together; a percent
        // sign and digit inside one of them is not taken for a placeholder.
        out << QStringLiteral("%1/%2/%3/%4/%5/%6/%7/%8:%9")
                   .arg(int(it.part)).arg(int(it.kind)).arg(it.depth).arg(it.row).arg(it.column)
                   .arg(it.styleNo).arg(it.tag, it.hint, doc.itemText(it));
    });
    return out;
}

// Equal bytes, or where they part and what surrounds that spot.
::testing::AssertionResult sameBytes(const QByteArray& a, const QByteArray& b) {
    if (a == b) return ::testing::AssertionSuccess();
    // Stops at the first differing byte, or at the end of the shorter array when one is the
    // beginning of the other. The message shows up to 16 bytes before that spot and 40 in all: for
    // a difference at 100, bytes 84 to 123.
    int i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
    return ::testing::AssertionFailure() << "sizes " << a.size() << "/" << b.size() << ", first difference at "
                                         << i << ": " << a.mid(std::max(0, i - 16), 40).toHex(' ').constData()
                                         << " vs " << b.mid(std::max(0, i - 16), 40).toHex(' ').constData();
}

}  // namespace

TEST(StoredForm, EveryKindRoundTripsByteForByte) {
    Document doc;
    sample::fillEveryKind(doc);
    const QByteArray first = StoredForm::save(doc);
    ASSERT_TRUE(first.startsWith("-8 "));

    Document back;
    ASSERT_TRUE(StoredForm::load(back, first).ok);
    // Saving what was loaded has to give the same bytes, which also catches losses that describe()
    // does not list.
    EXPECT_TRUE(sameBytes(StoredForm::save(back), first));
    EXPECT_EQ(describe(back), describe(doc));
    EXPECT_EQ(back.pageSetup(), doc.pageSetup());
    EXPECT_EQ(back.styles().textStyleCount(), doc.styles().textStyleCount());
    EXPECT_FALSE(back.isModified());

    const QByteArray zipped = Compression::compress(first);
    ASSERT_GE(zipped.size(), 2);
    // 0x78 0x9C is the zlib header for a 32 KiB window and the default level. A change of
    // compression level would show here.
    EXPECT_EQ(quint8(zipped[0]), 0x78);
    EXPECT_EQ(quint8(zipped[1]), 0x9C);
    bool ok = false;
    Document third;
    ASSERT_TRUE(StoredForm::load(third, Compression::inflate(zipped, &ok)).ok);
    EXPECT_TRUE(ok);
    // Needs the compression to be repeatable too: the same input must give the same compressed
    // bytes.
    EXPECT_TRUE(sameBytes(Compression::compress(StoredForm::save(third)), zipped));
}

TEST(StoredForm, KeepsWhatTheCallersRelyOn) {
    Document doc;
    sample::fillEveryKind(doc);
    Document back;
    ASSERT_TRUE(StoredForm::load(back, StoredForm::save(doc)).ok);

    // A tag used twice would keep its last item, so this relies on fillEveryKind giving its tagged
    // items different tags.
    QMap<QString, Item> byTag;
    back.walkAllItems([&](const Item& it) {
        if (!it.tag.isEmpty()) byTag.insert(it.tag, it);
    });
    // Asserted before the lookups because operator[] on this map inserts a default item for a tag
    // that is not there.
    ASSERT_TRUE(byTag.contains("GUID-PIC"));
    EXPECT_EQ(byTag["GUID-PIC"].kind, ItemKind::Picture);
    EXPECT_EQ(back.pictureName(byTag["GUID-PIC"]), ".JPG");
    EXPECT_EQ(back.pictureAlign(byTag["GUID-PIC"]), VAlign::Middle);
    EXPECT_EQ(back.picture(byTag["GUID-PIC"]).size(), QSize(24, 16));
    EXPECT_TRUE(back.isChecked(byTag["GUID-CHK"]));
    EXPECT_EQ(byTag["GUID-CHK"].hint, "已查");
    EXPECT_EQ(byTag["GUID-LINE"].kind, ItemKind::HLine);
    EXPECT_EQ(byTag["DG-01"].kind, ItemKind::Table);
    EXPECT_EQ(byTag["GUID-NESTED"].depth, 2);
    EXPECT_EQ(byTag["GUID-FOOT"].part, Part::Footer);
    EXPECT_EQ(byTag["GUID-DEPT"].part, Part::Header);
    EXPECT_EQ(byTag["GUID-NAME"].hint, "姓名");

    QTextTable* merged = back.table(byTag["DG-01"]);
    ASSERT_NE(merged, nullptr);
    EXPECT_EQ(merged->cellAt(0, 0).columnSpan(), 2);
    EXPECT_EQ(merged->cellAt(1, 2).rowSpan(), 2);
    // Cells are addressed by row and column of the full grid. Row 2, column 1 stands left of the
    // tall merged cell and keeps its own text, while the position covered by the top row's merge
    // has no items.
    EXPECT_EQ(back.cellItems(byTag["DG-01"], 2, 1).front().tag, "GUID-CELL2");
    EXPECT_TRUE(back.cellItems(byTag["DG-01"], 0, 1).empty()) << "merged away";
}

TEST(StoredForm, DamagedInputLoadsWhatItCanAndSaysSo) {
    Document doc;
    sample::fillEveryKind(doc);
    const QByteArray good = StoredForm::save(doc);
    QLoggingCategory::setFilterRules("qt.gui.imageio.jpeg=false");  // damaged pictures are expected here
    // A fixed seed gives the same damage in each run, so a failure can be repeated.
    QRandomGenerator rng(20261215);
    // Tries beginnings of the good bytes in steps of 11, from the empty one on. Each is
    // incomplete, so each has to be reported with a message, whatever part of it was loaded.
    for (int cut = 0; cut < good.size(); cut += 11) {
        Document back;
        const LoadResult res = StoredForm::load(back, good.left(cut));
        EXPECT_FALSE(res.ok) << "cut at " << cut;
        EXPECT_FALSE(res.message.isEmpty());
    }
    for (int i = 0; i < 200; ++i) {
        QByteArray bad = good;
        // One to four flips by turns: i = 0 gives one, i = 3 four, i = 4 one again.
        for (int flips = 0; flips < 1 + i % 4; ++flips) {
            // Leaves the three bytes \"-8 \" alone, so that the damage reaches the code behind the
            // check for them. With 1000 bytes the draw is 0 to 996 and the place 3 to 999.
            const int at = 3 + int(rng.bounded(quint32(bad.size() - 3)));
            bad[at] = char(bad[at] ^ (1 << rng.bounded(8)));
        }
        Document back;
        StoredForm::load(back, bad);  // must not crash; the result may be either
        // Saving walks whatever the damaged bytes left in the document, and inserting into a fresh
        // one tries the other way in with the same bytes.
        StoredForm::save(back);
        Document into;
        QTextCursor c(into.part(Part::Body));
        StoredForm::insert(into, c, bad);
    }
}

TEST(StoredForm, RefusesWhatIsNotOurs) {
    Document doc;
    QTextCursor c(doc.part(Part::Body));
    doc.insertText(c, "keep", 0);
    // Nothing at all, the opening bytes with nothing after them, and another format. The document
    // is shared by the rounds, so a refusal that cleared it would show at once.
    for (const QByteArray& bytes : {QByteArray(), QByteArray("-8 "), QByteArray("{\\rtf1 hello}")}) {
        const LoadResult res = StoredForm::load(doc, bytes);
        EXPECT_FALSE(res.ok);
        EXPECT_EQ(doc.part(Part::Body)->toPlainText(), "keep") << "a foreign body loses nothing";
    }
}

TEST(StoredForm, InsertMergesStylesAndIsOneUndoStep) {
    Document source;
    TextStyle red = source.styles().textStyle(0);
    red.color = Qt::red;
    const int redNo = source.styles().findOrAppendTextStyle(red);  // 3 in source
    QTextCursor sc(source.part(Part::Body));
    source.insertText(sc, "红字", redNo, "T-RED");
    const QByteArray bytes = StoredForm::save(source);

    Document target;
    // Gives the target a different style under the number the source uses for red. Copying the
    // item's number unchanged would turn the inserted text blue.
    TextStyle blue = target.styles().textStyle(0);
    blue.color = Qt::blue;
    target.styles().findOrAppendTextStyle(blue);  // takes number 3 here
    QTextCursor c(target.part(Part::Body));
    target.insertText(c, "前后", 0);
    c.setPosition(1);
    ASSERT_TRUE(StoredForm::insert(target, c, bytes).ok);
    EXPECT_EQ(target.part(Part::Body)->toPlainText(), "前红字后");
    // Position 2 lies between the two inserted characters. The colour is compared and not the
    // number, since the style may have another number in the target.
    const Item red2 = target.itemAt(Part::Body, 2);
    EXPECT_EQ(red2.tag, "T-RED");
    EXPECT_EQ(target.styles().textStyle(red2.styleNo).color, QColor(Qt::red));
    // A single undo has to take out the whole insertion and leave the text typed before it.
    target.part(Part::Body)->undo();
    EXPECT_EQ(target.part(Part::Body)->toPlainText(), "前后");

    // The source's body goes into the footer here. The first one fills the empty footer without a
    // blank paragraph before it; the second starts a new paragraph, hence one line break in the
    // result.
    ASSERT_TRUE(StoredForm::append(target, Part::Footer, bytes).ok);
    ASSERT_TRUE(StoredForm::append(target, Part::Footer, bytes).ok);
    EXPECT_EQ(target.part(Part::Footer)->toPlainText(), "红字\n红字") << "each appended one starts a paragraph";
}

// A template or a pasted piece put into a record keeps its merged cells, as loading does.
TEST(StoredForm, InsertKeepsMergedCells) {
    Document source;
    sample::fillEveryKind(source);
    const QByteArray bytes = StoredForm::save(source);
    Document loaded, inserted;
    ASSERT_TRUE(StoredForm::load(loaded, bytes).ok);
    QTextCursor at(inserted.part(Part::Body));
    ASSERT_TRUE(StoredForm::insert(inserted, at, bytes).ok);
    // The loaded and the inserted document go through the same checks, as the two ways in must
    // agree on the spans.
    for (Document* d : {&loaded, &inserted}) {
        QTextTable* merged = nullptr;
        d->walkItems(Part::Body, [&](const Item& it) {
            if (it.tag == "DG-01") merged = d->table(it);
        });
        ASSERT_NE(merged, nullptr);
        EXPECT_EQ(merged->cellAt(0, 0).columnSpan(), 2);
        EXPECT_EQ(merged->cellAt(1, 2).rowSpan(), 2);
    }
}

// A small stream that swells to a huge one (a zlib bomb) is stopped at the cap while it is
// inflated: in about the time inflating up to the cap takes, and holding nothing of it.
// Bodies within the cap come out whole, also those beyond what the first pass keeps.
TEST(Compression, InflatingStopsAtTheCap) {
    // Zeroed fields make zlib use its own allocation functions.
    z_stream s{};
    ASSERT_EQ(deflateInit(&s, 1), Z_OK);
    static const QByteArray zeros(1024 * 1024, '\0');
    QByteArray bomb;
    char buf[64 * 1024];
    // Rounds 0 to 255 feed 1 MiB of zeros each; round 256 feeds nothing and finishes the stream.
    for (int i = 0; i <= 256; ++i) {
        s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.constData()));
        s.avail_in = i < 256 ? uInt(zeros.size()) : 0;
        int rc;
        // A completely filled buffer means deflate may hold more output, so it is called again
        // until it leaves room. The last round goes on until zlib reports the end of the stream,
        // without which the data would count as truncated.
        do {
            s.next_out = reinterpret_cast<Bytef*>(buf);
            s.avail_out = sizeof buf;
            rc = deflate(&s, i < 256 ? Z_NO_FLUSH : Z_FINISH);
            bomb.append(buf, qsizetype(sizeof buf - s.avail_out));
        } while (s.avail_out == 0 || (i == 256 && rc != Z_STREAM_END));
    }
    deflateEnd(&s);
    ASSERT_LT(bomb.size(), 2 * 1024 * 1024);   // 256 MiB of zeros
    // Both caps lie far below the 256 MiB. The time allowed grows with the cap: 240 ms for 1 MiB,
    // 1480 ms for 32 MiB.
    for (const qsizetype capMb : {1, 32}) {
        SCOPED_TRACE(capMb);
        const qint64 start = fixtures::threadCpuMs();
        const Compression::Inflated r = Compression::inflateStream(bomb, capMb * 1024 * 1024);
        EXPECT_EQ(r.status, Compression::Inflated::OverLimit);
        EXPECT_TRUE(r.data.isEmpty());
        // Generous for a busy machine: growing the output piece by piece took 10 s here for 64 MiB.
        EXPECT_LT(fixtures::threadCpuMs() - start, 200 + capMb * 40);
    }
    QByteArray text;
    for (int i = 0; text.size() < 6 * 1024 * 1024; ++i) text += QByteArray::number(i * 7919 % 100003) + ' ';
    const QByteArray z = Compression::compress(text);
    // A cap of -1 sets no limit, and a cap of exactly the text's size still lets it through. One
    // byte less, tried after the loop, is over the limit.
    for (const qsizetype cap : {qsizetype(-1), text.size(), qsizetype(64) * 1024 * 1024}) {
        const Compression::Inflated whole = Compression::inflateStream(z, cap);
        EXPECT_EQ(whole.status, Compression::Inflated::Whole);
        EXPECT_TRUE(whole.data == text);
    }
    EXPECT_EQ(Compression::inflateStream(z, text.size() - 1).status, Compression::Inflated::OverLimit);
    // Truncated data, unlike data over the cap, keeps what was inflated: it must be a true
    // beginning of the text and more than 4 MiB of its roughly 6.
    const Compression::Inflated cut = Compression::inflateStream(z.left(z.size() * 4 / 5), -1);
    EXPECT_EQ(cut.status, Compression::Inflated::Truncated);
    EXPECT_TRUE(text.startsWith(cut.data));
    EXPECT_GT(cut.data.size(), 4 * 1024 * 1024);
}

TEST(Compression, InflateTellsTruncationFromGarbage) {
    const QByteArray text = QByteArray("病历正文").repeated(500);
    const QByteArray z = Compression::compress(text);
    bool ok = false, complete = false;
    EXPECT_EQ(Compression::inflate(z, &ok, &complete), text);
    EXPECT_TRUE(ok && complete);
    // `complete` is still true from the call before, so inflate itself has to set it to false. A
    // cut stream counts as ok but not complete.
    const QByteArray part = Compression::inflate(z.left(z.size() / 2), &ok, &complete);
    EXPECT_TRUE(ok);
    EXPECT_FALSE(complete);
    EXPECT_TRUE(text.startsWith(part));
    Compression::inflate("-8 ", &ok);
    EXPECT_FALSE(ok);
    // Empty input is no error here and inflates to nothing, whereas StoredForm::load refuses an
    // empty body.
    EXPECT_TRUE(Compression::inflate({}, &ok).isEmpty());
    EXPECT_TRUE(ok);
}
