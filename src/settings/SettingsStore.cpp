/*
 * Saves and loads the connection and folder settings through one template, ExchangeSettings, which
 * visits every value in a fixed order. A CReader or a CWriter is passed in to move each value from
 * the settings into the fields or back. Secret values go through the CPasswordProtector held by
 * the store, which seals them on write and opens them on read. KeyFileFor decides where that
 * protector's key file lives for a given QSettings.
 */
#include "settings/SettingsStore.h"

#include "settings/ConnectionSettings.h"
#include "settings/FolderSettings.h"

#include <QFileInfo>
#include <QSettings>
#ifdef Q_OS_WIN
#include <QStandardPaths>
#endif

namespace {

// The largest TCP port; values above it are rejected on read.
constexpr int kMaxPort = 65535;

// The settings in their stored order; the same list drives reading and
// writing, so the two can never disagree.
template <typename TExchange>
void ExchangeSettings(TExchange& exchange, ConnectionSettings& connection, FolderSettings& folders)
{
    // Unsuffixed names belong to templates, names ending in T to textures, and names ending in D
    // to mosavelles.
    exchange.Text("Address", connection.templates.address);
    exchange.Text("Folder", connection.templates.folder);
    exchange.Text("Login", connection.templates.login);
    exchange.Secret("Password", connection.templates.password);
    exchange.Port("Port", connection.templates.port);
    exchange.Text("AddressT", connection.textures.address);
    exchange.Text("FolderT", connection.textures.folder);
    exchange.Text("LoginT", connection.textures.login);
    exchange.Secret("PasswordT", connection.textures.password);
    exchange.Port("PortT", connection.textures.port);
    exchange.Text("AddressD", connection.mosavelles.address);
    exchange.Text("FolderD", connection.mosavelles.folder);
    exchange.Text("LoginD", connection.mosavelles.login);
    exchange.Secret("PasswordD", connection.mosavelles.password);
    exchange.Port("PortD", connection.mosavelles.port);
    exchange.Text("ProxyAddress", connection.proxyAddress);
    exchange.Port("ProxyPort", connection.proxyPort);
    exchange.Flag("UseProxy", connection.useProxy);
    exchange.Text("TemplatesFolder", folders.templatesFolder);
    exchange.Text("TexturesFolder", folders.texturesFolder);
    exchange.Text("MosavellesFolder", folders.mosavellesFolder);
    exchange.Text("ExportFolder", folders.exportFolder);
}

// Copies stored values into the fields; a field is left unchanged whenever its value is missing or
// unusable.
class CReader {
public:
    CReader(QSettings& settings, CPasswordProtector& protector)
        : m_settings(settings)
        , m_protector(protector)
    {
    }

    void Text(const char* pszName, QString& strField)
    {
        const QVariant value = m_settings.value(QLatin1String(pszName));
        // A missing value is an invalid QVariant, which cannot convert, so the field keeps its
        // current text.
        if (value.canConvert<QString>())
            strField = value.toString();
    }

    void Secret(const char* pszName, QString& strField)
    {
        const QVariant value = m_settings.value(QLatin1String(pszName));
        // A sealed value that cannot be opened sets the password to empty, not back to its
        // previous value.
        if (value.typeId() == QMetaType::QByteArray)
            strField = m_protector.Unprotect(value.toByteArray());
        else if (value.typeId() == QMetaType::QString)
            strField = value.toString();
    }

    // A port outside 0..65535 is not a port: the field keeps its value.
    void Port(const char* pszName, int& nField)
    {
        bool bOk = false;
        // toInt fails on a missing or non-numeric value such as "abc". A value of 70000 passes
        // toInt but is out of range, so the field is kept.
        const int nValue = m_settings.value(QLatin1String(pszName)).toInt(&bOk);
        if (bOk && nValue >= 0 && nValue <= kMaxPort)
            nField = nValue;
    }

    void Flag(const char* pszName, bool& bField)
    {
        bool bOk = false;
        const int nValue = m_settings.value(QLatin1String(pszName)).toInt(&bOk);
        // Any nonzero number turns the flag on; a value that is not a number leaves it as it was.
        if (bOk)
            bField = nValue != 0;
    }

private:
    QSettings& m_settings;
    CPasswordProtector& m_protector;
};

// The mirror of CReader: every value is set, even an empty one, overwriting what was stored.
class CWriter {
public:
    CWriter(QSettings& settings, CPasswordProtector& protector)
        : m_settings(settings)
        , m_protector(protector)
    {
    }

    void Text(const char* pszName, const QString& strField) { m_settings.setValue(QLatin1String(pszName), strField); }
    void Secret(const char* pszName, const QString& strField)
    {
        // Protect gives an empty byte array for an empty password or when no key can be had, so
        // the stored secret is replaced by an empty value.
        m_settings.setValue(QLatin1String(pszName), m_protector.Protect(strField));
    }
    void Port(const char* pszName, int nField) { m_settings.setValue(QLatin1String(pszName), nField); }
    // The flag is stored as 1 or 0, which the reader's toInt check reads back.
    void Flag(const char* pszName, bool bField) { m_settings.setValue(QLatin1String(pszName), bField ? 1 : 0); }

private:
    QSettings& m_settings;
    CPasswordProtector& m_protector;
};

} // namespace

CSettingsStore::CSettingsStore(QSettings& settings, const QString& strKeyFile)
    : m_settings(settings)
    , m_protector(strKeyFile)
{
}

void CSettingsStore::Read(ConnectionSettings& connection, FolderSettings& folders)
{
    CReader reader(m_settings, m_protector);
    ExchangeSettings(reader, connection, folders);
}

void CSettingsStore::Write(const ConnectionSettings& connection, const FolderSettings& folders)
{
    // ExchangeSettings takes non-const references so that the reader can fill the fields, so the
    // writer works on copies of the const arguments.
    ConnectionSettings connectionCopy = connection;
    FolderSettings foldersCopy = folders;
    CWriter writer(m_settings, m_protector);
    ExchangeSettings(writer, connectionCopy, foldersCopy);
    // Writes the values out at once; a sync error is not checked.
    m_settings.sync();
}

// For example, settings in dir/Viewer.ini give the key file dir/Viewer.key.
QString CSettingsStore::KeyFileFor(const QSettings& settings)
{
#ifdef Q_OS_WIN
    // The registry is no folder: the key goes to the user's own application data.
    if (settings.format() == QSettings::NativeFormat)
        return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + QLatin1Char('/')
               + settings.applicationName() + QStringLiteral(".key");
#endif
    const QFileInfo settingsFile(settings.fileName());
    return settingsFile.absolutePath() + QLatin1Char('/') + settingsFile.completeBaseName() + QStringLiteral(".key");
}
