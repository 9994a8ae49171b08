/*
 * Drives the connection setup dialog through its child widgets, which are found by object name,
 * and checks what it writes back into the ConnectionSettings it was given. The three accounts use
 * edit names with no suffix, "T" and "D", and the tests map them to templates, textures and
 * mosavelles. The tests expect these behaviours: a click on Use proxy copies every field into the
 * settings at once, and Cancel keeps that copy. OK copies every field and closes the dialog. A
 * port that is not a whole number from 0 to 65535 raises one message through the scripted
 * prompter, moves focus to that edit and leaves the dialog open.
 */
#include "server/widgets/ConnectionSetupDialog.h"
#include "settings/ConnectionSettings.h"

#include "ScriptedPrompter.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// Each account gets different values so that a wrong mapping from edit to account shows; the
// fields are given in the order address, login, password, folder, port.
ConnectionSettings SampleSettings(bool bUseProxy)
{
    ConnectionSettings settings;
    settings.templates = { "ftp.one.example", "anna", "secret1", "/templates", 21 };
    settings.textures = { "ftp.two.example", "bert", "secret2", "/textures", 2121 };
    settings.mosavelles = { "ftp.three.example", "cleo", "secret3", "/mosavelles", 990 };
    settings.useProxy = bUseProxy;
    settings.proxyAddress = "proxy.example";
    settings.proxyPort = 3128;
    return settings;
}

// Stops the run with qFatal when no edit has that name, so a renamed edit shows up plainly instead
// of as a null pointer.
QLineEdit* Edit(const QDialog& dialog, const char* pszName)
{
    auto* pEdit = dialog.findChild<QLineEdit*>(pszName);
    if (pEdit == nullptr)
        qFatal("no edit %s", pszName);
    return pEdit;
}

void ClickOk(const QDialog& dialog)
{
    // Takes the first button box found, so the dialog is expected to hold exactly one.
    dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
}

void ClickCancel(const QDialog& dialog)
{
    dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
}

void ClickUseProxy(const QDialog& dialog)
{
    // Sends a real mouse click, so whatever the dialog does on a click runs; calling setChecked
    // alone does not count as a click here.
    QTest::mouseClick(dialog.findChild<QCheckBox*>("UseProxy"), Qt::LeftButton);
}

} // namespace

class TestConnectionSetupDialog : public QObject {
    Q_OBJECT

private slots:
    void showsTheSettingsWithPasswordsMasked();
    void proxyEditsFollowUseProxy_data();
    void proxyEditsFollowUseProxy();
    void useProxyClickTakesEverythingOverAndCancelKeepsIt();
    void cancelWithoutClickChangesNothing();
    void okTakesEveryFieldOver();
    void portThatIsNoWholeNumberKeepsTheDialogOpen_data();
    void portThatIsNoWholeNumberKeepsTheDialogOpen();
    void acceptedPorts_data();
    void acceptedPorts();
};

void TestConnectionSetupDialog::showsTheSettingsWithPasswordsMasked()
{
    ConnectionSettings settings = SampleSettings(false);
    CConnectionSetupDialog dialog(settings);
    QCOMPARE(dialog.windowTitle(), QString("Connection setup"));
    QCOMPARE(Edit(dialog, "Address")->text(), QString("ftp.one.example"));
    // LoginT shows the textures login and FolderD the mosavelles folder, which confirms the suffix
    // mapping.
    QCOMPARE(Edit(dialog, "LoginT")->text(), QString("bert"));
    QCOMPARE(Edit(dialog, "FolderD")->text(), QString("/mosavelles"));
    QCOMPARE(Edit(dialog, "PortD")->text(), QString("990"));
    QCOMPARE(Edit(dialog, "ProxyAddress")->text(), QString("proxy.example"));
    QCOMPARE(Edit(dialog, "ProxyPort")->text(), QString("3128"));
    // Only the three password edits are masked, and the login edit shows its text.
    for (const char* pszName : { "Password", "PasswordT", "PasswordD" })
        QCOMPARE(Edit(dialog, pszName)->echoMode(), QLineEdit::Password);
    QCOMPARE(Edit(dialog, "Login")->echoMode(), QLineEdit::Normal);
}

void TestConnectionSetupDialog::proxyEditsFollowUseProxy_data()
{
    QTest::addColumn<bool>("bUseProxy");
    QTest::newRow("box clear") << false;
    QTest::newRow("box checked") << true;
}

