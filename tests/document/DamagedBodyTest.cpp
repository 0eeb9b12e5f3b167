// Damaged stored bodies are refused, never opened in part: the loader answers false with one
// message, the page stays empty and unmodified, and nothing can be saved over the row.
// Decoding is bounded: a body beyond the inflated cap is refused, one huge paragraph opens
// in time proportional to its size, a stream that holds no stored form is refused at its
// first bytes.
#include "tests/document/DocTestBase.h"
#include "tests/document/DataGroupTestSupport.h"

#include "core/ConfigManage.h"
#include "core/StoredBody.h"
#include "platform/richtext/Compression.h"
#include "platform/richtext/StoredForm.h"
#include "tests/fixtures/TestEnv.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTextCursor>

namespace {

using namespace doctest;

enum class Loader { Record, Nursing, Template, SubTemplate };

class DamagedBody : public EngineDocTest {
protected:
    void SetUp() override {
        EngineDocTest::SetUp();
        if (!ready()) return;
        fillRecord(source);
        TDoc builder;
        builder.GUID = QStringLiteral("DOC-1");
        builder.AddKey(fullKey(QStringLiteral("K-TEXT")));
        ASSERT_TRUE(builder.BuildXml());
        sidecar = builder.SidecarBytes();
        // A small cap, so the case beyond it stays small too.
        QFile ini(folder + QStringLiteral("/ConfigEMR.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[Option]\r\nMaxInflatedMB=1\r\n");
        ini.close();
        ConfigManage::ResetForTesting();
    }

    // Stores the body where the loader reads it; the row's key.
    QString store(Loader loader, const QByteArray& body) {
        switch (loader) {
        case Loader::Record: return putRow("EMR_BGBLB", {{"BLNR", body}, {"ZSK", sidecar}, {"iszip", 1}});
        case Loader::Nursing: return putRow("EMR_NURSEHULI", {{"BLNR", body}, {"ZSK", sidecar}, {"iszip", 1}});
        case Loader::Template: return putRow("Emr_BlGSNew", {{"GsRL", body}, {"XML", sidecar}, {"iszip", 1}});
        case Loader::SubTemplate:
            putRow("EMR_SUBMB", {{"SUBMBBH", "S1"}, {"SUBMB", body}, {"XML", sidecar}, {"iszip", 1}});
            return QStringLiteral("S1");
        }
        return {};
    }
    bool load(TDoc& doc, Loader loader, const QString& no) {
        switch (loader) {
        case Loader::Record: return doc.LoadRecord(*editor, no, false);
        case Loader::Nursing: return doc.LoadRecord(*editor, no, true);
        case Loader::Template: return doc.LoadTemplate(*editor, no);
        case Loader::SubTemplate: return doc.LoadSubTemplate(*editor, no);
        }
        return false;
    }
    bool save(TDoc& doc, Loader loader, const QString& no) {
        switch (loader) {
        case Loader::Record:
        case Loader::Nursing: return doc.SaveRecord(*editor, no, false);
        case Loader::Template: return doc.SaveTemplate(*editor, no);
        case Loader::SubTemplate: return doc.SaveSubTemplate(*editor, no);
        }
        return false;
    }
    QByteArray stored(Loader loader, const QString& no) {
        switch (loader) {
        case Loader::Record: return value("select BLNR from EMR_BGBLB where BH = ?", {no.toInt()}).toByteArray();
        case Loader::Nursing: return value("select BLNR from EMR_NURSEHULI where BH = ?", {no.toInt()}).toByteArray();
        case Loader::Template: return value("select GsRL from Emr_BlGSNew where GSBH = ?", {no.toInt()}).toByteArray();
        case Loader::SubTemplate: return value("select SUBMB from EMR_SUBMB where SUBMBBH = ?", {no}).toByteArray();
        }
        return {};
    }

    richtext::Document source;
    QByteArray sidecar;
};

QByteArray randomBytes(int n) {
    QRandomGenerator rng(4401);
    QByteArray b(n, Qt::Uninitialized);
    for (char& c : b) c = char(rng.bounded(256));
    b[0] = 0x11;  // no zlib header, no stored-form prefix
    return b;
}

TEST_P(DamagedBody, IsRefusedWithOneMessageAnEmptyPageAndNoSave) {
    const QByteArray whole = richtext::StoredForm::save(source);
    const QByteArray zipped = richtext::Compression::compress(whole);
    const struct {
        const char* name;
        QByteArray body;
        QString message;
    } cases[] = {
        {"zlib stream cut in half", zipped.left(zipped.size() / 2), QStringLiteral("模板解压缩失败！")},
        {"zlib of bytes that are no stored form", richtext::Compression::compress(QByteArray("不是病历").repeated(50)),
         QStringLiteral("模板解压缩失败！")},
        {"stored form cut short", richtext::Compression::compress(whole.left(whole.size() * 2 / 3)),
         QStringLiteral("模板解压缩失败！")},
        {"raw stored form cut short", whole.left(whole.size() - 1), QStringLiteral("模板解压缩失败！")},
        {"random bytes", randomBytes(4000), QStringLiteral("模板解压缩失败！")},
        {"a body beyond the cap", richtext::Compression::compress(whole + QByteArray(1100 * 1024, ' ')),
         QStringLiteral("文档解压后超过1 MB，不能打开（上限见ConfigEMR.ini的[Option] MaxInflatedMB）。")},
    };
    for (Loader loader : {Loader::Record, Loader::Nursing, Loader::Template, Loader::SubTemplate}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " in loader " + std::to_string(int(loader)));
            const QString no = store(loader, c.body);
            TDoc doc;
            editor->document()->clear();
            editor->setModified(false);
            boxes->clear();
            EXPECT_FALSE(load(doc, loader, no));
            // A record's body is named a record's.
            QString message = c.message;
            if (loader == Loader::Record || loader == Loader::Nursing)
                message.replace(QStringLiteral("模板解压缩失败！"), QStringLiteral("病历解压缩失败！"));
            EXPECT_EQ(shownTexts(), QStringList{message});
            EXPECT_EQ(describe(*editor->document()), describe(richtext::Document()));
            EXPECT_FALSE(editor->isModified());

            boxes->clear();
            EXPECT_FALSE(save(doc, loader, no));
            EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("文档未能完整读出，不能保存，以免覆盖原有的内容！")});
            EXPECT_EQ(stored(loader, no), c.body);
            runSql(QStringLiteral("delete from EMR_SUBMB"));
        }
    }
    // A whole body read after a refused one may be saved again.
    TDoc doc;
    const QString no = store(Loader::Record, zipped.left(10));
    EXPECT_FALSE(doc.LoadRecord(*editor, no, false));
    const QString good = store(Loader::Record, zipped);
    ASSERT_TRUE(doc.LoadRecord(*editor, good, false));
    EXPECT_EQ(describe(*editor->document()), describe(source));
    EXPECT_TRUE(doc.SaveRecord(*editor, good, false));
}

