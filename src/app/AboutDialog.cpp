/*
 * Builds a fixed-size About box: the icon on the left, the title and version stacked in the
 * middle, and a vertical OK button on the right that accepts the dialog.
 */
#include "app/AboutDialog.h"

#include "support/AppIdentity.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QVBoxLayout>

CAboutDialog::CAboutDialog(QWidget* pParent)
    : QDialog(pParent)
{
    setWindowTitle(tr("About Brevanto Mosavelle"));

    auto* pIcon = new QLabel(this);
    pIcon->setPixmap(QIcon(QStringLiteral(":/icons/tintovera32.png")).pixmap(32, 32));
    pIcon->setAlignment(Qt::AlignTop);

    auto* pTitle = new QLabel(ApplicationTitle(), this);
    auto* pVersion = new QLabel(tr("Version 1.0"), this);

    auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Ok, Qt::Vertical, this);
    connect(pButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* pTexts = new QVBoxLayout;
    pTexts->addWidget(pTitle);
    pTexts->addWidget(pVersion);
    // The stretch keeps the title and version at the top when the button column is taller.
    pTexts->addStretch();

    auto* pLayout = new QHBoxLayout(this);
    pLayout->setSpacing(16);
    pLayout->addWidget(pIcon);
    // Stretch factor 1 gives any spare width to the text column, so the icon and the button keep
    // their own sizes.
    pLayout->addLayout(pTexts, 1);
    pLayout->addWidget(pButtons);
    // SetFixedSize locks the dialog to its layout's size hint, so the user cannot resize it.
    pLayout->setSizeConstraint(QLayout::SetFixedSize);
}
