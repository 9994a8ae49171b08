#pragma once

#include <QByteArray>
#include <QString>

#include <array>

// Keeps the stored server passwords unreadable to anyone but the user: each
// password is sealed (libsodium secretbox) with a random key that lives in a
// file only the user can read. Nothing here ever logs or reports a secret.
class CPasswordProtector {
public:
    explicit CPasswordProtector(QString strKeyFile);
    ~CPasswordProtector();
    CPasswordProtector(const CPasswordProtector&) = delete;
    CPasswordProtector& operator=(const CPasswordProtector&) = delete;

    // The sealed form of the password, to be stored as a binary value. The
    // key file is created on first need; a key file that cannot be used is
    // replaced. An empty password, or one that cannot be sealed because no key
    // can be had, gives an empty value: a password is never stored in the clear.
    QByteArray Protect(const QString& strPassword);

    // The password in a sealed value, or an empty string when the value cannot
    // be opened (sealed with another key, damaged, no key file).
    QString Unprotect(const QByteArray& value);

private:
    bool LoadKey();
    bool CreateKey();

    static constexpr int kKeySize = 32;

    QString m_strKeyFile;
    std::array<unsigned char, kKeySize> m_key {};
    bool m_bSodiumReady = false;
    bool m_bHaveKey = false;
};