void TestConnectionSetupDialog::proxyEditsFollowUseProxy()
{
    QFETCH(bool, bUseProxy);
    ConnectionSettings settings = SampleSettings(bUseProxy);
    CConnectionSetupDialog dialog(settings);
    dialog.show();
    QCOMPARE(Edit(dialog, "ProxyAddress")->isEnabled(), bUseProxy);
    QCOMPARE(Edit(dialog, "ProxyPort")->isEnabled(), bUseProxy);

    // One click toggles both proxy edits and writes useProxy into the settings at once, without
    // OK.
    ClickUseProxy(dialog);
    QCOMPARE(Edit(dialog, "ProxyAddress")->isEnabled(), !bUseProxy);
    QCOMPARE(Edit(dialog, "ProxyPort")->isEnabled(), !bUseProxy);
    QCOMPARE(settings.useProxy, !bUseProxy);
}

void TestConnectionSetupDialog::useProxyClickTakesEverythingOverAndCancelKeepsIt()
{
    ConnectionSettings settings = SampleSettings(false);
    CConnectionSetupDialog dialog(settings);
    dialog.show();
    Edit(dialog, "Login")->setText("newlogin");
    Edit(dialog, "PasswordD")->setText("newsecret");
    Edit(dialog, "PortT")->setText("2222");
    // Two clicks leave the box as it was, but each click has already copied the typed fields into
    // the settings.
    ClickUseProxy(dialog);
    ClickUseProxy(dialog);
    ClickCancel(dialog);

    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    // The typed values survive Cancel because the clicks copied them; PortT goes to the textures
    // port, 2222.
    QCOMPARE(settings.templates.login, QString("newlogin"));
    QCOMPARE(settings.mosavelles.password, QString("newsecret"));
    QCOMPARE(settings.textures.port, 2222);
    QCOMPARE(settings.useProxy, false);
}

void TestConnectionSetupDialog::cancelWithoutClickChangesNothing()
{
    ConnectionSettings settings = SampleSettings(false);
    CConnectionSetupDialog dialog(settings);
    dialog.show();
    Edit(dialog, "Login")->setText("newlogin");
    // The bad port raises no message here, because Cancel copies no field and nothing is checked.
    Edit(dialog, "Port")->setText("letters");
    ClickCancel(dialog);
    QCOMPARE(settings.templates.login, QString("anna"));
    QCOMPARE(settings.templates.port, 21);
}

void TestConnectionSetupDialog::okTakesEveryFieldOver()
{
    // Default settings, so every value checked below can only have come from the typed edits.
    ConnectionSettings settings;
    CConnectionSetupDialog dialog(settings);
    dialog.show();
    // Account i gets values ending in i + 1, e.g. the textures edits get a2, 2, l2, p2 and /f2.
    const std::pair<const char*, const char*> typed[] = {
        { "Address", "a1" },  { "Port", "1" },  { "Login", "l1" },  { "Password", "p1" },  { "Folder", "/f1" },
        { "AddressT", "a2" }, { "PortT", "2" }, { "LoginT", "l2" }, { "PasswordT", "p2" }, { "FolderT", "/f2" },
        { "AddressD", "a3" }, { "PortD", "3" }, { "LoginD", "l3" }, { "PasswordD", "p3" }, { "FolderD", "/f3" }
    };
    for (const auto& [pszName, pszText] : typed)
        Edit(dialog, pszName)->setText(pszText);
    // The click turns Use proxy on, which the check of useProxy below expects, and it also enables
    // the proxy edits before they are filled.
    ClickUseProxy(dialog);
    Edit(dialog, "ProxyAddress")->setText("px");
    Edit(dialog, "ProxyPort")->setText("4");
    ClickOk(dialog);

    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(!dialog.isVisible());
    const ServerAccount* accounts[] = { &settings.templates, &settings.textures, &settings.mosavelles };
    for (int i = 0; i < 3; ++i) {
        const QString strNumber = QString::number(i + 1);
        QCOMPARE(accounts[i]->address, "a" + strNumber);
        QCOMPARE(accounts[i]->port, i + 1);
        QCOMPARE(accounts[i]->login, "l" + strNumber);
        QCOMPARE(accounts[i]->password, "p" + strNumber);
        QCOMPARE(accounts[i]->folder, "/f" + strNumber);
    }
    QCOMPARE(settings.useProxy, true);
    QCOMPARE(settings.proxyAddress, QString("px"));
    QCOMPARE(settings.proxyPort, 4);
}

