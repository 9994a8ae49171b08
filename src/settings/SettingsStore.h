#pragma once

#include "settings/PasswordProtector.h"

#include <QString>

class QSettings;
struct ConnectionSettings;
struct FolderSettings;

// Reads and writes the connection and folder settings as the values of the
// application's own settings key, always in the same order. The passwords are
// stored sealed (see CPasswordProtector); a password found as a plain string
// is taken as it stands and sealed on the next write.
class CSettingsStore {
public:
    CSettingsStore(QSettings& settings, const QString& strKeyFile);

    // A missing value, or one of the wrong kind, leaves its field as it was.
    void Read(ConnectionSettings& connection, FolderSettings& folders);
    // Writes every value, whether or not it changed. Failures are ignored.
    void Write(const ConnectionSettings& connection, const FolderSettings& folders);

    // Where the key of the sealed passwords lives for these settings: beside
    // the settings file, or in the user's configuration folder where the
    // settings are not a file.
    static QString KeyFileFor(const QSettings& settings);

private:
    QSettings& m_settings;
    CPasswordProtector m_protector;
};
