/*
 * Tests CSettingsStore, which writes connection and folder settings to a QSettings file and reads
 * them back. It seals passwords with a key kept in a separate file. Each test gets a fresh
 * temporary folder for the settings file and the key file, and a message handler that collects
 * every log line; cleanup fails the test if any sample password appears in that log. The helpers
 * write the sample settings and read the connection back, each with its own QSettings and store,
 * so values pass through the files. The tests cover the full set of value names, missing and
 * wrongly typed values, the sealed form of passwords, the key file's size and permissions, and
 * damaged seals or keys.
 */
#include "settings/ConnectionSettings.h"
#include "settings/FolderSettings.h"
#include "settings/PasswordProtector.h"
#include "settings/SettingsStore.h"

#include "HelperChecks.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

#include <functional>
#include <memory>

using Damage = std::function<void(QByteArray& value, const QString& strKeyFile)>;
// Registered so QTest data rows can carry a Damage callable, which changes the stored Password
// bytes or the key file before reading.
Q_DECLARE_METATYPE(Damage)

namespace {

// The 22 keys a full write produces: no suffix for templates, T for textures, D for mosavelles,
// then the proxy and folder values. The order does not matter, since both lists are sorted before
// comparing.
const QStringList kAllValueNames = { "Address",          "Folder",      "Login",    "Password",        "Port",
                                     "AddressT",         "FolderT",     "LoginT",   "PasswordT",       "PortT",
                                     "AddressD",         "FolderD",     "LoginD",   "PasswordD",       "PortD",
                                     "ProxyAddress",     "ProxyPort",   "UseProxy", "TemplatesFolder", "TexturesFolder",
                                     "MosavellesFolder", "ExportFolder" };

// Every field set to a value of its own, so a value landing in the wrong
// field shows.
ConnectionSettings SampleConnection()
{
    ConnectionSettings connection;
    // Ports 21, 2121 and 65535, the last at the top of the range; one password has non-ASCII
    // letters.
    connection.templates = { "ftp.one.example", "anna", "Tr0ub4dor&3", "/templates", 21 };
    connection.textures = { "ftp.two.example", "bert", "correct horse", "/textures", 2121 };
    connection.mosavelles = { "10.0.0.3", "cleo", "pässwörd", "/mosavelles", 65535 };
    connection.useProxy = true;
    connection.proxyAddress = "proxy.example";
    connection.proxyPort = 8080;
    return connection;
}

FolderSettings SampleFolders()
{
    FolderSettings folders;
    folders.templatesFolder = "/data/Templates/";
    folders.texturesFolder = "/data/Textures/";
    folders.mosavellesFolder = "/data/Mosavelles/";
    folders.exportFolder = "/data/Export/";
    return folders;
}

// Compares all five fields of each of the three accounts and the proxy fields; [[nodiscard]] so
// the result cannot be dropped, and callers wrap it in QVERIFY.
[[nodiscard]] bool CompareConnections(const ConnectionSettings& actual, const ConnectionSettings& expected)
{
    const ServerAccount* pActual[] = { &actual.templates, &actual.textures, &actual.mosavelles };
    const ServerAccount* pExpected[] = { &expected.templates, &expected.textures, &expected.mosavelles };
    for (int i = 0; i < 3; ++i) {
        HELPER_COMPARE(pActual[i]->address, pExpected[i]->address);
        HELPER_COMPARE(pActual[i]->login, pExpected[i]->login);
        HELPER_COMPARE(pActual[i]->password, pExpected[i]->password);
        HELPER_COMPARE(pActual[i]->folder, pExpected[i]->folder);
        HELPER_COMPARE(pActual[i]->port, pExpected[i]->port);
    }
    HELPER_COMPARE(actual.useProxy, expected.useProxy);
    HELPER_COMPARE(actual.proxyAddress, expected.proxyAddress);
    HELPER_COMPARE(actual.proxyPort, expected.proxyPort);
    return true;
}

// Collects everything the program logs, to prove no secret ends up there.
QStringList g_logged;
// Replaces the default handler while a test runs, keeping every message instead of printing it.
void CollectLog(QtMsgType, const QMessageLogContext&, const QString& strMessage)
{
    g_logged.append(strMessage);
}

} // namespace

