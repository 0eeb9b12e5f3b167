/*
 * Checks the four entry points of the Plexcodec library: encode and decode, and the pair that
 * turns encoded text into its exchange form and back. Samples go through all four and must return
 * byte for byte, while damaged input must be refused. The fixture points the program folder at the
 * built binaries, which has to happen before a Codec loads. The last tests cover a missing library
 * and two holders of the same one.
 */
#include "outside/Plexcodec/Plexcodec.h"
#include "platform/os/OutsideLibrary.h"
#include "platform/os/ProgramInfo.h"
#include "tests/fixtures/TestEnv.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <memory>
#include <zlib.h>

namespace {

// Compresses with zlib at level 6. compress2 takes the buffer's capacity in size and puts the real
// length there, so the buffer starts at the upper bound and is cut down afterwards.
QByteArray deflate6(const QByteArray& in) {
    uLongf size = compressBound(uLong(in.size()));
    QByteArray out(int(size), Qt::Uninitialized);
    compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(in.constData()),
              uLong(in.size()), 6);
    out.resize(int(size));
    return out;
}

// One holder of the library with its entry points, which stay null until load succeeds. The
// pointers must not be used after the last holder is gone.
struct Codec {
    os::OutsideLibrary lib{QStringLiteral("Plexcodec")};
    PlexcodecEntry encode = nullptr, decode = nullptr, encodeEx = nullptr, decodeEx = nullptr;
    bool load() {
        if (!lib.load()) return false;
        encode = reinterpret_cast<PlexcodecEntry>(lib.resolve(PLEXCODEC_ENCODE));
        decode = reinterpret_cast<PlexcodecEntry>(lib.resolve(PLEXCODEC_DECODE));
        encodeEx = reinterpret_cast<PlexcodecEntry>(lib.resolve(PLEXCODEC_ENCODE_EXCHANGE));
        decodeEx = reinterpret_cast<PlexcodecEntry>(lib.resolve(PLEXCODEC_DECODE_EXCHANGE));
        // A library that lacks one of the four names counts as not loaded.
        return encode && decode && encodeEx && decodeEx;
    }
};

class PlexcodecTest : public ::testing::Test {
protected:
    void SetUp() override { os::setProgramFolderForTesting(fixtures::binDir()); }
    void TearDown() override { os::setProgramFolderForTesting(QString()); }
};

}  // namespace

TEST_F(PlexcodecTest, PrefixesAndByteForByteRoundTrips) {
    Codec c;
    ASSERT_TRUE(c.load()) << c.lib.path().toStdString();
    const QByteArray samples[] = {
        deflate6(QByteArray("-8 ") + QString::fromUtf8("主诉：发热三天").toUtf8().repeated(50)),
        deflate6(QByteArray(1, '\0')),
        deflate6(QByteArray()),
        QByteArray(1, char(0x78)),  // a lone zlib-looking byte
    };
    for (const QByteArray& zipped : samples) {
        QByteArray enc, dec, ex, back;
        ASSERT_TRUE(c.encode(&zipped, &enc));
        EXPECT_TRUE(enc.startsWith("eJz"));
        // The exchange form is made from the encoded text, not from the raw bytes, so decodeEx
        // gives back enc and decode is still needed to reach the sample.
        ASSERT_TRUE(c.encodeEx(&enc, &ex));
        EXPECT_TRUE(ex.startsWith("eJ"));
        ASSERT_TRUE(c.decodeEx(&ex, &back));
        EXPECT_EQ(back, enc);
        ASSERT_TRUE(c.decode(&enc, &dec));
        EXPECT_EQ(dec, zipped);
    }
    const QByteArray xml = QString::fromUtf8("<?xml version=\"1.0\"?><root 名=\"值\"/>").toUtf8();
    QByteArray enc, dec;
    ASSERT_TRUE(c.encode(&xml, &enc));
    // Input that is not zlib data takes plain Base64, in which a leading "<?" gives "PD".
    EXPECT_TRUE(enc.startsWith("PD"));
    ASSERT_TRUE(c.decode(&enc, &dec));
    EXPECT_EQ(dec, xml);
}

TEST_F(PlexcodecTest, DamagedInputIsRefusedNotGuessed) {
    Codec c;
    ASSERT_TRUE(c.load());
    QByteArray out;
    const QByteArray bad("eJz!!!not base64");
    EXPECT_FALSE(c.decode(&bad, &out));
    // Starts like encoded XML and lacks the "eJ" that the exchange form begins with.
    const QByteArray notExchange("PD94");
    EXPECT_FALSE(c.decodeEx(&notExchange, &out));
}

TEST_F(PlexcodecTest, MissingLibraryIsNotFoundElsewhere) {
    os::setProgramFolderForTesting(fixtures::scratchDir());
    os::OutsideLibrary lib(QStringLiteral("Plexcodec"));
    EXPECT_FALSE(lib.load());
    // Asking a library that did not load for a name must give null and not crash.
    EXPECT_EQ(lib.resolve(PLEXCODEC_ENCODE), nullptr);
}

TEST_F(PlexcodecTest, EachHolderKeepsTheLibraryUntilItLetsGo) {
    auto first = std::make_unique<Codec>();
    Codec second;
    ASSERT_TRUE(first->load());
    ASSERT_TRUE(second.load());
    first.reset();  // the other holder still uses it
    const QByteArray in("<?xml version=\"1.0\"?><x/>");
    QByteArray out;
    ASSERT_TRUE(second.lib.isLoaded());
    EXPECT_TRUE(second.encode(&in, &out));
    EXPECT_TRUE(out.startsWith("PD"));
}
