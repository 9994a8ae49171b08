/*
 * Seals and opens passwords with libsodium's secretbox, using a 32-byte key kept in a file. The
 * key is loaded lazily and cached in m_key until destruction, when it is wiped. Protect creates or
 * replaces the key file when loading fails; Unprotect only loads it, so it never changes the key.
 * Every sealed value carries a format byte and its own random nonce. Plaintext buffers are wiped
 * once they are no longer needed.
 */
#include "settings/PasswordProtector.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sodium.h>

#include <utility>

namespace {

// Ties the header's kKeySize of 32 to the library's key length, so the bytes read from the key
// file fit what secretbox expects.
static_assert(crypto_secretbox_KEYBYTES == 32);

// Layout of a sealed value: format byte, nonce, then the secretbox (MAC and
// the UTF-8 password).
constexpr char kFormat = 1;
// With secretbox's 24-byte nonce and 16-byte MAC, a 6-byte password seals to 1 + 24 + 16 + 6 = 47
// bytes.
constexpr qsizetype kHeaderSize = 1 + crypto_secretbox_NONCEBYTES;
constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr QFileDevice::Permissions kGroupOrOther = QFileDevice::ReadGroup | QFileDevice::WriteGroup
                                                   | QFileDevice::ExeGroup | QFileDevice::ReadOther
                                                   | QFileDevice::WriteOther | QFileDevice::ExeOther;

} // namespace

CPasswordProtector::CPasswordProtector(QString strKeyFile)
    : m_strKeyFile(std::move(strKeyFile))
    , m_bSodiumReady(sodium_init() >= 0)
{
}

CPasswordProtector::~CPasswordProtector()
{
    sodium_memzero(m_key.data(), m_key.size());
}

bool CPasswordProtector::LoadKey()
{
    // A loaded key is kept for the object's lifetime, so the file is read at most once after
    // success.
    if (m_bHaveKey)
        return true;
    QFile file(m_strKeyFile);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // A key file others can read no longer protects anything; close the gap
    // before using it.
    if (file.permissions().testAnyFlags(kGroupOrOther))
        file.setPermissions(kOwnerOnly);
    // A key file of the wrong length fails the load. Protect then replaces it through CreateKey,
    // and values sealed with the old key no longer open.
    if (file.size() != kKeySize)
        return false;
    // A short read leaves m_bHaveKey false, so the next call tries again.
    m_bHaveKey = file.read(reinterpret_cast<char*>(m_key.data()), kKeySize) == kKeySize;
    return m_bHaveKey;
}

bool CPasswordProtector::CreateKey()
{
    QDir().mkpath(QFileInfo(m_strKeyFile).absolutePath());
    // Values sealed with an unusable key cannot be opened anyway.
    QFile::remove(m_strKeyFile);
    QFile file(m_strKeyFile);
    // Created with owner-only permissions so that the key is never readable by
    // others, not even for a moment.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, kOwnerOnly))
        return false;
    randombytes_buf(m_key.data(), m_key.size());
    const bool bWritten = file.write(reinterpret_cast<const char*>(m_key.data()), kKeySize) == kKeySize;
    file.close();
    // Write errors can surface only at close, when buffered data is flushed. On any failure the
    // partial file is removed and the in-memory key is wiped, so no sealed value uses a key that
    // was not stored.
    if (!bWritten || file.error() != QFileDevice::NoError) {
        file.remove();
        sodium_memzero(m_key.data(), m_key.size());
        return false;
    }
    m_bHaveKey = true;
    return true;
}

QByteArray CPasswordProtector::Protect(const QString& strPassword)
{
    if (strPassword.isEmpty() || !m_bSodiumReady)
        return {};
    // LoadKey fails when the file is missing, unreadable or the wrong size; each of these cases
    // leads to a fresh key.
    if (!LoadKey() && !CreateKey())
        return {};

    QByteArray plain = strPassword.toUtf8();
    QByteArray sealed(kHeaderSize + crypto_secretbox_MACBYTES + plain.size(), Qt::Uninitialized);
    auto* pSealed = reinterpret_cast<unsigned char*>(sealed.data());
    pSealed[0] = kFormat;
    // Each seal draws a new random nonce, so the same password sealed twice gives two different
    // values.
    randombytes_buf(pSealed + 1, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(pSealed + kHeaderSize, reinterpret_cast<const unsigned char*>(plain.constData()),
                          static_cast<unsigned long long>(plain.size()), pSealed + 1, m_key.data());
    // Wipes the UTF-8 copy of the password; the returned value holds only ciphertext.
    sodium_memzero(plain.data(), static_cast<size_t>(plain.size()));
    return sealed;
}

QString CPasswordProtector::Unprotect(const QByteArray& value)
{
    // Values shorter than header plus MAC, or with another format byte, are rejected before any
    // key access. An empty stored value therefore reads as an empty password.
    if (!m_bSodiumReady || value.size() < kHeaderSize + crypto_secretbox_MACBYTES || value.at(0) != kFormat)
        return {};
    if (!LoadKey())
        return {};

    const auto* pSealed = reinterpret_cast<const unsigned char*>(value.constData());
    const qsizetype nBoxSize = value.size() - kHeaderSize;
    // The opened plaintext is the box minus its MAC; the 47-byte value above opens to 6 bytes.
    QByteArray plain(nBoxSize - crypto_secretbox_MACBYTES, Qt::Uninitialized);
    // Opening fails on a different key or any changed byte, because the MAC no longer matches; the
    // caller then gets an empty string.
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()), pSealed + kHeaderSize,
                                   static_cast<unsigned long long>(nBoxSize), pSealed + 1, m_key.data())
        != 0)
        return {};
    QString strPassword = QString::fromUtf8(plain);
    sodium_memzero(plain.data(), static_cast<size_t>(plain.size()));
    return strPassword;
}
