/*
 * Makes and checks stored password hashes in two text forms, told apart by their prefix: Argon2id
 * through libsodium and PBKDF2-SHA256 computed here. hashPassword makes the Argon2id form, and
 * needsRehash asks for a new hash for anything else or for other cost settings. verifyPassword
 * accepts both forms, so stored PBKDF2 hashes keep working. An empty string stands for a hash that
 * could not be made, which hashPasswords uses to find the entries to try again.
 */
#include "platform/os/PasswordHash.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <sodium.h>
#include <thread>
#include <vector>

namespace os {

namespace {

constexpr int kSaltBytes = 16;
constexpr int kHashBytes = 32;
const QLatin1String kPbkdf2Prefix("pbkdf2-sha256");
const QLatin1String kArgon2Prefix("$argon2id$");

std::atomic<int> failingHashes{0};

bool sodiumReady() {
    // The static runs sodium_init once, even when several hashing threads arrive here together.
    static const bool ok = sodium_init() >= 0;
    return ok;
}

QByteArray pbkdf2(const QByteArray& password, const QByteArray& salt, int iterations) {
    QMessageAuthenticationCode mac(QCryptographicHash::Sha256, password);
    mac.addData(salt);
    mac.addData(QByteArray("\x00\x00\x00\x01", 4));  // block 1: 32 bytes are all we keep
    QByteArray u = mac.result();
    QByteArray out = u;
    // The first round is done above, so the loop adds iterations - 1 more: with 3 iterations the
    // result is u1 ^ u2 ^ u3, each u being the keyed hash of the one before.
    for (int i = 1; i < iterations; ++i) {
        mac.reset();
        mac.addData(u);
        u = mac.result();
        for (int j = 0; j < out.size(); ++j) out[j] = char(out[j] ^ u[j]);
    }
    return out.left(kHashBytes);
}

bool isPbkdf2(const QString& stored) {
    const QStringList parts = stored.split(QLatin1Char('$'));
    bool ok = false;
    // Four fields are needed: prefix, iterations, salt and hash. An iteration count that is zero,
    // negative or not a number is rejected.
    return parts.size() == 4 && parts[0] == kPbkdf2Prefix && parts[1].toInt(&ok) > 0 && ok;
}

// Call it only after isPbkdf2 has accepted the string, since the fields are indexed here without
// another check.
bool verifyPbkdf2(const QString& password, const QString& stored) {
    const QStringList parts = stored.split(QLatin1Char('$'));
    const int iterations = parts[1].toInt();
    // The count comes from the stored text, so a huge one must not keep the caller busy for
    // minutes.
    if (iterations > 10'000'000) return false;
    const QByteArray salt = QByteArray::fromBase64(parts[2].toLatin1());
    const QByteArray expected = QByteArray::fromBase64(parts[3].toLatin1());
    const QByteArray got = pbkdf2(password.toUtf8(), salt, iterations);
    return got.size() == expected.size() && sodium_memcmp(got.constData(), expected.constData(), size_t(got.size())) == 0;
}

bool isArgon2(const QString& stored) {
    // The libsodium size includes the terminating zero, so the text itself must be shorter.
    return stored.startsWith(kArgon2Prefix) && stored.size() < crypto_pwhash_STRBYTES;
}

}  // namespace

QString hashPassword(const QString& password) {
    if (!sodiumReady()) return {};
    // Each call takes one off the count, and the exchange keeps two threads from using the same
    // one: a count of 2 makes exactly two calls fail. A failed exchange reloads left, and the loop
    // ends at 0.
    for (int left = failingHashes.load(); left > 0;)
        if (failingHashes.compare_exchange_weak(left, left - 1)) return {};
    const QByteArray clear = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(out, clear.constData(), quint64(clear.size()), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                              crypto_pwhash_MEMLIMIT_INTERACTIVE, crypto_pwhash_ALG_ARGON2ID13) != 0)
        return {};   // out of memory: no hash rather than a weak one
    return QString::fromLatin1(out);
}

