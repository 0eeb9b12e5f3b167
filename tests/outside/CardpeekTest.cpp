/*
 * Loads the Cardpeek library from the folder of built binaries, resolves its one entry point and
 * calls it with identity numbers. A table of cases checks which numbers are accepted and what
 * region, place, birth date and sex they give. Place names are also compared with a packaged list
 * on the machine, using numbers whose check character is worked out here. The last test frees one
 * holder of the library and calls through another.
 */
#include "outside/Cardpeek/Cardpeek.h"
#include "platform/os/OutsideLibrary.h"
#include "platform/os/ProgramInfo.h"
#include "tests/fixtures/TestEnv.h"

#include <QFile>
#include <QRegularExpression>
#include <QTextStream>
#include <gtest/gtest.h>
#include <memory>

namespace {

class CardpeekTest : public ::testing::Test {
protected:
    // The program folder has to be set before the library is loaded, because the library is looked
    // for there. A failed ASSERT here keeps the test body from running, so the tests can use
    // decode without checking it.
    void SetUp() override {
        os::setProgramFolderForTesting(fixtures::binDir());
        lib = std::make_unique<os::OutsideLibrary>(QStringLiteral("Cardpeek"));
        ASSERT_TRUE(lib->load()) << lib->errorString().toStdString();
        decode = reinterpret_cast<CardpeekEntry>(lib->resolve(CARDPEEK_DECODE));
        ASSERT_NE(decode, nullptr);
    }
    void TearDown() override { os::setProgramFolderForTesting(QString()); }

    // Owns the loaded library; decode points into it and is only good while some holder keeps it
    // loaded.
    std::unique_ptr<os::OutsideLibrary> lib;
    CardpeekEntry decode = nullptr;
};

// The province, prefecture and county of a code as the packaged list gives them.
QStringList packagedNames(const QString& code) {
    // A fixed path of the system's Python package. Without that file the result is empty, and the
    // caller's check for three names fails.
    QFile f(QStringLiteral("/usr/lib/python3/dist-packages/stdnum/cn/loc.dat"));
    if (!f.open(QIODevice::ReadOnly)) return {};
    QTextStream in(&f);
    // The list writes county, prefecture, province; the result turns that round, since a place is
    // written from the largest unit down.
    const QRegularExpression re(QStringLiteral("^(\\d{6}) county=\"([^\"]*)\" prefecture=\"([^\"]*)\" province=\"([^\"]*)\""));
    while (!in.atEnd()) {
        const auto m = re.match(in.readLine());
        if (m.hasMatch() && m.captured(1) == code) return {m.captured(4), m.captured(3), m.captured(2)};
    }
    return {};
}

}  // namespace

TEST_F(CardpeekTest, DecodesValidNumbersAndRefusesBadOnes) {
    struct Case {
        const char* number;
        bool ok;
        const char* region;
        const char* place;
        const char* birth;
        // The last digit of the sequence number as it stands: 123 gives 3, not 1 for an odd
        // number.
        const char* sex;
    } cases[] = {
        {"11010519491231002X", true, "110105", "北京市朝阳区", "1949-12-31", "2"},   // check character X
        {"110105194912310021", false, "", "", "", ""},                                // wrong check character
        {"440305199001011238", false, "", "", "", ""},                                // wrong check character
        {"44030519900101123X", true, "440305", "广东省深圳市南山区", "1990-01-01", "3"},
        {"130101800229001", true, "130101", "河北省石家庄市", "1980-02-29", "1"},     // 15 digits, born 19yy
        {"130101810229001", false, "", "", "", ""},                                   // no 29 February in 1981
        {"110105194913310029", false, "", "", "", ""},                                // month 13
        {"999999199001011238", true, "999999", "", "1990-01-01", "3"},                // unknown region
        {"11010519491231002", false, "", "", "", ""},                                 // 17 characters
        {"1101051949123100AX", false, "", "", "", ""},                                // a letter inside
        {"", false, "", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        // Filled with a marker, so that a refused number can be shown to leave an output as it
        // was.
        QByteArray region("-"), place("-"), birth("-"), sex("-");
        ASSERT_EQ(decode(c.number, &region, &place, &birth, &sex), c.ok);
        if (!c.ok) {
            EXPECT_EQ(region, "-") << "outputs untouched";
            continue;
        }
        EXPECT_EQ(region, c.region);
        EXPECT_EQ(QString::fromUtf8(place), QString::fromUtf8(c.place));
        EXPECT_EQ(birth, c.birth);
        EXPECT_EQ(sex, c.sex);
    }
}

TEST_F(CardpeekTest, NativePlacesFollowThePackagedTable) {
    // A municipality's city districts, a prefecture's own districts, an ordinary county.
    for (const char* code : {"110101", "310101", "130101", "440305", "500228", "654226"}) {
        SCOPED_TRACE(code);
        const QStringList names = packagedNames(QString::fromLatin1(code));
        ASSERT_EQ(names.size(), 3) << "in the packaged list";
        // "市辖区" and "县" are only grouping names and are left out of the place, so 110101 loses its
        // middle name.
        QString expected;
        for (const QString& n : names)
            if (n != QStringLiteral("市辖区") && n != QStringLiteral("县")) expected += n;
        // Any birth date and sequence; the check character is computed as the card carries it.
        QByteArray first17 = QByteArray(code) + "19800101001";
        int sum = 0;
        // The weight of position i is 2^(17-i) mod 11, which begins 7, 9, 10, 5. For
        // 11010119800101001 the sum is 100, and 100 % 11 = 1 picks '0', the second character of
        // the string below.
        for (int i = 0; i < 17; ++i) sum += (first17[i] - '0') * ((1 << (17 - i)) % 11);
        const QByteArray number = first17 + "10X98765432"[sum % 11];
        QByteArray region, place, birth, sex;
        ASSERT_TRUE(decode(number.constData(), &region, &place, &birth, &sex));
        EXPECT_EQ(QString::fromUtf8(place), expected);
    }
}

// Two holders of the library: freeing one leaves the other's entry point working.
TEST_F(CardpeekTest, ASecondHolderKeepsTheLibraryWhenTheFirstIsFreed) {
    auto second = std::make_unique<os::OutsideLibrary>(QStringLiteral("Cardpeek"));
    ASSERT_TRUE(second->load());
    auto entry = reinterpret_cast<CardpeekEntry>(second->resolve(CARDPEEK_DECODE));
    // Frees the holder made in SetUp. The entry was resolved through the second one, which must
    // keep the code mapped for the call below.
    lib.reset();
    QByteArray region, place, birth, sex;
    EXPECT_TRUE(entry("11010519491231002X", &region, &place, &birth, &sex));
    EXPECT_EQ(birth, QByteArray("1949-12-31"));
}
