/*
 * A name dialog whose setters only store values. showEvent copies them into the widgets each time
 * the dialog is shown, and accept copies the edited text back, so after Cancel GetText still
 * returns the text that was set.
 */
#include "catalog/NameInputDlg.h"

#include "catalog/DialogUnits.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

CNameInputDlg::CNameInputDlg(QWidget* pParent)
    : QDialog(pParent)
    , m_strLabel(tr("Enter template &name:"))
    , m_pLabel(new QLabel(this))
    , m_pEdit(new QLineEdit(this))
{
    setWindowTitle(tr("Dialog"));
    // 186 units come to 279 pixels, and the margins of 7 units to 11 pixels each way.
    setMinimumWidth(DialogX(186));
    m_pLabel->setBuddy(m_pEdit);
    auto* pOk = new QPushButton(tr("&OK"), this);
    pOk->setDefault(true);
    auto* pCancel = new QPushButton(tr("&Cancel"), this);

    auto* pLayout = new QVBoxLayout(this);
    pLayout->setContentsMargins(DialogX(7), DialogY(7), DialogX(7), DialogY(7));
    pLayout->addWidget(m_pLabel);
    pLayout->addWidget(m_pEdit);
    auto* pButtons = new QHBoxLayout;
    pButtons->addWidget(pOk);
    pButtons->addStretch();
    pButtons->addWidget(pCancel);
    pLayout->addLayout(pButtons);
    connect(pOk, &QPushButton::clicked, this, &CNameInputDlg::accept);
    connect(pCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void CNameInputDlg::showEvent(QShowEvent* pEvent)
{
    if (!m_strCaption.isEmpty())
        setWindowTitle(m_strCaption);
    m_pLabel->setText(m_strLabel);
    m_pEdit->setText(m_strText);
    // Selected so that typing replaces the proposed name at once.
    m_pEdit->selectAll();
    m_pEdit->setFocus();
    QDialog::showEvent(pEvent);
}

void CNameInputDlg::accept()
{
    m_strText = m_pEdit->text();
    QDialog::accept();
}