class TestSettingsStore : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void writesEveryValueAndReadsItBack();
    void missingValuesKeepTheFields();
    void valuesOfTheWrongKindKeepTheFields_data();
    void valuesOfTheWrongKindKeepTheFields();
    void passwordsAreNotStoredInTheClear();
    void keyFileIsReadableByTheUserAlone();
    void plainStringPasswordIsReadAndSealedOnWrite_data();
    void plainStringPasswordIsReadAndSealedOnWrite();
    void unopenablePasswordReadsAsEmpty_data();
    void unopenablePasswordReadsAsEmpty();
    void unusableKeyFileIsReplaced();
    void keyFileOthersCanReadIsTightened();

private:
    QString SettingsPath() const { return m_pDir->filePath("tintovera.conf"); }
    QString KeyPath() const { return m_pDir->filePath("tintovera.key"); }
    void WriteSample();
    // Reads into fresh objects with a new QSettings and store, so the result comes from the files
    // alone.
    ConnectionSettings ReadConnection();

    std::unique_ptr<QTemporaryDir> m_pDir;
};

void TestSettingsStore::init()
{
    m_pDir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_pDir->isValid());
    g_logged.clear();
    // Installed for each test and removed again in cleanup.
    qInstallMessageHandler(CollectLog);
}

void TestSettingsStore::cleanup()
{
    // Restores the default handler first, then scans each logged line for each of the three sample
    // passwords.
    qInstallMessageHandler(nullptr);
    const ConnectionSettings sample = SampleConnection();
    for (const QString& strLine : std::as_const(g_logged)) {
        for (const ServerAccount* pAccount : { &sample.templates, &sample.textures, &sample.mosavelles })
            QVERIFY2(!strLine.contains(pAccount->password), "a password reached the log");
    }
}

void TestSettingsStore::WriteSample()
{
    QSettings settings(SettingsPath(), QSettings::IniFormat);
    // A temporary store writes everything once; the QSettings writes the file out when it goes out
    // of scope.
    CSettingsStore(settings, KeyPath()).Write(SampleConnection(), SampleFolders());
}

ConnectionSettings TestSettingsStore::ReadConnection()
{
    QSettings settings(SettingsPath(), QSettings::IniFormat);
    ConnectionSettings connection;
    FolderSettings folders;
    CSettingsStore(settings, KeyPath()).Read(connection, folders);
    return connection;
}

void TestSettingsStore::writesEveryValueAndReadsItBack()
{
    WriteSample();

    QSettings settings(SettingsPath(), QSettings::IniFormat);
    // allKeys catches extra keys as well as missing ones.
    QStringList names = settings.allKeys();
    names.sort();
    QStringList expected = kAllValueNames;
    expected.sort();
    QCOMPARE(names, expected);

    ConnectionSettings connection;
    FolderSettings folders;
    // startFolder is not among the stored values, so Read must leave it as it was.
    folders.startFolder = "/start";
    CSettingsStore(settings, KeyPath()).Read(connection, folders);
    QVERIFY(CompareConnections(connection, SampleConnection()));
    QCOMPARE(folders.templatesFolder, SampleFolders().templatesFolder);
    QCOMPARE(folders.texturesFolder, SampleFolders().texturesFolder);
    QCOMPARE(folders.mosavellesFolder, SampleFolders().mosavellesFolder);
    QCOMPARE(folders.exportFolder, SampleFolders().exportFolder);
    QCOMPARE(folders.startFolder, QString("/start"));
    // The proxy flag is stored as the integer 1.
    QCOMPARE(settings.value("UseProxy").toInt(), 1);
}

void TestSettingsStore::missingValuesKeepTheFields()
{
    QSettings settings(SettingsPath(), QSettings::IniFormat);
    // Only LoginT is in the file; every other field must keep its sample value.
    settings.setValue("LoginT", "zoe");
    ConnectionSettings connection = SampleConnection();
    FolderSettings folders = SampleFolders();
    CSettingsStore(settings, KeyPath()).Read(connection, folders);

    ConnectionSettings expected = SampleConnection();
    expected.textures.login = "zoe";
    QVERIFY(CompareConnections(connection, expected));
    QCOMPARE(folders.exportFolder, SampleFolders().exportFolder);
}

