/*
 * Manages a single help window. Open creates it on demand into a QPointer that clears itself when
 * the window is deleted, sizes it to the owner's screen and brings it forward on every call. The
 * window pairs a QTextBrowser with Back, Forward and Home actions, and the enabled state of Back
 * and Forward follows the browser's history signals. The browser does not follow links itself:
 * OnLink resolves each one against the current page and either loads it in place or hands it to
 * the desktop. UpdateTitle renames the window after every page change.
 */
#include "app/HelpWindow.h"

#include <QAction>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QStyle>
#include <QTextBrowser>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// A QPointer, so once the window is deleted this reads null and the next Open builds a new window.
QPointer<CHelpWindow> g_pHelpWindow;

// The size the window opens at, as far as the screen allows.
constexpr int kPreferredWidth = 760;
constexpr int kPreferredHeight = 680;
constexpr int kPageMargin = 14;

bool IsHelpPage(const QUrl& url)
{
    // Only qrc resources count as help pages; any other scheme, such as file or http, goes to the
    // desktop.
    return url.scheme() == QLatin1String("qrc");
}

} // namespace

QUrl CHelpWindow::HomeUrl()
{
    return QUrl(QStringLiteral("qrc:/help/mosavelle.html"));
}

CHelpWindow* CHelpWindow::Open(QWidget* pOwner)
{
    if (g_pHelpWindow == nullptr) {
        g_pHelpWindow = new CHelpWindow;
        if (pOwner != nullptr) {
            // The lambda deletes through the guard rather than a captured raw pointer, so a window
            // already gone is a null and the delete does nothing. With the help window as context,
            // the connection is also dropped when the window goes first.
            connect(pOwner, &QObject::destroyed, g_pHelpWindow, [] { delete g_pHelpWindow; });
            g_pHelpWindow->setWindowIcon(pOwner->window()->windowIcon());
        }
        const QScreen* pScreen = pOwner != nullptr ? pOwner->screen() : QGuiApplication::primaryScreen();
        const QRect available = pScreen != nullptr ? pScreen->availableGeometry() : QRect(0, 0, 800, 600);
        // Ninety percent of the available area caps the preferred size. For example, a 1366x728
        // area gives a height of min(680, 655) = 655, while the width stays 760.
        g_pHelpWindow->resize(std::min(kPreferredWidth, available.width() * 9 / 10),
                              std::min(kPreferredHeight, available.height() * 9 / 10));
    }
    g_pHelpWindow->show();
    // Only the minimised bit is cleared, so a window that was maximised comes back maximised.
    g_pHelpWindow->setWindowState(g_pHelpWindow->windowState() & ~Qt::WindowMinimized);
    g_pHelpWindow->raise();
    g_pHelpWindow->activateWindow();
    return g_pHelpWindow;
}

CHelpWindow* CHelpWindow::Instance()
{
    return g_pHelpWindow;
}

CHelpWindow::CHelpWindow()
    : QWidget(nullptr, Qt::Window)
    , m_pBrowser(new QTextBrowser(this))
    , m_pBack(new QAction(style()->standardIcon(QStyle::SP_ArrowBack), tr("&Back"), this))
    , m_pForward(new QAction(style()->standardIcon(QStyle::SP_ArrowForward), tr("&Forward"), this))
{
    // Closing the main window ends the program even while the help is open.
    setAttribute(Qt::WA_QuitOnClose, false);
    auto* pHome = new QAction(style()->standardIcon(QStyle::SP_DirHomeIcon), tr("&Home"), this);
    m_pBack->setShortcuts(QKeySequence::Back);
    m_pForward->setShortcuts(QKeySequence::Forward);
    pHome->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Home));
    m_pBack->setEnabled(false);
    m_pForward->setEnabled(false);
    auto* pClose = new QAction(tr("&Close"), this);
    // The platform's Close key and Escape both close the window. The action is added to the window
    // itself so that its shortcuts are active while the window has focus.
    pClose->setShortcuts({ QKeySequence(QKeySequence::Close), QKeySequence(Qt::Key_Escape) });
    addAction(pClose);
    connect(pClose, &QAction::triggered, this, &QWidget::close);

    auto* pToolBar = new QToolBar(this);
    pToolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    pToolBar->addAction(m_pBack);
    pToolBar->addAction(m_pForward);
    pToolBar->addAction(pHome);
    auto* pLayout = new QVBoxLayout(this);
    pLayout->setContentsMargins(0, 0, 0, 0);
    pLayout->setSpacing(0);
    pLayout->addWidget(pToolBar);
    pLayout->addWidget(m_pBrowser);

    // Links are followed here: pages stay in the window, the web goes to
    // the desktop's browser.
    m_pBrowser->setOpenLinks(false);
    m_pBrowser->setFrameShape(QFrame::NoFrame);
    m_pBrowser->document()->setDocumentMargin(kPageMargin);
    connect(m_pBrowser, &QTextBrowser::anchorClicked, this, &CHelpWindow::OnLink);
    // The browser reports where its history allows moving, so Back and Forward stay disabled at
    // either end of the history.
    connect(m_pBrowser, &QTextBrowser::backwardAvailable, m_pBack, &QAction::setEnabled);
    connect(m_pBrowser, &QTextBrowser::forwardAvailable, m_pForward, &QAction::setEnabled);
    // The title is worked out again on each page change, including the first setSource below.
    connect(m_pBrowser, &QTextBrowser::sourceChanged, this, &CHelpWindow::UpdateTitle);
    connect(m_pBack, &QAction::triggered, m_pBrowser, &QTextBrowser::backward);
    connect(m_pForward, &QAction::triggered, m_pBrowser, &QTextBrowser::forward);
    connect(pHome, &QAction::triggered, this, [this] { m_pBrowser->setSource(HomeUrl()); });
    // Loaded after all the connections are made, so sourceChanged already gives the first page its
    // title.
    m_pBrowser->setSource(HomeUrl());
}

QUrl CHelpWindow::CurrentPage() const
{
    return m_pBrowser->source();
}

void CHelpWindow::OnLink(const QUrl& url)
{
    // Relative links are resolved against the current page. For example, "colours.html" clicked on
    // qrc:/help/mosavelle.html becomes qrc:/help/colours.html and stays in the window.
    const QUrl target = m_pBrowser->source().resolved(url);
    if (IsHelpPage(target))
        m_pBrowser->setSource(target);
    else
        QDesktopServices::openUrl(target);
}

void CHelpWindow::UpdateTitle()
{
    const QString strPage = m_pBrowser->documentTitle();
    // A page without a title leaves only the help name.
    setWindowTitle(strPage.isEmpty() ? tr("Tintovera Help") : tr("%1 - Tintovera Help").arg(strPage));
}
