#pragma once

#include <QDialog>

class QCheckBox;
class QGridLayout;
class QLineEdit;
class QVBoxLayout;
struct ConnectionSettings;

// Edits the connection settings in place: the three server accounts and the
// proxy. The controls are bound straight to the settings, so every transfer
// from the controls (OK, and each click on "Use proxy") takes their text over
// at once; Cancel closes without a transfer and undoes nothing already taken.
class CConnectionSetupDialog : public QDialog {
    Q_OBJECT

public:
    explicit CConnectionSetupDialog(ConnectionSettings& settings, QWidget* pParent = nullptr);

    // Moves the settings into the controls, or with bSaveAndValidate the
    // controls into the settings, in the stored order. A port that is not a
    // whole number from 0 to 65535 stops the transfer there: the refusal is
    // shown, the port gets the focus and false is returned.
    bool UpdateData(bool bSaveAndValidate);

    void accept() override;

private:
    struct AccountEdits {
        QLineEdit* pAddress;
        QLineEdit* pPort;
        QLineEdit* pLogin;
        QLineEdit* pPassword;
        QLineEdit* pFolder;
    };

    AccountEdits CreateAccount(QVBoxLayout* pLayout, const QString& strTitle, const QStringList& labels,
                               const char* pszSuffix);
    // A labelled edit in the grid at the given row and label column.
    QLineEdit* CreateEdit(QGridLayout* pGrid, int nRow, int nColumn, const QString& strLabel, const QString& strName);
    // Takes every field over, then enables the proxy fields as the stored
    // "Use proxy" setting says.
    void OnUseProxy();

    ConnectionSettings& m_settings;
    AccountEdits m_templates;
    AccountEdits m_textures;
    AccountEdits m_mosavelles;
    QCheckBox* m_pUseProxy;
    QLineEdit* m_pProxyAddress;
    QLineEdit* m_pProxyPort;
};
