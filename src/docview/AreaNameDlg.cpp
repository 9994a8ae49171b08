/*
 * Builds the modal dialog for naming a new area: a label, a line edit seeded with the caller's
 * proposal, and OK and Cancel buttons wired to accept and reject. The proposal starts selected so
 * that typing replaces it, and GetName returns the edit's text exactly as it stands, with no
 * trimming.
 */
#include "docview/AreaNameDlg.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

CAreaNameDlg::CAreaNameDlg(const QString& strProposal, QWidget* pParent)
    : QDialog(pParent)
    , m_pNameEdit(new QLineEdit(strProposal, this))
{
    setWindowTitle(tr("Area name"));
    auto* pButtons = new QDialogButtonBox(this);
    // OK is the default button, so Enter accepts the dialog.
    pButtons->addButton(tr("OK"), QDialogButtonBox::AcceptRole)->setDefault(true);
    pButtons->addButton(tr("Cancel"), QDialogButtonBox::RejectRole);
    connect(pButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(pButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* pLayout = new QVBoxLayout(this);
    pLayout->addWidget(new QLabel(tr("Enter area name:"), this));
    pLayout->addWidget(m_pNameEdit);
    pLayout->addSpacing(8);
    pLayout->addWidget(pButtons);
    setMinimumWidth(300);
    m_pNameEdit->selectAll();
}

QString CAreaNameDlg::GetName() const
{
    return m_pNameEdit->text();
}
