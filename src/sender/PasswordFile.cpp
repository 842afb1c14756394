/*
 * Creates and reads the password file, which holds an 8-byte salt followed by the password
 * encrypted with AES under the salt's SHA-256 digest. Encrypt_PassCode and Decrypt_PassCode both
 * run transform() with a BlockCipher built from the salt. loadPasswordFile decrypts what it reads,
 * and savePasswordFile writes through writeOwnerOnly so the file is replaced whole with owner-only
 * access.
 */
#include "PasswordFile.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <memory>
#include <optional>
#include <unistd.h>

namespace lark::sender {

namespace {

constexpr int kSaltSize = 8;
constexpr int kBlock = 16;
using Block = std::array<unsigned char, kBlock>;

// AES-256 applied to single blocks (the chaining is done here, so the cipher runs in ECB mode
// without padding).
class BlockCipher {
public:
    // The 32-byte SHA-256 digest of the salt is the AES-256 key. The encryption context is set up
    // even for decryption, because the initial vector and the tail always use block encryption.
    // The decryption context is initialised only when decrypt is true.
    BlockCipher(const QByteArray& salt, bool decrypt)
    {
        unsigned char key[SHA256_DIGEST_LENGTH];
        SHA256(reinterpret_cast<const unsigned char*>(salt.constData()), size_t(salt.size()), key);
        m_ok = m_enc && EVP_EncryptInit_ex(m_enc.get(), EVP_aes_256_ecb(), nullptr, key, nullptr) == 1
            && EVP_CIPHER_CTX_set_padding(m_enc.get(), 0) == 1;
        if (decrypt)
            m_ok = m_ok && m_dec && EVP_DecryptInit_ex(m_dec.get(), EVP_aes_256_ecb(), nullptr, key, nullptr) == 1
                && EVP_CIPHER_CTX_set_padding(m_dec.get(), 0) == 1;
        // Wipes the key copy from the stack once both contexts hold it.
        OPENSSL_cleanse(key, sizeof key);
    }
    bool ok() const { return m_ok; }

    bool encrypt(const Block& in, Block& out) { return run(m_enc.get(), in, out); }
    bool decrypt(const Block& in, Block& out) { return run(m_dec.get(), in, out); }

private:
    static bool run(EVP_CIPHER_CTX* ctx, const Block& in, Block& out)
    {
        int len = 0;
        // Padding is off, so one update must turn exactly 16 bytes into exactly 16 bytes; any
        // other length counts as failure.
        return EVP_CipherUpdate(ctx, out.data(), &len, in.data(), kBlock) == 1 && len == kBlock;
    }

