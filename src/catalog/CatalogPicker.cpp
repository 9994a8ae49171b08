#include "catalog/CatalogPicker.h"

#include "catalog/DialogUnits.h"
#include "catalog/FolderTree.h"
#include "catalog/PreviewBrowser.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

QPushButton* AddButton(QWidget* pParent, const QString& strText, const QRect& rect)
{
    auto* pButton = new QPushButton(strText, pParent);
    pButton->setGeometry(rect);
    return pButton;
}

} // namespace

CCatalogPicker::CCatalogPicker(const QString& strRootFolder, const PickerValues& values, int& nProposalCounter,
                               QWidget* pParent)
    : CCatalogDialog(strRootFolder, values.tree, nProposalCounter, pParent)
    , m_values(values)
    , m_pThumbs(new CPreviewBrowser(this))
{
    setWindowTitle(m_values.strCaption);
    setFixedSize(DialogSize(472, 223));
    Tree()->setGeometry(DialogRect(7, 7, 149, 162));
    m_pThumbs->setGeometry(DialogRect(161, 7, 304, 162));

    QPushButton* pNewFolder = AddButton(this, tr("C&reate folder"), DialogRect(7, 172, 50, 14));
    QPushButton* pDeleteFolder = AddButton(this, tr("De&lete folder"), DialogRect(60, 172, 50, 14));
    m_pAddFiles = AddButton(this, tr("&Add templates..."), DialogRect(161, 172, 78, 14));
    m_pDeleteFiles = AddButton(this, tr("&Delete template"), DialogRect(242, 172, 78, 14));
    m_pMessage = new QLabel(m_values.strPickMessage, this);
    m_pMessage->setGeometry(DialogRect(7, 190, 458, 8));
    QPushButton* pOk = AddButton(this, tr("&OK"), DialogRect(7, 202, 50, 14));
    pOk->setDefault(true);
    const QRect& label = m_values.labelRect;
    m_pNameLabel = new QLabel(m_values.strNameLabel, this);
    m_pNameLabel->setGeometry(DialogRect(label.x(), label.y(), label.width(), label.height()));
    m_pNameEdit = new QLineEdit(this);
    m_pNameEdit->setGeometry(DialogRect(114, 202, 293, 14));
    m_pNameLabel->setBuddy(m_pNameEdit);
    m_pNameLabel->hide();
    m_pNameEdit->hide();
    QPushButton* pCancel = AddButton(this, tr("&Cancel"), DialogRect(415, 202, 50, 14));

    connect(pNewFolder, &QPushButton::clicked, this, &CCatalogPicker::OnNewFolder);
    connect(pDeleteFolder, &QPushButton::clicked, this, &CCatalogPicker::OnDeleteFolder);
    connect(pOk, &QPushButton::clicked, this, &CCatalogPicker::accept);
    connect(pCancel, &QPushButton::clicked, this, &CCatalogPicker::reject);

    InitCatalog(m_pThumbs, m_values.strMask);
}

void CCatalogPicker::SetPickerMode(int nMode)
{
    m_nPickerMode = nMode;
    if (nMode != 0 && nMode != 1)
        return;
    m_pMessage->setText(nMode == 0 ? m_values.strPickMessage : m_values.strSaveMessage);
    m_pNameLabel->setVisible(nMode == 1);
    m_pNameEdit->setVisible(nMode == 1);
}

QString CCatalogPicker::GetFocusedPath() const
{
    return m_pThumbs->GetFocusedPath();
}

void CCatalogPicker::accept()
{
    m_strName = m_pNameEdit->text();
    if (m_nPickerMode == 1) {
        const QString strFolder = GetSelectedFolder();
        const QString strFileName = m_strName + m_values.strExtension;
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
