/*
 * Builds the about box: the program icon beside the version text, with an OK button that accepts
 * it.
 */
#include "uninstall/UninstallAboutDialog.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QVBoxLayout>

CUninstallAboutDialog::CUninstallAboutDialog(QWidget* pParent)
    : QDialog(pParent)
{
    setWindowTitle(QStringLiteral("About Uninstall"));
    auto* pIcon = new QLabel;
    pIcon->setPixmap(QIcon(QStringLiteral(":/icons/tintovera32.png")).pixmap(32, 32));
    auto* pText = new QLabel(QStringLiteral("Uninstall Version 1.0"));
    // The object name lets the label be looked up with findChild.
    pText->setObjectName(QStringLiteral("version"));
    auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Ok);
    connect(pButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* pRow = new QHBoxLayout;
    // The icon stays at the top of its row while the text takes all the spare width.
    pRow->addWidget(pIcon, 0, Qt::AlignTop);
    pRow->addWidget(pText, 1);
    auto* pLayout = new QVBoxLayout(this);
    pLayout->addLayout(pRow);
    pLayout->addWidget(pButtons);
}
