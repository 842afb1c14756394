// The password file "$SMTPPass_Code": sizes, fresh salts, short files, owner-only atomic saves,
// and agreement with an independent implementation of the same construction (Python's
// cryptography package).
#include "SenderTestSupport.h"
#include "sender/PasswordFile.h"

#include <QFileInfo>

#include <sys/stat.h>

using namespace lark;
using namespace lark::sender;

namespace {

// The same construction written independently: key = SHA-256(salt), IV = AES(key, zero block),
// CBC over full blocks, the tail combined with AES(key, last cipher block).
const char* kPythonPeer = R"PY(
import os, sys, hashlib
from cryptography.hazmat.primitives.ciphers import Cipher, algorithms, modes

def aes(key, block):
    enc = Cipher(algorithms.AES(key), modes.ECB()).encryptor()
    return enc.update(block) + enc.finalize()

def aes_inv(key, block):
    dec = Cipher(algorithms.AES(key), modes.ECB()).decryptor()
    return dec.update(block) + dec.finalize()

def xor(a, b):
    return bytes(x ^ y for x, y in zip(a, b))

def encrypt(plain):
    salt = os.urandom(8)
    key = hashlib.sha256(salt).digest()
    prev = aes(key, bytes(16))
    out = b""
    full = len(plain) // 16 * 16
    for i in range(0, full, 16):
        prev = aes(key, xor(plain[i:i+16], prev))
        out += prev
    if full < len(plain):
        out += xor(plain[full:], aes(key, prev))
    return salt + out

def decrypt(data):
    salt, body = data[:8], data[8:]
    key = hashlib.sha256(salt).digest()
    prev = aes(key, bytes(16))
    out = b""
    full = len(body) // 16 * 16
    for i in range(0, full, 16):
        block = body[i:i+16]
        out += xor(aes_inv(key, block), prev)
        prev = block
    if full < len(body):
        out += xor(body[full:], aes(key, prev))
    return out

if sys.argv[1] == "encrypt":
    sys.stdout.buffer.write(encrypt(sys.stdin.buffer.read()))
else:
    sys.stdout.buffer.write(decrypt(sys.stdin.buffer.read()))
)PY";

QByteArray pythonPeer(const char* direction, const QByteArray& input)
{
    int rc = -1;
    const QByteArray out = test::runTool(test::systemPython(),
                                         {QStringLiteral("-c"), QString::fromUtf8(kPythonPeer), QString::fromLatin1(direction)},
                                         &rc, input);
    EXPECT_EQ(rc, 0);
    return out;
}

} // namespace

TEST(PasswordFile, FileIsEightBytesLongerThanThePasswordAndDecrypts)
{
    const QStringList passwords{QStringLiteral("abcde"), QStringLiteral("0123456789abcdef"),
                                QStringLiteral("0123456789abcdefg"), QStringLiteral("パスワード32文字を超える長いパスワード。")};
    for (const QString& pw : passwords) {
        const QByteArray file = Encrypt_PassCode(pw);
        EXPECT_EQ(file.size(), 8 + pw.toUtf8().size()) << pw.toStdString();
        EXPECT_EQ(Decrypt_PassCode(file), pw);
    }
    EXPECT_EQ(Encrypt_PassCode(QStringLiteral("abcde")).size(), 13);
    EXPECT_EQ(Encrypt_PassCode(QStringLiteral("0123456789abcdef")).size(), 24);
    EXPECT_EQ(Encrypt_PassCode(QStringLiteral("0123456789abcdefg")).size(), 25);
    // Blanks around the password are not part of it.
    EXPECT_EQ(Decrypt_PassCode(Encrypt_PassCode(QStringLiteral("  secret \t"))), QStringLiteral("secret"));
}

TEST(PasswordFile, EverySaveHasANewSalt)
{
    const QByteArray a = Encrypt_PassCode(QStringLiteral("same password"));
    const QByteArray b = Encrypt_PassCode(QStringLiteral("same password"));
    EXPECT_NE(a, b);
    EXPECT_NE(a.left(8), b.left(8));
    EXPECT_EQ(Decrypt_PassCode(a), QStringLiteral("same password"));
    EXPECT_EQ(Decrypt_PassCode(b), QStringLiteral("same password"));
}

TEST(PasswordFile, ShortOrBrokenFilesDecryptToEmpty)
{
    for (int n = 0; n <= 8; ++n)
        EXPECT_TRUE(Decrypt_PassCode(QByteArray(n, 'x')).isEmpty()) << n;
    EXPECT_TRUE(Encrypt_PassCode(QStringLiteral("   ")).isEmpty());
}

TEST(PasswordFile, AgreesWithAnIndependentImplementation)
{
    const QStringList passwords{QStringLiteral("abcde"), QStringLiteral("0123456789abcdef"),
                                QStringLiteral("0123456789abcdefg"), QStringLiteral("日本語のパスワードとASCII-mix 1234567890")};
    for (const QString& pw : passwords) {
        EXPECT_EQ(QString::fromUtf8(pythonPeer("decrypt", Encrypt_PassCode(pw))), pw) << pw.toStdString();
        EXPECT_EQ(Decrypt_PassCode(pythonPeer("encrypt", pw.toUtf8())), pw) << pw.toStdString();
    }
    // Bytes that are no UTF-8 text give no password rather than a garbled one.
    EXPECT_TRUE(Decrypt_PassCode(pythonPeer("encrypt", QByteArray("abc\xC3(def"))).isEmpty());
}

TEST(PasswordFile, SaveIsOwnerOnlyAndReplacesTheFileWhole)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QString::fromLatin1(kPasswordFileName));

    // At start a missing file is created empty and gives no password.
    EXPECT_TRUE(loadPasswordFile(path).isEmpty());
    ASSERT_TRUE(QFileInfo::exists(path));
    EXPECT_EQ(QFileInfo(path).size(), 0);

    ASSERT_TRUE(savePasswordFile(path, QStringLiteral(" first ")).ok());
    EXPECT_EQ(loadPasswordFile(path), QStringLiteral("first"));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // A file that others could read is replaced by an owner-only one.
    ::chmod(QFile::encodeName(path).constData(), 0644);
    ASSERT_TRUE(savePasswordFile(path, QStringLiteral("second-password")).ok());
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(loadPasswordFile(path), QStringLiteral("second-password"));
    EXPECT_EQ(QFileInfo(path).size(), 8 + 15);

    // An empty password leaves the file alone; no temporary files stay behind.
    ASSERT_TRUE(savePasswordFile(path, QStringLiteral("  ")).ok());
    EXPECT_EQ(loadPasswordFile(path), QStringLiteral("second-password"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QString::fromLatin1(kPasswordFileName)});

    // A folder that cannot be written gives an error, and the old file stays.
    const QString missing = dir.filePath(QStringLiteral("no-such-folder/") + QString::fromLatin1(kPasswordFileName));
    EXPECT_FALSE(savePasswordFile(missing, QStringLiteral("x")).ok());
}
