/*
 * Encrypts secrets into prefixed text and opens them again. sealText and unsealText both get the
 * key from userKey, which takes it from memory, from the key file or from fresh random bytes, and
 * pass it to encrypt or decrypt. The cached key is shared by all threads under keyMutex; each
 * caller copies the key out and runs the cipher after releasing the lock. Text without the prefix
 * passes through unsealText untouched, so plain and sealed values can be read by the same call.
 */
#include "platform/seal.h"

#include "platform/private_file.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QtGlobal>
#include <array>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kvn {

namespace {

// Also fed to the cipher as authenticated data. With another prefix here, isSealedText would take
// texts sealed earlier for plain ones.
constexpr std::string_view kPrefix = "kvnseal1:";
constexpr int kKeyBytes = 32;
constexpr int kNonceBytes = 12;
constexpr int kTagBytes = 16;

using Key = std::array<unsigned char, kKeyBytes>;
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// Held across the whole of userKey, so two threads of this process cannot both make a key.
std::mutex keyMutex;
QString cachedKeyPath;
Key cachedKey{};

const unsigned char* bytes(std::string_view text) { return reinterpret_cast<const unsigned char*>(text.data()); }

// A key file of the wrong size (or no plain file) cannot have sealed anything
// we can open; keep it aside rather than lose it, and start a new key.
void setAsideDamagedKey(const QString& path)
{
    const QString aside = path + ".bad";
    // QFile::rename does not overwrite, so an older .bad file has to go first; only the latest
    // damaged key is kept.
    QFile::remove(aside);
    QFile::rename(path, aside);
    qWarning("seal: the key file %s is damaged; kept as %s, a new key is made", qPrintable(path),
             qPrintable(aside));
}

std::optional<Key> readKey(const QString& path)
{
    // Opened without waiting and read only as a plain file: a pipe in its
    // place would hold the start, which unseals the settings.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    // Nothing is set aside when the open fails, as on first use; userKey then tries to make the
    // file.
    if (fd < 0)
        return std::nullopt;
    struct stat info {};
    // One byte longer than a key, so that an oversized file shows: a 40-byte file reads as 33 and
    // is refused, where a 32-byte buffer would pass its first 32 bytes off as the key.
    char data[kKeyBytes + 1];
    const ssize_t got = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) ? ::read(fd, data, sizeof data) : -1;
    ::close(fd);
    if (got != kKeyBytes) {
        setAsideDamagedKey(path);
        return std::nullopt;
    }
    Key key;
    std::copy(data, data + kKeyBytes, key.begin());
    return key;
}

// This user's key, made on first use. Caller holds keyMutex.
std::optional<Key> userKey(QString* error)
{
    const QString path = sealKeyPath();
    // From the second call on, the file is not read again, so a key file replaced on disk goes
    // unnoticed while this process runs and the path stays the same.
    if (path == cachedKeyPath)
        return cachedKey;
    const QString folder = QFileInfo(path).path();
    if (!QDir().mkpath(folder)) {
        if (error)
            *error = "cannot create the folder " + folder;
        return std::nullopt;
    }
    // The first pass reads the key or makes it. The second is for losing the race to another
    // process: createPrivateFile then fails without an error text, and the winner's key is read.
    for (int attempt = 0; attempt < 2; ++attempt) {
        std::optional<Key> key = readKey(path);
        if (!key) {
            Key fresh;
            if (RAND_bytes(fresh.data(), kKeyBytes) != 1) {
                if (error)
                    *error = "no random numbers for a new key";
                return std::nullopt;
            }
            QString createError;
            const QByteArray data(reinterpret_cast<const char*>(fresh.data()), kKeyBytes);
            // The fresh key counts only once it is stored; a key kept in memory alone would seal
            // texts that no later run could open.
            if (createPrivateFile(path, data, &createError))
                key = fresh;
            else if (!createError.isEmpty()) {
                if (error)
                    *error = createError;
                return std::nullopt;
            }  // else another process made the key first: read it
        }
        if (key) {
            // Reached only with a key that was read from the file or written to it.
            cachedKeyPath = path;
            cachedKey = *key;
            return key;
        }
    }
    if (error)
        *error = "cannot read the key " + path;
    return std::nullopt;
}

