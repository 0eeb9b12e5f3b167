/*
 * Builds the scratch environment that the document tests run in and supplies the sample documents,
 * elements and stored bodies they work on. setUpFor has to succeed first, because putRow, value,
 * count and shownTexts go through the data module and box hook it creates; tearDownAll releases
 * them again. The body helpers build on one another: textBody makes a document, zlibBody
 * compresses what rawBody saves, and encodedBody passes such bytes through the codec library.
 * Trouble in the helpers is recorded as a test failure while the call still returns, so a caller
 * goes on with an empty or false result.
 */
#include "tests/document/DocTestBase.h"

#include "core/ConfigManage.h"
#include "core/TAccessDateBase.h"
#include "core/TSqlDateBase.h"
#include "outside/Plexcodec/Plexcodec.h"
#include "platform/db/DbQuery.h"
#include "platform/os/ProgramInfo.h"
#include "platform/richtext/Compression.h"
#include "platform/richtext/StoredForm.h"
#include "tests/fixtures/SchemaFixture.h"
#include "tests/fixtures/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLibrary>
#include <QTextCursor>
#include <QTextTable>

namespace doctest {

bool DocTestBase::setUpFor(db::Engine engine, bool withCodec) {
    folder = fixtures::scratchDir();
    os::setProgramFolderForTesting(folder);
    ConfigManage::ResetForTesting();
    QDir(folder).mkpath(QStringLiteral("data"));
    EXPECT_TRUE(QFile::copy(fixtures::sourceDir() + QStringLiteral("/data/doc.xml"), folder + QStringLiteral("/data/doc.xml")));
    if (withCodec) {
        EXPECT_TRUE(QFile::copy(fixtures::binDir() + QStringLiteral("/libPlexcodec.so"),
                                folder + QStringLiteral("/libPlexcodec.so")));
    }

    mod = std::make_unique<TDMod>();
    db::ConnectionParams params;
    // The class behind mod->db and the number in ConKind are chosen together: TSqlDateBase with 1,
    // TAccessDateBase with 2. A change to one branch has to keep the pair matched.
    if (engine == db::Engine::Postgres) {
        auto p = fixtures::schemaPgDb();
        if (!p) {
            ADD_FAILURE() << "no PostgreSQL database";
            return false;
        }
        params = *p;
        mod->db = std::make_unique<TSqlDateBase>();
        mod->ConKind = 1;
    } else {
        params = fixtures::schemaSqliteDb();
        mod->db = std::make_unique<TAccessDateBase>();
        mod->ConKind = 2;
    }
    if (!mod->db->MainConnection.open(params)) {
        ADD_FAILURE() << qPrintable(mod->db->MainConnection.lastError());
        return false;
    }
    // The hook reads nextAnswer when a box appears, not when it is installed, so a test can change
    // the answer between two boxes. It captures this, so it must not outlive the fixture.
    boxes = std::make_unique<ui::MessageBoxHook>([this](ui::BoxRequest& r) {
        return r.kind == ui::BoxKind::YesNo ? nextAnswer : int(ui::Ok);
    });
    editor = std::make_unique<richtext::PageView>();
    // The file copies above are checked with EXPECT_TRUE, which does not stop the function; asking
    // for any failure here turns a failed copy into false as well.
    return !::testing::Test::HasFailure();
}

void EngineDocTest::SetUp() {
    if (GetParam() == db::Engine::Postgres) {
        EMR_NEED_PG(pg);
        (void)pg;
    }
    // ASSERT_TRUE leaves only this function. A derived SetUp goes on running after a failure or
    // skip here, and therefore has to ask ready() before it uses mod.
    ASSERT_TRUE(setUpFor(GetParam()));
}

void DocTestBase::tearDownAll() {
    // Released in the reverse order of creation, with the program folder override dropped last.
    // Resetting an empty pointer does nothing, so this also works after a setUpFor that gave up
    // halfway.
    editor.reset();
    boxes.reset();
    mod.reset();
    os::setProgramFolderForTesting(QString());
}

QString DocTestBase::putRow(const QString& table, const QList<QPair<QString, QVariant>>& values) {
    db::Query q(&mod->db->MainConnection);
    // The condition is never true: the query brings the table's columns but no rows, which is
    // enough to append one through it.
    q.setSql(QStringLiteral("select * from %1 where 1 = 2").arg(table));
    if (!q.open() || !q.append()) {
        ADD_FAILURE() << qPrintable(q.lastError());
        return {};
    }
    // Columns that are not listed are not set here, so the table must accept a row without them.
    for (const auto& [f, v] : values) q.setValue(f, v);
    if (!q.post()) {
        ADD_FAILURE() << qPrintable(q.lastError());
        return {};
    }
    return q.lastInsertKey().toString();
}

QVariant DocTestBase::value(const QString& sql, const QVariantList& values) {
    db::Query q(&mod->db->MainConnection);
    q.setSql(sql);
    q.setValues(values);
    if (!q.open()) {
        ADD_FAILURE() << qPrintable(q.lastError());
        return {};
    }
    // No rows and a failed query both give an invalid QVariant, but only the failed query is
    // recorded as a test failure. count turns either into 0.
    return q.isEmpty() ? QVariant() : q.value(0, 0);
}

int DocTestBase::count(const QString& table) {
    return value(QStringLiteral("select count(*) from %1").arg(table)).toInt();
}

QStringList DocTestBase::shownTexts() const {
    QStringList texts;
    for (const ui::BoxRequest& r : boxes->shown()) texts << r.text;
    return texts;
}

QStringList describe(const richtext::Document& doc) {
    QStringList out;
    doc.walkAllItems([&](const richtext::Item& it) {
        // Only text items fill the fourth field; for other kinds it stays empty between its
        // slashes. Slashes inside a text are not escaped, so compare the strings whole and do not
        // split them.
        out << QStringLiteral("%1/%2/%3/%4/%5/%6")
                   .arg(int(it.part))
                   .arg(it.depth)
                   .arg(int(it.kind))
                   .arg(it.kind == richtext::ItemKind::Text ? doc.itemText(it) : QString())
                   .arg(it.tag)
                   .arg(it.styleNo);
    });
    return out;
}

void fillRecord(richtext::Document& doc) {
    QTextCursor h(doc.part(richtext::Part::Header));
    doc.insertText(h, QStringLiteral("某某医院 "), 0);
    doc.insertText(h, QStringLiteral("内科"), 1, QStringLiteral("K-HEAD"));

    QTextCursor f(doc.part(richtext::Part::Footer));
    doc.insertText(f, QStringLiteral("第1页"), 1, QStringLiteral("K-FOOT"));

    QTextCursor c(doc.part(richtext::Part::Body));
    doc.insertText(c, QStringLiteral("主诉："), 0);
    doc.insertText(c, QStringLiteral("发热三天"), 1, QStringLiteral("K-TEXT"));
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    doc.insertPicture(c, image, QStringLiteral(".BMP"), richtext::VAlign::Middle, QStringLiteral("K-PIC"));
    doc.insertCheckBox(c, true, QStringLiteral("K-CHECK"));
    // Starts a new paragraph, so that the table does not follow directly on the line with the
    // picture and check box.
    c.insertBlock();
    QTextTable* t = doc.insertTable(c, 2, 2, {}, QStringLiteral("K-TABLE"));
    QTextCursor cell = t->cellAt(0, 1).firstCursorPosition();
    doc.insertText(cell, QStringLiteral("体温36.5"), 1, QStringLiteral("K-CELL"));
    QTextCursor outer = t->cellAt(1, 0).firstCursorPosition();
    // The nested table gets no tag of its own, unlike the outer one with "K-TABLE"; only the text
    // inside it carries an element.
    QTextTable* inner = doc.insertTable(outer, 1, 1);
    QTextCursor ic = inner->cellAt(0, 0).firstCursorPosition();
    doc.insertText(ic, QStringLiteral("脉搏80"), 1, QStringLiteral("K-NEST"));
}

TDocKey fullKey(const QString& guid) {
    TDocKey k;
    k.GUID = guid;
    k.DateGroupNo = QStringLiteral("");
    k.kind = QStringLiteral("有备选项");
    k.Must = true;
    k.IsMutile = true;
    k.datevalue = {QStringLiteral("发热"), QStringLiteral("咳嗽")};
    k.DefineStr = QStringLiteral("无");
    k.DateFiled = QStringLiteral("住院号");
    k.TimeFormate = QStringLiteral("yyyy-mm-dd");
    k.DateFiledTimeFormate = QStringLiteral("yyyy年mm月dd日");
    k.SplitStr = QStringLiteral("、");
    // This is the two datevalue entries joined by SplitStr, so the three fields have to be changed
    // together.
    k.resulttext = QStringLiteral("发热、咳嗽");
    k.BdsKind = QStringLiteral("分数表达式");
    k.bdsvalues = {QStringLiteral("1"), QStringLiteral("2")};
    k.fontname = QStringLiteral("宋体");
    k.fontsize = -11;
    k.fontcolor = 16711680;
    k.ShowLine = true;
    return k;
}

QByteArray rawBody(const richtext::Document& doc) { return richtext::StoredForm::save(doc); }

QByteArray zlibBody(const richtext::Document& doc) { return richtext::Compression::compress(rawBody(doc), 6); }

QByteArray textBody(const QString& text) {
    richtext::Document doc;
    QTextCursor c(doc.part(richtext::Part::Body));
    doc.insertText(c, text, 0);
    return zlibBody(doc);
}

QString knownItem(int i) {
    static const int ids[] = {1, 2, 3, 10, 11, 12, 13, 14, 15, 16, 20, 21, 22, 23, 30, 31, 32, 40, 41, 42};
    // The list has 20 ids, so knownItem(3) is "10" and knownItem(20) is "1" again. The index must
    // not be negative, since the remainder would then be negative too.
    return QString::number(ids[i % int(std::size(ids))]);
}

QByteArray encodedBody(const QByteArray& zlib) {
    // Loaded from the build's binary folder, not the scratch folder, so bodies can be encoded even
    // in a test set up without the codec.
    QLibrary lib(fixtures::binDir() + QStringLiteral("/libPlexcodec.so"));
    auto encode = reinterpret_cast<PlexcodecEntry>(lib.resolve(PLEXCODEC_ENCODE));
    QByteArray out;
    if (!encode || !encode(&zlib, &out)) ADD_FAILURE() << "codec not usable";
    return out;
}

}  // namespace doctest
