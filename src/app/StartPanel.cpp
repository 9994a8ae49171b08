/*
 * A panel of three start buttons and a list of recent files. The buttons report their command ids
 * through CommandRequested, and the list reports a chosen file's full path through
 * RecentFileRequested, on a single click or on Enter. SetRecentFiles rebuilds the list and
 * switches between showing the list and the "no document" label.
 */
#include "app/StartPanel.h"

#include "docview/CommandIds.h"

#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Item data role that holds the full path, while the item text shows only the file name.
constexpr int kPathRole = Qt::UserRole;

} // namespace

CStartPanel::CStartPanel(QWidget* pParent)
    : QWidget(pParent)
    , m_pImport(new QPushButton(tr("&Import a drawing..."), this))
    , m_pNewMosavelle(new QPushButton(tr("&New mosavelle"), this))
    , m_pOpen(new QPushButton(tr("&Open..."), this))
    , m_pRecentLabel(new QLabel(tr("&Recent files:"), this))
    , m_pRecentList(new QListWidget(this))
    , m_pNoRecent(new QLabel(tr("No document opened yet."), this))
{
    setObjectName(QStringLiteral("StartPanel"));
    // The workspace behind is dark; the panel reads as a card on it.
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);

    auto* pTitle = new QLabel(tr("Start"), this);
    QFont titleFont = pTitle->font();
    // The title is 1.4 times the default size: 9 pt, for example, becomes 12.6 pt.
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.4);
    titleFont.setBold(true);
    pTitle->setFont(titleFont);

    m_pImport->setToolTip(tr("Make a new template from a DXF, WMF, EMF or SVG drawing"));
    m_pNewMosavelle->setToolTip(tr("A new mosavelle, to colour a template of the catalogue"));
    m_pOpen->setToolTip(tr("Open a mosavelle of the catalogue"));
    // The label's mnemonic moves focus to the list.
    m_pRecentLabel->setBuddy(m_pRecentList);
    m_pRecentList->setUniformItemSizes(true);
    // Long names keep their start and their end.
    m_pRecentList->setTextElideMode(Qt::ElideMiddle);
    // Disabled, so the label shows greyed.
    m_pNoRecent->setEnabled(false);

    auto* pLayout = new QVBoxLayout(this);
    pLayout->addWidget(pTitle);
    pLayout->addWidget(m_pImport);
    pLayout->addWidget(m_pNewMosavelle);
    pLayout->addWidget(m_pOpen);
    pLayout->addSpacing(pLayout->spacing() * 2);
    pLayout->addWidget(m_pRecentLabel);
    pLayout->addWidget(m_pRecentList, 1);
    pLayout->addWidget(m_pNoRecent);

    connect(m_pImport, &QPushButton::clicked, this, [this] { emit CommandRequested(Cmd::kImportDrawing); });
    connect(m_pNewMosavelle, &QPushButton::clicked, this, [this] { emit CommandRequested(Cmd::kNewMosavelle); });
    connect(m_pOpen, &QPushButton::clicked, this, [this] { emit CommandRequested(Cmd::kOpen); });
    // One click opens, as a link does; Enter does on the keyboard. Item
    // activation is left alone: it comes on a double click as well.
    connect(m_pRecentList, &QListWidget::itemClicked, this, &CStartPanel::OnRecentItem);
    // The filter catches Enter on the list; see eventFilter.
    m_pRecentList->installEventFilter(this);

    // Starts in the empty state, with the list hidden and the "no document" label shown.
    SetRecentFiles({});
}

void CStartPanel::SetRecentFiles(const QStringList& paths)
{
    m_recentFiles = paths;
    // The list is rebuilt from scratch on each call; each item carries its full path under
    // kPathRole and shows it with native separators as its tooltip.
    m_pRecentList->clear();
    for (const QString& strPath : paths) {
        auto* pItem = new QListWidgetItem(QFileInfo(strPath).fileName(), m_pRecentList);
        pItem->setToolTip(QDir::toNativeSeparators(strPath));
        pItem->setData(kPathRole, strPath);
    }
    m_pRecentList->setVisible(!paths.isEmpty());
    m_pRecentLabel->setVisible(!paths.isEmpty());
    m_pNoRecent->setVisible(paths.isEmpty());
}

bool CStartPanel::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    if (pWatched == m_pRecentList && pEvent->type() == QEvent::KeyPress) {
        const int nKey = static_cast<QKeyEvent*>(pEvent)->key();
        // Enter with no current item is left to the list.
        if ((nKey == Qt::Key_Return || nKey == Qt::Key_Enter) && m_pRecentList->currentItem() != nullptr) {
            OnRecentItem(m_pRecentList->currentItem());
            return true;
        }
    }
    return QWidget::eventFilter(pWatched, pEvent);
}

void CStartPanel::OnRecentItem(const QListWidgetItem* pItem)
{
    // A null item is ignored.
    if (pItem != nullptr)
        emit RecentFileRequested(pItem->data(kPathRole).toString());
}
