#include "catalog/NameInputDlg.h"

#include "catalog/DialogUnits.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

CNameInputDlg::CNameInputDlg(QWidget* pParent)
    : QDialog(pParent)
    , m_strLabel(tr("Enter template &name:"))
    , m_pLabel(new QLabel(this))
    , m_pEdit(new QLineEdit(this))
{
    setWindowTitle(tr("Dialog"));
    setFixedSize(DialogSize(186, 54));
    m_pLabel->setGeometry(DialogRect(7, 7, 172, 8));
    m_pLabel->setBuddy(m_pEdit);
    m_pEdit->setGeometry(DialogRect(7, 17, 172, 14));

    auto* pOk = new QPushButton(tr("&OK"), this);
    pOk->setGeometry(DialogRect(7, 32, 50, 14));
    pOk->setDefault(true);
    auto* pCancel = new QPushButton(tr("&Cancel"), this);
    pCancel->setGeometry(DialogRect(129, 32, 50, 14));
    connect(pOk, &QPushButton::clicked, this, &CNameInputDlg::accept);
    connect(pCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void CNameInputDlg::showEvent(QShowEvent* pEvent)
{
    if (!m_strCaption.isEmpty())
        setWindowTitle(m_strCaption);
    m_pLabel->setText(m_strLabel);
    m_pEdit->setText(m_strText);
    m_pEdit->selectAll();
    m_pEdit->setFocus();
    QDialog::showEvent(pEvent);
}

void CNameInputDlg::accept()
{
    m_strText = m_pEdit->text();
    QDialog::accept();
}
