/*
 * Builds the texture-groups dialog. Each folder found under the textures folder becomes a
 * checkable item. Each name the template holds that has no such folder becomes an extra item,
 * italic and checked. Every item keeps its bare group name in Qt::UserRole, so the item text,
 * which carries a note for missing names, is never read back. GetNamedGroups reads the check
 * states once exec has returned.
 */
#include "docview/TemplateGroupsDlg.h"

#include "catalog/DialogUnits.h"
#include "settings/FolderSettings.h"
#include "support/FolderWalk.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

CTemplateGroupsDlg::CTemplateGroupsDlg(const QStringList& strNamed, QWidget* pParent)
    : QDialog(pParent)
    , m_strNamed(strNamed)
    , m_pGroupList(new QListWidget(this))
{
    setWindowTitle(tr("Texture groups"));
    setMinimumSize(DialogSize(186, 160));

    QStringList strFolders;
    ListFolderFiles(g_folders.texturesFolder, nullptr, &strFolders, true, false, false);
    const auto addItem = [this](const QString& strName, const QString& strText, bool bChecked) {
        auto* pItem = new QListWidgetItem(strText, m_pGroupList);
        // The name is kept apart from the text because a missing group's text adds a note.
        pItem->setData(Qt::UserRole, strName);
        pItem->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        pItem->setCheckState(bChecked ? Qt::Checked : Qt::Unchecked);
        return pItem;
    };
    for (const QString& strName : std::as_const(strFolders))
        addItem(strName, strName, strNamed.contains(strName));
    QStringList strMissing;
    for (const QString& strName : strNamed) {
        // strMissing stops a name held twice, say "Stone" with no Stone folder, from getting two
        // items.
        if (strFolders.contains(strName) || strMissing.contains(strName))
            continue;
        strMissing.append(strName);
        QListWidgetItem* pItem = addItem(strName, tr("%1 (not in the textures folder)").arg(strName), true);
        QFont font = pItem->font();
        font.setItalic(true);
        pItem->setFont(font);
    }
    // An empty list is left with no current row.
    if (m_pGroupList->count() > 0)
        m_pGroupList->setCurrentRow(0);

    auto* pLabel = new QLabel(tr("&Groups this template offers in the Areas panel:"), this);
    pLabel->setBuddy(m_pGroupList);
    auto* pHint = new QLabel(tr("With no group checked, every group is offered."), this);
    pHint->setWordWrap(true);
    auto* pOk = new QPushButton(tr("&OK"), this);
    pOk->setDefault(true);
    auto* pCancel = new QPushButton(tr("&Cancel"), this);

    auto* pLayout = new QVBoxLayout(this);
    pLayout->setContentsMargins(DialogX(7), DialogY(7), DialogX(7), DialogY(7));
    pLayout->addWidget(pLabel);
    pLayout->addWidget(m_pGroupList, 1);
    pLayout->addWidget(pHint);
    auto* pButtons = new QHBoxLayout;
    pButtons->addWidget(pOk);
    pButtons->addStretch();
    pButtons->addWidget(pCancel);
    pLayout->addLayout(pButtons);
    connect(pOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(pCancel, &QPushButton::clicked, this, &QDialog::reject);
}

QStringList CTemplateGroupsDlg::GetNamedGroups() const
{
    // Collects names from UserRole in list order: folders first, then the missing names.
    QStringList strChecked;
    for (int i = 0; i < m_pGroupList->count(); ++i) {
        const QListWidgetItem* pItem = m_pGroupList->item(i);
        if (pItem->checkState() == Qt::Checked)
            strChecked.append(pItem->data(Qt::UserRole).toString());
    }
    QStringList strNamed;
    // Example: m_strNamed B, A and items A, B, C all checked give B, A from this loop and C from
    // the next, so B, A, C. A name held twice and still checked comes out twice.
    for (const QString& strName : m_strNamed) {
        if (strChecked.contains(strName))
            strNamed.append(strName);
    }
    for (const QString& strName : std::as_const(strChecked)) {
        if (!m_strNamed.contains(strName))
            strNamed.append(strName);
    }
    return strNamed;
}
