/*
 * Builds the picker dialog shared by the template and mosavelle catalogues and decides what OK
 * means in each mode. The constructor lays out the base class's tree and thumbnails, adds a
 * message line and a bottom row, and only then calls InitCatalog to fill them. SetPickerMode
 * switches the message and shows the name field for saving. In mode 1, accept builds the save path
 * from the selected folder, the typed name and the extension, and asks before replacing a file of
 * exactly that name.
 */
#include "catalog/CatalogPicker.h"

#include "catalog/DialogUnits.h"
#include "catalog/PreviewBrowser.h"

#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

CCatalogPicker::CCatalogPicker(const QString& strRootFolder, const PickerValues& values, int& nProposalCounter,
                               QWidget* pParent)
    : CCatalogDialog(strRootFolder, values.tree, nProposalCounter, pParent)
    , m_values(values)
    , m_pThumbs(new CPreviewBrowser(this))
{
    setWindowTitle(m_values.strCaption);
    auto* pNewFolder = new QPushButton(tr("C&reate folder"), this);
    auto* pDeleteFolder = new QPushButton(tr("De&lete folder"), this);
    m_pAddFiles = new QPushButton(tr("&Add templates..."), this);
    m_pDeleteFiles = new QPushButton(tr("&Delete template"), this);
    m_pMessage = new QLabel(m_values.strPickMessage, this);
    auto* pOk = new QPushButton(tr("&OK"), this);
    pOk->setDefault(true);
    m_pNameLabel = new QLabel(m_values.strNameLabel, this);
    m_pNameEdit = new QLineEdit(this);
    m_pNameLabel->setBuddy(m_pNameEdit);
    // Hidden for mode 0, the default; SetPickerMode shows them for mode 1.
    m_pNameLabel->hide();
    m_pNameEdit->hide();
    auto* pCancel = new QPushButton(tr("&Cancel"), this);

    // 304 by 162 dialog units come to 456 by 263 pixels through DialogX and DialogY.
    QGridLayout* pLayout = CreateCatalogLayout(m_pThumbs, DialogSize(304, 162), { pNewFolder, pDeleteFolder },
                                               { m_pAddFiles, m_pDeleteFiles });
    // Rows 2 and 3 lie under the rows the base layout fills, and each spans both columns.
    pLayout->addWidget(m_pMessage, 2, 0, 1, 2);
    auto* pBottom = new QHBoxLayout;
    pBottom->addWidget(pOk);
    pBottom->addWidget(m_pNameLabel);
    pBottom->addWidget(m_pNameEdit, 1);
    pBottom->addStretch(0);
    pBottom->addWidget(pCancel);
    pLayout->addLayout(pBottom, 3, 0, 1, 2);

    connect(pNewFolder, &QPushButton::clicked, this, &CCatalogPicker::OnNewFolder);
    connect(pDeleteFolder, &QPushButton::clicked, this, &CCatalogPicker::OnDeleteFolder);
    connect(pOk, &QPushButton::clicked, this, &CCatalogPicker::accept);
    connect(pCancel, &QPushButton::clicked, this, &CCatalogPicker::reject);
    connect(m_pThumbs, &CThumbBrowser::Activated, this, &CCatalogPicker::OnThumbnailActivated);

    // Fills the tree and shows the root folder's files now that the thumbnails and the layout
    // exist.
    InitCatalog(m_pThumbs, m_values.strMask);
}

void CCatalogPicker::SetPickerMode(int nMode)
{
    m_nPickerMode = nMode;
    // The value is kept even when it is out of range, so GetPickerMode reports it, but only 0 and
    // 1 change the message and the name field.
    if (nMode != 0 && nMode != 1)
        return;
    m_pMessage->setText(nMode == 0 ? m_values.strPickMessage : m_values.strSaveMessage);
    m_pNameLabel->setVisible(nMode == 1);
    m_pNameEdit->setVisible(nMode == 1);
}

void CCatalogPicker::OnThumbnailActivated()
{
    // Saving over a file takes its name, and asks as OK does before replacing it.
    if (m_nPickerMode == 1) {
        QString strName = QFileInfo(m_pThumbs->GetFocusedPath()).fileName();
        if (strName.endsWith(m_values.strExtension))
            strName.chop(m_values.strExtension.size());
        m_pNameEdit->setText(strName);
    }
    accept();
}

QString CCatalogPicker::GetFocusedPath() const
{
    return m_pThumbs->GetFocusedPath();
}

void CCatalogPicker::accept()
{
    if (m_nPickerMode == 1) {
        const QString strFolder = GetSelectedFolder();
        const QString strFileName = m_pNameEdit->text() + m_values.strExtension;
        // Set before the question, so after a No the dialog stays open with this path already
        // stored.
        m_strResultPath = strFolder + strFileName;
        // Only a file of exactly this name is replaced; one differing in
        // letter case is another file here.
        const QStringList strExisting =
            QDir(strFolder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::NoSort);
        if (strExisting.contains(strFileName, Qt::CaseSensitive)
            && !AskYesNo(tr("File already exist. Do you want to replace the file?")))
            return;
    }
    QDialog::accept();
}