void TestConnectionSetupDialog::portThatIsNoWholeNumberKeepsTheDialogOpen_data()
{
    // Columns: the port edit that gets the bad text, the text itself, a field before it in the
    // copy order, and a field after it, with empty meaning none.
    QTest::addColumn<QString>("strPort");
    QTest::addColumn<QString>("strText");
    QTest::addColumn<QString>("strEarlier");
    QTest::addColumn<QString>("strLater");

    // The transfer runs in the stored order and stops at the refused port:
    // the field before it is taken over, the one after it is not.
    QTest::newRow("letters") << "Port"
                             << "ftp"
                             << "Password"
                             << "AddressT";
    QTest::newRow("digits and letters") << "PortT"
                                        << "21a"
                                        << "PasswordT"
                                        << "AddressD";
    QTest::newRow("negative") << "PortD"
                              << "-21"
                              << "PasswordD"
                              << "ProxyAddress";
    QTest::newRow("empty") << "Port"
                           << ""
                           << "Password"
                           << "AddressT";
    // ProxyPort comes after every account field, so no later field is checked for this row.
    QTest::newRow("beyond 65535") << "ProxyPort"
                                  << "65536"
                                  << "ProxyAddress"
                                  << "";
    QTest::newRow("fraction") << "PortT"
                              << "21.5"
                              << "PasswordT"
                              << "AddressD";
}

void TestConnectionSetupDialog::portThatIsNoWholeNumberKeepsTheDialogOpen()
{
    QFETCH(QString, strPort);
    QFETCH(QString, strText);
    QFETCH(QString, strEarlier);
    QFETCH(QString, strLater);

    // Records each message the dialog raises, so the test can count them and read their buttons
    // and text.
    CScriptedPrompter prompter;
    ConnectionSettings settings = SampleSettings(true);
    // A copy taken before any edit, used to show that fields after the refused port were not
    // copied.
    const ConnectionSettings original = settings;
    CConnectionSetupDialog dialog(settings);
    dialog.show();
    // Waits until the window is exposed, so the focus check below can pass.
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    Edit(dialog, qPrintable(strEarlier))->setText("changed-before");
    if (!strLater.isEmpty())
        Edit(dialog, qPrintable(strLater))->setText("changed-after");
    // Clearing the box without a click leaves settings.useProxy alone until OK copies the fields.
    dialog.findChild<QCheckBox*>("UseProxy")->setChecked(false);
    Edit(dialog, qPrintable(strPort))->setText(strText);
    ClickOk(dialog);

    QVERIFY(dialog.isVisible());
    // Exactly one message with only an Ok button, whose text names the largest allowed port,
    // 65535.
    QCOMPARE(prompter.m_messages.size(), 1);
    QCOMPARE(prompter.m_messages.constFirst().buttons, MessageButtons::Ok);
    QVERIFY(prompter.m_messages.constFirst().strText.contains("65535"));
    // Focus moves to the refused port edit.
    QCOMPARE(QApplication::focusWidget(), Edit(dialog, qPrintable(strPort)));

    // Taken over up to the refused port, nothing after it: "Use proxy" is
    // the last of all and stays as it was.
    const QString strBefore = strEarlier == "ProxyAddress" ? settings.proxyAddress
                              : strEarlier == "Password"   ? settings.templates.password
                              : strEarlier == "PasswordT"  ? settings.textures.password
                                                           : settings.mosavelles.password;
    QCOMPARE(strBefore, QString("changed-before"));
    // The later field keeps its value from the copy taken before editing.
    if (strLater == "AddressT")
        QCOMPARE(settings.textures.address, original.textures.address);
    else if (strLater == "AddressD")
        QCOMPARE(settings.mosavelles.address, original.mosavelles.address);
    else if (strLater == "ProxyAddress")
        QCOMPARE(settings.proxyAddress, original.proxyAddress);
    // The cleared box is never copied, because the copy stops at the bad port before it reaches
    // Use proxy.
    QCOMPARE(settings.useProxy, true);
}

void TestConnectionSetupDialog::acceptedPorts_data()
{
    QTest::addColumn<QString>("strText");
    QTest::addColumn<int>("nPort");
    // Both ends of the range, 0 and 65535, are accepted; blanks around the number are ignored and
    // leading zeros still give 21.
    QTest::newRow("zero") << "0" << 0;
    QTest::newRow("largest") << "65535" << 65535;
    QTest::newRow("blanks around") << " 21 " << 21;
    QTest::newRow("leading zeros") << "0021" << 21;
}

void TestConnectionSetupDialog::acceptedPorts()
{
    QFETCH(QString, strText);
    QFETCH(int, nPort);

    CScriptedPrompter prompter;
    ConnectionSettings settings = SampleSettings(false);
    CConnectionSetupDialog dialog(settings);
    dialog.show();
    Edit(dialog, "PortD")->setText(strText);
    ClickOk(dialog);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(settings.mosavelles.port, nPort);
    // No message is raised for any accepted port.
    QVERIFY(prompter.m_messages.isEmpty());
}

// Widgets need a QApplication, which this macro creates.
QTEST_MAIN(TestConnectionSetupDialog)
#include "tst_connectionsetupdialog.moc"