void TestSettingsStore::valuesOfTheWrongKindKeepTheFields_data()
{
    QTest::addColumn<QString>("strName");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<int>("nExpectedPort");
    QTest::addColumn<bool>("bExpectedUseProxy");

    // The sample has Port 21 and UseProxy on.
    QTest::newRow("port as text") << "Port" << QVariant("ftp") << 21 << true;
    // A port is taken only in 0 to 65535, digits given as text included; UseProxy takes numbers, 0
    // turning it off and 7 on, and ignores text.
    QTest::newRow("negative port") << "Port" << QVariant(-1) << 21 << true;
    QTest::newRow("port beyond 65535") << "Port" << QVariant(65536) << 21 << true;
    QTest::newRow("port 0") << "Port" << QVariant(0) << 0 << true;
    QTest::newRow("port as text of digits") << "Port" << QVariant("990") << 990 << true;
    QTest::newRow("flag as text") << "UseProxy" << QVariant("yes") << 21 << true;
    QTest::newRow("flag 0") << "UseProxy" << QVariant(0) << 21 << false;
    QTest::newRow("flag 7") << "UseProxy" << QVariant(7) << 21 << true;
}

void TestSettingsStore::valuesOfTheWrongKindKeepTheFields()
{
    QFETCH(QString, strName);
    QFETCH(QVariant, stored);
    QFETCH(int, nExpectedPort);
    QFETCH(bool, bExpectedUseProxy);

    {
        // Written and flushed in its own scope before the reading QSettings opens the file.
        QSettings settings(SettingsPath(), QSettings::IniFormat);
        settings.setValue(strName, stored);
    }
    QSettings settings(SettingsPath(), QSettings::IniFormat);
    ConnectionSettings connection = SampleConnection();
    FolderSettings folders;
    CSettingsStore(settings, KeyPath()).Read(connection, folders);
    QCOMPARE(connection.templates.port, nExpectedPort);
    QCOMPARE(connection.useProxy, bExpectedUseProxy);
}