std::optional<std::string> encrypt(const Key& key, std::string_view plain)
{
    // GCM must not see the same nonce twice under one key, so each text draws its own. Sealing the
    // same secret twice therefore gives two different texts.
    std::array<unsigned char, kNonceBytes> nonce;
    if (RAND_bytes(nonce.data(), kNonceBytes) != 1)
        return std::nullopt;
    // Laid out as nonce, ciphertext, tag; GCM adds no padding. A 10-byte secret takes 12 + 10 + 16
    // = 38 bytes, which is 52 characters of base64 and 61 with the prefix.
    std::string out(kNonceBytes + plain.size() + kTagBytes, '\0');
    auto* o = reinterpret_cast<unsigned char*>(out.data());
    std::copy(nonce.begin(), nonce.end(), o);

    CipherContext ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    int len = 0;
    int total = 0;
    // The update with no output buffer authenticates the prefix without encrypting it. It must
    // come before the secret, and decrypt must feed the same bytes or the tag will not match.
    if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key.data(), nonce.data()) != 1 ||
        EVP_EncryptUpdate(ctx.get(), nullptr, &len, bytes(kPrefix), int(kPrefix.size())) != 1 ||
        EVP_EncryptUpdate(ctx.get(), o + kNonceBytes, &len, bytes(plain), int(plain.size())) != 1)
        return std::nullopt;
    total = len;
    // The tag exists only after the final step, so the order of these two calls matters.
    if (EVP_EncryptFinal_ex(ctx.get(), o + kNonceBytes + total, &len) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagBytes, o + kNonceBytes + plain.size()) != 1)
        return std::nullopt;
    return out;
}

std::optional<std::string> decrypt(const Key& key, const QByteArray& sealed)
{
    // The shortest valid input is 28 bytes, a sealed empty text; anything less would make
    // cipherBytes negative.
    if (sealed.size() < kNonceBytes + kTagBytes)
        return std::nullopt;
    const auto* in = reinterpret_cast<const unsigned char*>(sealed.constData());
    const int cipherBytes = int(sealed.size()) - kNonceBytes - kTagBytes;
    std::string plain(size_t(cipherBytes), '\0');
    auto* p = reinterpret_cast<unsigned char*>(plain.data());

    CipherContext ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    int len = 0;
    std::array<unsigned char, kTagBytes> tag;
    // For 38 bytes the ciphertext is 10 long and the tag starts at offset 22.
    std::copy(in + kNonceBytes + cipherBytes, in + sealed.size(), tag.begin());
    // The final call checks the tag. Until it succeeds, the bytes already written to plain are
    // unverified, so no failure path returns them.
    if (!ctx || EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key.data(), in) != 1 ||
        EVP_DecryptUpdate(ctx.get(), nullptr, &len, bytes(kPrefix), int(kPrefix.size())) != 1 ||
        EVP_DecryptUpdate(ctx.get(), p, &len, in + kNonceBytes, cipherBytes) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagBytes, tag.data()) != 1 ||
        EVP_DecryptFinal_ex(ctx.get(), p + len, &len) != 1)
        return std::nullopt;  // wrong key or damaged text
    return plain;
}

}  // namespace

QString sealKeyPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/Kavren/seal.key";
}

bool isSealedText(std::string_view text) { return text.substr(0, kPrefix.size()) == kPrefix; }

std::optional<std::string> sealText(std::string_view plain, QString* error)
{
    std::optional<Key> key;
    {
        std::lock_guard lock(keyMutex);
        key = userKey(error);
    }
    if (!key)
        return std::nullopt;
    const std::optional<std::string> raw = encrypt(*key, plain);
    if (!raw) {
        if (error)
            *error = "encryption failed";
        return std::nullopt;
    }
    // fromRawData does not copy, so raw must outlive this statement; toBase64 makes bytes of its
    // own.
    const QByteArray encoded = QByteArray::fromRawData(raw->data(), qsizetype(raw->size())).toBase64();
    return std::string(kPrefix) + encoded.toStdString();
}

std::string unsealText(std::string_view text, bool* failed)
{
    if (failed)
        *failed = false;
    if (!isSealedText(text))
        return std::string(text);
    const auto fail = [failed] {
        if (failed)
            *failed = true;
        return std::string();
    };
    const std::string_view body = text.substr(kPrefix.size());
    // A stray character fails the whole text here; the default decoding would skip it.
    const auto decoded = QByteArray::fromBase64Encoding(QByteArray(body.data(), qsizetype(body.size())),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return fail();
    std::optional<Key> key;
    {
        std::lock_guard lock(keyMutex);
        // This too makes a key when there is none; the text then fails its tag check, since it was
        // sealed under another.
        key = userKey(nullptr);
    }
    if (!key)
        return fail();
    std::optional<std::string> plain = decrypt(*key, *decoded);
    return plain ? std::move(*plain) : fail();
}

}  // namespace kvn
