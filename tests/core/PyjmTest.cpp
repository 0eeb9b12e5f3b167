#include "core/Pyjm.h"

#include "tests/core/EngineTest.h"
#include "tests/fixtures/SqlHelpers.h"

namespace {

class PyjmTest : public coretest::EngineTest {};

TEST_P(PyjmTest, InitialsOfMixedTexts) {
    // A character without a row, one whose initials are null and one whose are empty.
    ASSERT_TRUE(fixtures::runSql(dbo->MainConnection,
                                 {QStringLiteral("delete from MP_SRFDZB where HZNM = '肺'"),
                                  QStringLiteral("update MP_SRFDZB set Pyjm = null where HZNM = '咳'"),
                                  QStringLiteral("update MP_SRFDZB set Pyjm = '' where HZNM = '嗽'")}));
    struct Case {
        const char* text;
        const char* initials;
    } cases[] = {
        {"", ""},
        {"abc 123", "abc 123"},
        {"高血压", "gxy"},
        {"CT检查(2次)", "CTjc(2c)"},
        {"糖尿病，2型", "tnb，2x"},      // full-width comma: no row, kept
        {"肺炎", "肺y"},
        {"咳嗽", "咳"},
        {"心电图-ECG", "xdt-ECG"},
        {"𠀀痛", "𠀀t"},                 // outside GBK: one character, no row
    };
    Pyjm pyjm(dbo.get());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(pyjm.PyjmOfText(QString::fromUtf8(c.text)).toStdString(), std::string(c.initials));
    }
    EXPECT_TRUE(boxes->shown().isEmpty());
}

TEST_P(PyjmTest, AFailingLookUpKeepsTheCharacterAndLatinTextNeedsNoQuery) {
    Pyjm pyjm(dbo.get());
    dbo->MainConnection.close();
    EXPECT_EQ(pyjm.PyjmOfText(QStringLiteral("ab-12 x")), QStringLiteral("ab-12 x"));
    EXPECT_TRUE(boxes->shown().isEmpty());   // no query was tried
    EXPECT_EQ(pyjm.PyjmOfText(QStringLiteral("a高")), QStringLiteral("a高"));
    EXPECT_FALSE(boxes->shown().isEmpty());   // the database object reports the failure
}

EMR_BOTH_ENGINES(PyjmTest);

}  // namespace