QString pbkdf2PasswordHash(const QString& password, int iterations) {
    QByteArray salt(kSaltBytes, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(salt.data()), kSaltBytes / 4);
    const QByteArray hash = pbkdf2(password.toUtf8(), salt, iterations);
    return QStringLiteral("%1$%2$%3$%4")
        .arg(kPbkdf2Prefix)
        .arg(iterations)
        .arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(hash.toBase64()));
}

// Results keep the order of the input, and an empty password gives an empty entry without being
// hashed. An empty list still starts one worker, which finds nothing to do, and progress is not
// called.
QStringList hashPasswords(const QStringList& passwords, const std::function<void(int)>& progress) {
    QStringList out(passwords.size());
    const int total = int(passwords.size());
    std::atomic<int> next{0};
    std::mutex mutex;
    std::condition_variable changed;
    int done = 0;
    const auto work = [&] {
        // The atomic counter hands each index to one worker, so a slow hash does not hold up the
        // others.
        for (int i = next++; i < total; i = next++) {
            const QString hash = passwords[i].isEmpty() ? QString() : hashPassword(passwords[i]);
            std::lock_guard lock(mutex);
            out[i] = hash;
            ++done;
            changed.notify_one();
        }
    };
    const int threads = std::clamp(QThread::idealThreadCount(), 1, std::max(total, 1));
    std::vector<std::thread> workers;
    workers.reserve(size_t(threads));
    for (int t = 0; t < threads; ++t) workers.emplace_back(work);
    // The caller's thread reports; the workers only hash.
    int reported = 0;
    while (reported < total) {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return done > reported; });
        reported = done;
        // Unlocked before the callback, because workers need the mutex to store their results.
        // Hashes finished meanwhile are reported together, so progress may go from 2 to 5, but it
        // ends at the total.
        lock.unlock();
        if (progress) progress(reported);
    }
    // Joined before the second try below, so that no worker still holds its block of memory.
    for (std::thread& w : workers) w.join();
    // Each hash takes its own block of memory: one that found none beside the others may
    // find it alone.
    for (int i = 0; i < total; ++i)
        if (out[i].isEmpty() && !passwords[i].isEmpty()) out[i] = hashPassword(passwords[i]);
    return out;
}

bool isPasswordHash(const QString& stored) { return isArgon2(stored) || isPbkdf2(stored); }

bool verifyPassword(const QString& password, const QString& stored) {
    if (isPbkdf2(stored)) return verifyPbkdf2(password, stored);
    // Text in neither known form, an empty one included, matches no password.
    if (!isArgon2(stored) || !sodiumReady()) return false;
    const QByteArray clear = password.toUtf8();
    const QByteArray hash = stored.toLatin1();
    return crypto_pwhash_str_verify(hash.constData(), clear.constData(), quint64(clear.size())) == 0;
}

void spendPasswordCheck(const QString& password) {
    // A hash of 32 random bytes nobody kept, made with the interactive limits of new hashes.
    static const QString kNobody =
        QStringLiteral("$argon2id$v=19$m=65536,t=2,p=1$0pQhhZlit7QQBcDcTAUmDg$+4nyAvWlKwkYRlrz3WnmbbiQE7SZN9I9v+bBY7jDPjs");
    // The result is dropped on purpose: only the work of a full check is wanted, for a caller that
    // has no stored hash to compare with.
    verifyPassword(password, kNobody);
}

bool needsRehash(const QString& stored) {
    if (!isArgon2(stored) || !sodiumReady()) return true;
    const QByteArray hash = stored.toLatin1();
    // Nonzero covers both other cost settings and a string libsodium cannot parse; either way a
    // new hash is wanted.
    return crypto_pwhash_str_needs_rehash(hash.constData(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0;
}

void failPasswordHashesForTesting(int count) { failingHashes = count; }

}  // namespace os
