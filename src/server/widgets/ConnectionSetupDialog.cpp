/*
 * Builds a dialog of three account groups and a proxy group, whose edits are bound field by field
 * to a ConnectionSettings held by reference. UpdateData is the one path between the two: the
 * constructor runs it toward the controls, and accept and OnUseProxy run it toward the settings,
 * checking the ports on the way. CreateAccount lays out each group through CreateEdit, which pairs
 * every edit with a buddy label so the label's mnemonic moves focus to it. The exchange helpers
 * share one shape so that one flag picks the direction.
 */
#include "server/widgets/ConnectionSetupDialog.h"

#include "settings/ConnectionSettings.h"
#include "support/widgets/Prompter.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Largest value a 16-bit TCP port can hold; it is also printed in the refusal message.
constexpr int kMaxPort = 65535;
// Port edits are capped at this width in pixels, so the address and login edits take the spare
// room.
constexpr int kPortWidth = 80;

// With bSave the edit's text goes into the field as typed, untrimmed; otherwise the field fills
// the edit.
void ExchangeText(bool bSave, QLineEdit* pEdit, QString& strField)
{
    if (bSave)
        strField = pEdit->text();
    else
        pEdit->setText(strField);
}

// Ports are unsigned whole numbers that fit a TCP port; anything else is
// refused and the field gets the focus so it can be put right.
bool ExchangePort(bool bSave, QLineEdit* pEdit, int& nField)
{
    // Loading cannot fail: any stored int is shown as it is, even one outside 0 to 65535.
    if (!bSave) {
        pEdit->setText(QString::number(nField));
        return true;
    }
    const QString strText = pEdit->text().trimmed();
    // At most five ASCII digits after trimming, so toInt cannot overflow and a sign, an inner
    // space or an empty field is refused. For example " 80 " gives 80 and "00080" gives 80,
    // "65536" passes the digit test but fails the bound, and "-1" fails the digit test.
    const bool bDigits = !strText.isEmpty() && strText.size() <= 5
                         && std::all_of(strText.begin(), strText.end(),
                                        [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
    if (bDigits && strText.toInt() <= kMaxPort) {
        nField = strText.toInt();
        return true;
    }
    // Nothing is written on refusal, so the field keeps its earlier value.
    AppPrompter().ShowMessage(QObject::tr("Please enter a whole number from 0 to %1.").arg(kMaxPort), QString(),
                              MessageButtons::Ok);
    pEdit->setFocus();
    // Selecting the whole text lets the user type over the bad entry at once.
    pEdit->selectAll();
    return false;
}

void ExchangeCheck(bool bSave, QCheckBox* pCheck, bool& bField)
{
    if (bSave)
        bField = pCheck->isChecked();
    else
        pCheck->setChecked(bField);
}

} // namespace

CConnectionSetupDialog::CConnectionSetupDialog(ConnectionSettings& settings, QWidget* pParent)
    : QDialog(pParent)
    , m_settings(settings)
{
    setWindowTitle(tr("Connection setup"));

    auto* pLayout = new QVBoxLayout(this);
    // The suffix keeps the object names of the three groups' edits distinct, e.g. "Port", "PortT"
    // and "PortD".
    m_templates = CreateAccount(
        pLayout, tr("Templates"),
        { tr("&Address:"), tr("&Port:"), tr("&Login:"), tr("Pass&word:"), tr("&Folder(from root, e.g. /templates):") },
        "");
    m_textures = CreateAccount(
        pLayout, tr("Textures"),
        { tr("A&ddress:"), tr("Po&rt:"), tr("Lo&gin:"), tr("Pa&ssword:"), tr("Fold&er(from root, e.g. /textures):") },
        "T");
    // The letters run out by the third account: Alt+M goes to its first
    // field, Tab on from there.
    m_mosavelles = CreateAccount(
        pLayout, tr("&Mosavelles"),
        { tr("Address:"), tr("Port:"), tr("Login:"), tr("Password:"), tr("Folder(from root, e.g. /mosavelles):") },
        "D");

    auto* pProxyGroup = new QGroupBox(tr("Proxy server setup"), this);
    auto* pProxyGrid = new QGridLayout(pProxyGroup);
    m_pUseProxy = new QCheckBox(tr("&Use proxy"), pProxyGroup);
    m_pUseProxy->setObjectName(QStringLiteral("UseProxy"));
    // The proxy row holds the check box in column 0, then label and edit pairs in columns 1 to 2
    // and 3 to 4; column 2, the server edit, takes the spare width.
    pProxyGrid->addWidget(m_pUseProxy, 0, 0);
    m_pProxyAddress = CreateEdit(pProxyGrid, 0, 1, tr("Ser&ver:"), QStringLiteral("ProxyAddress"));
    m_pProxyPort = CreateEdit(pProxyGrid, 0, 3, tr("P&ort:"), QStringLiteral("ProxyPort"));
    m_pProxyPort->setMaximumWidth(kPortWidth);
    pProxyGrid->setColumnStretch(2, 1);
    pLayout->addWidget(pProxyGroup);
    // clicked, unlike toggled, fires only on user action, so the setChecked in UpdateData(false)
    // does not run OnUseProxy.
    connect(m_pUseProxy, &QCheckBox::clicked, this, &CConnectionSetupDialog::OnUseProxy);

    auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // OK goes to the overridden accept, which validates before closing; Cancel goes straight to
    // QDialog::reject.
    connect(pButtons, &QDialogButtonBox::accepted, this, &CConnectionSetupDialog::accept);
    connect(pButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    pLayout->addWidget(pButtons);
    setMinimumWidth(520);

    // The controls are filled first; OnUseProxy then reads them straight back and sets the enabled
    // state of the proxy fields.
    UpdateData(false);
    OnUseProxy();
}

// One account's group: address and port, login and password side by side,
// the folder below. The edits are made in that order, which is also the
// order the Tab key visits them.
CConnectionSetupDialog::AccountEdits CConnectionSetupDialog::CreateAccount(QVBoxLayout* pLayout,
                                                                           const QString& strTitle,
                                                                           const QStringList& labels,
                                                                           const char* pszSuffix)
{
    auto* pGroup = new QGroupBox(strTitle, this);
    auto* pGrid = new QGridLayout(pGroup);
    const QString strSuffix = QLatin1String(pszSuffix);
    AccountEdits edits {};
    // Row 0 holds address and port, row 1 login and password, each label in column 0 or 2 with its
    // edit to its right.
    edits.pAddress = CreateEdit(pGrid, 0, 0, labels.at(0), QStringLiteral("Address") + strSuffix);
    edits.pPort = CreateEdit(pGrid, 0, 2, labels.at(1), QStringLiteral("Port") + strSuffix);
    edits.pPort->setMaximumWidth(kPortWidth);
    edits.pLogin = CreateEdit(pGrid, 1, 0, labels.at(2), QStringLiteral("Login") + strSuffix);
    edits.pPassword = CreateEdit(pGrid, 1, 2, labels.at(3), QStringLiteral("Password") + strSuffix);
    edits.pPassword->setEchoMode(QLineEdit::Password);

    auto* pFolderLabel = new QLabel(labels.at(4), pGroup);
    edits.pFolder = new QLineEdit(pGroup);
    edits.pFolder->setObjectName(QStringLiteral("Folder") + strSuffix);
    pFolderLabel->setBuddy(edits.pFolder);
    // The folder label and edit each span all four columns, on rows 2 and 3.
    pGrid->addWidget(pFolderLabel, 2, 0, 1, 4);
    pGrid->addWidget(edits.pFolder, 3, 0, 1, 4);
    // Only the edit columns stretch; the label columns stay at their text width.
    pGrid->setColumnStretch(1, 1);
    pGrid->setColumnStretch(3, 1);
    pLayout->addWidget(pGroup);
    return edits;
}

QLineEdit* CConnectionSetupDialog::CreateEdit(QGridLayout* pGrid, int nRow, int nColumn, const QString& strLabel,
                                              const QString& strName)
{
    // The label and edit are parented to the grid's widget, the group box, so they are deleted
    // with it.
    QWidget* pGroup = pGrid->parentWidget();
    auto* pEdit = new QLineEdit(pGroup);
    pEdit->setObjectName(strName);
    auto* pLabel = new QLabel(strLabel, pGroup);
    pLabel->setBuddy(pEdit);
    pGrid->addWidget(pLabel, nRow, nColumn);
    pGrid->addWidget(pEdit, nRow, nColumn + 1);
    return pEdit;
}

bool CConnectionSetupDialog::UpdateData(bool bSave)
{
    // References, not copies: the loop below writes straight into the dialog's settings.
    const struct {
        AccountEdits& edits;
        ServerAccount& account;
    } accounts[] = {
        { m_templates, m_settings.templates },
        { m_textures, m_settings.textures },
        { m_mosavelles, m_settings.mosavelles },
    };
    for (const auto& item : accounts) {
        // Text fields are exchanged before the port, so a refused port leaves this account's text
        // already stored and the accounts after it untouched.
        ExchangeText(bSave, item.edits.pAddress, item.account.address);
        ExchangeText(bSave, item.edits.pFolder, item.account.folder);
        ExchangeText(bSave, item.edits.pLogin, item.account.login);
        ExchangeText(bSave, item.edits.pPassword, item.account.password);
        if (!ExchangePort(bSave, item.edits.pPort, item.account.port))
            return false;
    }
    ExchangeText(bSave, m_pProxyAddress, m_settings.proxyAddress);
    // The check box comes last: any refused port returns before useProxy is taken over.
    if (!ExchangePort(bSave, m_pProxyPort, m_settings.proxyPort))
        return false;
    ExchangeCheck(bSave, m_pUseProxy, m_settings.useProxy);
    return true;
}

void CConnectionSetupDialog::OnUseProxy()
{
    UpdateData(true);
    // Enabling follows m_settings.useProxy, which UpdateData has just filled from the check box
    // when every port passed.
    m_pProxyAddress->setEnabled(m_settings.useProxy);
    m_pProxyPort->setEnabled(m_settings.useProxy);
}

void CConnectionSetupDialog::accept()
{
    // A refused port keeps the dialog open with the bad field focused.
    if (UpdateData(true))
        QDialog::accept();
}