    struct CtxFree {
        void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
    };
    std::unique_ptr<EVP_CIPHER_CTX, CtxFree> m_enc{EVP_CIPHER_CTX_new()};
    std::unique_ptr<EVP_CIPHER_CTX, CtxFree> m_dec{EVP_CIPHER_CTX_new()};
    bool m_ok = false;
};

// The caller must ensure pos + 16 <= data.size(); transform only calls it below full.
Block blockAt(const QByteArray& data, qsizetype pos)
{
    Block b{};
    std::memcpy(b.data(), data.constData() + pos, kBlock);
    return b;
}

// The mode in both directions: CBC over the full blocks, the tail combined with the encryption
// of the last cipher block.
std::optional<QByteArray> transform(BlockCipher& cipher, const QByteArray& in, bool decrypt)
{
    Block iv{};
    Block zero{};
    // The IV depends only on the key, so the same salt always gives the same IV, E(0).
    if (!cipher.encrypt(zero, iv))
        return std::nullopt;
    QByteArray out(in.size(), '\0');
    Block prev = iv;
    // For a 20-byte password, full is 16: one CBC block, then a 4-byte tail.
    const qsizetype full = in.size() / kBlock * kBlock;
    for (qsizetype pos = 0; pos < full; pos += kBlock) {
        const Block src = blockAt(in, pos);
        Block res{};
        // CBC decryption: plain = D(c) XOR previous cipher block, and prev keeps the cipher block
        // so the chain matches encryption.
        if (decrypt) {
            if (!cipher.decrypt(src, res))
                return std::nullopt;
            for (int i = 0; i < kBlock; ++i)
                res[size_t(i)] ^= prev[size_t(i)];
            prev = src;
        } else {
            Block mixed{};
            for (int i = 0; i < kBlock; ++i)
                mixed[size_t(i)] = src[size_t(i)] ^ prev[size_t(i)];
            if (!cipher.encrypt(mixed, res))
                return std::nullopt;
            prev = res;
        }
        std::memcpy(out.data() + pos, res.data(), kBlock);
    }
    // Both directions XOR the tail with E(prev), where prev is the last cipher block or the IV.
    // The tail is therefore reversible without padding and keeps its length. For example, a 3-byte
    // password becomes an 11-byte file.
    if (full < in.size()) {
        Block stream{};
        if (!cipher.encrypt(prev, stream))
            return std::nullopt;
        for (qsizetype i = full; i < in.size(); ++i)
            out[i] = char(uchar(in[i]) ^ stream[size_t(i - full)]);
    }
    return out;
}

// Plain bytes as text: a byte-order mark selects its encoding, otherwise UTF-8; bytes that do
// not decode give no text.
QString decodePlain(const QByteArray& plain)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    QByteArray body = plain;
    if (plain.startsWith("\xEF\xBB\xBF")) {
        body = plain.mid(3);
    } else if (plain.startsWith("\xFF\xFE")) {
        decoder = QStringDecoder(QStringDecoder::Utf16LE);
        body = plain.mid(2);
    } else if (plain.startsWith("\xFE\xFF")) {
        decoder = QStringDecoder(QStringDecoder::Utf16BE);
        body = plain.mid(2);
    }
    // Bytes that do not decode give an empty string, the same result as no password.
    QString text = decoder(body);
    if (decoder.hasError())
        return {};
    return text;
}

// Writes data through a temporary file created owner-only in the same folder, then renames it
// over path, so the password is never readable by others and never half written.
Status writeOwnerOnly(const QString& path, const QByteArray& data)
{
    const QFileInfo info(path);
    // The temporary file sits in the target's own folder, so the later rename stays on one
    // filesystem and replaces the file in one step.
    QByteArray tmpl = QFile::encodeName(info.absolutePath() + QStringLiteral("/.") + info.fileName()
                                        + QStringLiteral(".XXXXXX"));
    const int fd = mkstemp(tmpl.data()); // mode 0600
    if (fd < 0)
        return makeError(QString::fromLocal8Bit(std::strerror(errno)));
    auto fail = [&](int err) {
        ::close(fd);
        ::unlink(tmpl.constData());
        return makeError(QString::fromLocal8Bit(std::strerror(err)));
    };
    qsizetype done = 0;
    // Loops over partial writes and retries on EINTR.
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.constData() + done, size_t(data.size() - done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return fail(errno);
        }
        done += n;
    }
    // fsync puts the content on disk before the rename makes it the password file.
    if (::fchmod(fd, 0600) != 0 || ::fsync(fd) != 0)
        return fail(errno);
    // The descriptor is already closed here, so the fail lambda, which closes it again, is not
    // used.
    if (::close(fd) != 0) {
        const int err = errno;
        ::unlink(tmpl.constData());
        return makeError(QString::fromLocal8Bit(std::strerror(err)));
    }
    if (::rename(tmpl.constData(), QFile::encodeName(info.absoluteFilePath()).constData()) != 0) {
        const int err = errno;
        ::unlink(tmpl.constData());
        return makeError(QString::fromLocal8Bit(std::strerror(err)));
    }
    return {};
}

} // namespace

QByteArray Encrypt_PassCode(const QString& password)
{
    const QByteArray plain = password.trimmed().toUtf8();
    if (plain.isEmpty())
        return {};
    QByteArray salt(kSaltSize, '\0');
    // A fresh salt on each call gives a different file for the same password.
    if (RAND_bytes(reinterpret_cast<unsigned char*>(salt.data()), kSaltSize) != 1)
        return {};
    BlockCipher cipher(salt, false);
    if (!cipher.ok())
        return {};
    const auto encrypted = transform(cipher, plain, false);
    if (!encrypted)
        return {};
    return salt + *encrypted;
}

QString Decrypt_PassCode(const QByteArray& file)
{
    // An empty or truncated file gives an empty password. An 8-byte file, salt only, decrypts to
    // an empty string.
    if (file.size() < kSaltSize)
        return {};
    BlockCipher cipher(file.left(kSaltSize), true);
    if (!cipher.ok())
        return {};
    const auto plain = transform(cipher, file.mid(kSaltSize), true);
    if (!plain)
        return {};
    return decodePlain(*plain);
}

QString loadPasswordFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (!QFileInfo::exists(path)) {
            // O_EXCL creates an empty 0600 file only when none exists. A file that exists but
            // cannot be opened is left alone, and the outcome of the create is ignored.
            const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
            if (fd >= 0)
                ::close(fd);
        }
        return {};
    }
    return Decrypt_PassCode(f.readAll());
}

Status savePasswordFile(const QString& path, const QString& password)
{
    // A blank password returns success without touching the file.
    if (password.trimmed().isEmpty())
        return {};
    const QByteArray bytes = Encrypt_PassCode(password);
    if (bytes.isEmpty())
        return makeError(QStringLiteral("パスワードを暗号化できませんでした"));
    return writeOwnerOnly(path, bytes);
}

} // namespace lark::sender