void TestSettingsStore::passwordsAreNotStoredInTheClear()
{
    WriteSample();

    QSettings settings(SettingsPath(), QSettings::IniFormat);
    const ConnectionSettings sample = SampleConnection();
    const std::pair<const char*, QString> passwords[] = { { "Password", sample.templates.password },
                                                          { "PasswordT", sample.textures.password },
                                                          { "PasswordD", sample.mosavelles.password } };
    for (const auto& [pszName, strPassword] : passwords) {
        const QVariant stored = settings.value(pszName);
        // Sealed passwords are stored as bytes, not as strings.
        QCOMPARE(stored.typeId(), QMetaType::QByteArray);
        // Neither the value nor, below, the raw file holds the password's UTF-8 bytes.
        QVERIFY(!stored.toByteArray().contains(strPassword.toUtf8()));
    }
    // Two seals of one password differ, so equal passwords cannot be spotted.
    QSettings second(m_pDir->filePath("second.conf"), QSettings::IniFormat);
    CSettingsStore(second, KeyPath()).Write(sample, SampleFolders());
    QVERIFY(second.value("Password").toByteArray() != settings.value("Password").toByteArray());

    QFile file(SettingsPath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray content = file.readAll();
    for (const auto& [pszName, strPassword] : passwords)
        QVERIFY(!content.contains(strPassword.toUtf8()));
}

void TestSettingsStore::keyFileIsReadableByTheUserAlone()
{
    QVERIFY(!QFile::exists(KeyPath()));
    WriteSample();
    struct stat info {};
    QCOMPARE(::stat(QFile::encodeName(KeyPath()).constData(), &info), 0);
    // Checked with stat so group and other bits show: exactly 0600, and 32 bytes of key.
    QCOMPARE(info.st_mode & 0777, 0600u);
    QCOMPARE(qint64(info.st_size), qint64(32));
}

void TestSettingsStore::plainStringPasswordIsReadAndSealedOnWrite_data()
{
    QTest::addColumn<QString>("strPassword");
    QTest::newRow("ascii") << "letmein";
    QTest::newRow("spaces and accents") << " pâss wörd ";
    // An empty plain string must also read back as empty and be sealed on write.
    QTest::newRow("empty") << "";
}

void TestSettingsStore::plainStringPasswordIsReadAndSealedOnWrite()
{
    QFETCH(QString, strPassword);
    {
        QSettings settings(SettingsPath(), QSettings::IniFormat);
        settings.setValue("PasswordT", strPassword);
    }
    ConnectionSettings connection = SampleConnection();
    FolderSettings folders;
    {
        QSettings settings(SettingsPath(), QSettings::IniFormat);
        CSettingsStore store(settings, KeyPath());
        store.Read(connection, folders);
        QCOMPARE(connection.textures.password, strPassword);
        // Writing with the same store replaces the plain string with sealed bytes.
        store.Write(connection, folders);
    }
    QSettings settings(SettingsPath(), QSettings::IniFormat);
    QCOMPARE(settings.value("PasswordT").typeId(), QMetaType::QByteArray);
    QCOMPARE(ReadConnection().textures.password, strPassword);
}

void TestSettingsStore::unopenablePasswordReadsAsEmpty_data()
{
    QTest::addColumn<Damage>("damage");

    QTest::newRow("one byte flipped") << Damage([](QByteArray& value, const QString&) {
        // Flips the lowest bit of the middle byte.
        value[value.size() / 2] = static_cast<char>(value.at(value.size() / 2) ^ 0x01);
    });
    QTest::newRow("cut short") << Damage([](QByteArray& value, const QString&) { value.chop(1); });
    // Keeps only the first 25 bytes.
    QTest::newRow("header only") << Damage([](QByteArray& value, const QString&) { value.truncate(25); });
    QTest::newRow("unknown format") << Damage([](QByteArray& value, const QString&) { value[0] = 9; });
    QTest::newRow("random bytes") << Damage([](QByteArray& value, const QString&) {
        for (qsizetype i = 0; i < value.size(); ++i)
            value[i] = static_cast<char>(i * 37 + 11);
    });
    // Replaces the key file with a new key, so the stored seal was made with a different key.
    QTest::newRow("another user's key") << Damage([](QByteArray&, const QString& strKey) {
        QFile::remove(strKey);
        CPasswordProtector(strKey).Protect("makes a new key");
    });
    QTest::newRow("key file gone") << Damage([](QByteArray&, const QString& strKey) { QFile::remove(strKey); });
    // Overwrites the key file with five bytes.
    QTest::newRow("key file damaged") << Damage([](QByteArray&, const QString& strKey) {
        QFile file(strKey);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("short");
    });
}

void TestSettingsStore::unopenablePasswordReadsAsEmpty()
{
    QFETCH(Damage, damage);
    WriteSample();
    {
        QSettings settings(SettingsPath(), QSettings::IniFormat);
        QByteArray value = settings.value("Password").toByteArray();
        // Only the templates password is damaged; each row gets the value and the key path and may
        // change either.
        damage(value, KeyPath());
        settings.setValue("Password", value);
    }
    ConnectionSettings expected = SampleConnection();
    expected.templates.password.clear();
    const ConnectionSettings read = ReadConnection();
    // An unopenable password reads as empty, while the account's other fields still load.
    QCOMPARE(read.templates.password, QString());
    QCOMPARE(read.templates.login, expected.templates.login);
    QCOMPARE(read.templates.port, expected.templates.port);
}

void TestSettingsStore::unusableKeyFileIsReplaced()
{
    {
        QFile file(KeyPath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a key");
    }
    WriteSample();
    // The unusable key is replaced by a new 32-byte key, and the sample round-trips with it.
    QCOMPARE(QFileInfo(KeyPath()).size(), 32);
    QVERIFY(CompareConnections(ReadConnection(), SampleConnection()));
}

void TestSettingsStore::keyFileOthersCanReadIsTightened()
{
    WriteSample();
    // Adds group and other read bits; reading must bring the mode back to 0600.
    QVERIFY(QFile::setPermissions(KeyPath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                                 | QFileDevice::ReadOther));
    QVERIFY(CompareConnections(ReadConnection(), SampleConnection()));
    struct stat info {};
    QCOMPARE(::stat(QFile::encodeName(KeyPath()).constData(), &info), 0);
    QCOMPARE(info.st_mode & 0777, 0600u);
}

QTEST_GUILESS_MAIN(TestSettingsStore)
#include "tst_settingsstore.moc"