TEST_P(DamagedBody, OneHugeParagraphOpensInTimeProportionalToItsSize) {
    richtext::Document huge;
    QTextCursor c(huge.part(richtext::Part::Body));
    // A paragraph of 1 MiB, within a cap raised for it.
    QFile ini(folder + QStringLiteral("/ConfigEMR.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[Option]\r\nMaxInflatedMB=8\r\n");
    ini.close();
    ConfigManage::ResetForTesting();
    const int length = 1024 * 1024;
    qint64 start = fixtures::threadCpuMs();
    huge.insertText(c, QString(length, QLatin1Char('x')), 0);
    // Limits with room for a busy machine: the quadratic path this guards against takes a minute.
    EXPECT_LT(fixtures::threadCpuMs() - start, 3000) << "the body's own layout breaks the run in linear time";
    const QByteArray body = richtext::Compression::compress(richtext::StoredForm::save(huge));
    ASSERT_LT(body.size(), 4000) << "a short body";
    const QString no = store(Loader::Record, body);
    TDoc doc;
    start = fixtures::threadCpuMs();
    ASSERT_TRUE(doc.LoadRecord(*editor, no, false));
    EXPECT_LT(fixtures::threadCpuMs() - start, 2000);
    EXPECT_EQ(editor->document()->part(richtext::Part::Body)->characterCount(), length + 1);
    EXPECT_TRUE(shownTexts().isEmpty());
}

// Refused before the rest is inflated: the body is left as it came, not swollen to the 8 MB
// it holds, and a record of it is refused, as a record's, without that cost.
TEST_P(DamagedBody, AStreamHoldingNoStoredFormIsRefusedAtItsFirstBytes) {
    const struct {
        const char* name;
        QByteArray inflated;
    } cases[] = {
        {"foreign bytes", QByteArray(8 * 1024 * 1024, 'x')},
        {"the prefix with a version no reader knows", QByteArray("-8 ") + QByteArray(8 * 1024 * 1024, char(99))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray stream = richtext::Compression::compress(c.inflated, 9);
        QByteArray body = stream;
        EXPECT_EQ(StoredBody::ToStoredForm(body, StoredBody::Cap()), StoredBody::Result::Damaged);
        EXPECT_EQ(body, stream);

        const QString no = store(Loader::Record, stream);
        TDoc doc;
        boxes->clear();
        const qint64 start = fixtures::threadCpuMs();
        EXPECT_FALSE(doc.LoadRecord(*editor, no, false));
        EXPECT_LT(fixtures::threadCpuMs() - start, 1000);
        EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("病历解压缩失败！")});
    }
}

}  // namespace

EMR_DOC_BOTH_ENGINES(DamagedBody);
