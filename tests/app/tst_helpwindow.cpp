/*
 * Tests the help window: it opens on the contents page as a non-modal top-level window, follows
 * links, and steps through history with Back, Forward, Home and Alt+Left. It also hands https
 * links to the desktop instead of showing them. The helpers in the anonymous namespace read
 * anchors straight out of a QTextDocument, click them with a real mouse event, and find toolbar
 * buttons by the text of their action. Each test opens the window on a fresh owner widget made in
 * init, and cleanup destroys that owner and checks that no help window instance is left. The last
 * two tests check the help pages as resources: every page is linked from the contents, and every
 * link reaches an existing page and anchor.
 */
#include "app/HelpWindow.h"

#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QToolButton>

#include <memory>

namespace {

// Stands in as the desktop's https handler, recording each address it is asked to open, in order,
// so a test can check that a link left the help window.
class CUrlCatcher : public QObject {
    Q_OBJECT

public slots:
    void Open(const QUrl& url) { m_urls.append(url); }

public:
    QList<QUrl> m_urls;
};

// The links of a page, in order, as written.
QStringList Links(const QTextDocument& document)
{
    QStringList links;
    // Walks every block and every fragment in it; a link split over several fragments, or linked
    // twice, is listed once at its first place because of the contains check.
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (format.isAnchor() && !format.anchorHref().isEmpty() && !links.contains(format.anchorHref()))
                links.append(format.anchorHref());
        }
    }
    return links;
}

QString PageSource(const QString& strResource)
{
    QFile file(strResource);
    // A missing or unreadable resource gives an empty string, which everyLinkResolves rejects.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Clicks the first link to strHref in the browser as a user would.
bool ClickLink(QTextBrowser& browser, const QString& strHref)
{
    QTextDocument* pDocument = browser.document();
    for (QTextBlock block = pDocument->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.charFormat().isAnchor() || fragment.charFormat().anchorHref() != strHref)
                continue;
            QTextCursor cursor(pDocument);
            // Places the cursor in the middle of the fragment, e.g. position 10 with length 8
            // gives 14, so the cursor rectangle lies inside the link text rather than on its edge
            // next to other text.
            cursor.setPosition(fragment.position() + fragment.length() / 2);
            browser.setTextCursor(cursor);
            // Scrolls the link into view first, so its rectangle lies inside the viewport where
            // the click lands.
            browser.ensureCursorVisible();
            const QPoint point = browser.cursorRect(cursor).center();
            // The rectangle is in viewport coordinates, so the click goes to the viewport, where
            // QTextBrowser handles anchor clicks.
            QTest::mouseClick(browser.viewport(), Qt::LeftButton, {}, point);
            return true;
        }
    }
    // No fragment carries exactly this href.
    return false;
}

// Returns the first tool button whose default action has this text, mnemonic ampersand included,
// or null when no button carries it.
QToolButton* ButtonOf(const CHelpWindow& window, const QString& strText)
{
    for (QToolButton* pButton : window.findChildren<QToolButton*>()) {
        if (pButton->defaultAction() != nullptr && pButton->defaultAction()->text() == strText)
            return pButton;
    }
    return nullptr;
}

} // namespace

class TestHelpWindow : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void opensOnTheContents();
    void linksBackForwardAndHome();
    void webLinksGoToTheDesktop();
    void everyPageIsReachedFromTheContents();
    void everyLinkResolves_data();
    void everyLinkResolves();

private:
    std::unique_ptr<QWidget> m_pOwner;
};

void TestHelpWindow::init()
{
    m_pOwner = std::make_unique<QWidget>();
}

void TestHelpWindow::cleanup()
{
    m_pOwner.reset();
    // Destroying the owner must take the help window with it, so the next test starts with no help
    // window.
    QVERIFY(CHelpWindow::Instance() == nullptr);
}

void TestHelpWindow::opensOnTheContents()
{
    CHelpWindow* pHelp = CHelpWindow::Open(m_pOwner.get());
    QVERIFY(QTest::qWaitForWindowExposed(pHelp));
    QCOMPARE(pHelp->CurrentPage(), QUrl(QStringLiteral("qrc:/help/mosavelle.html")));
    QCOMPARE(pHelp->windowTitle(), QStringLiteral("Contents - Tintovera Help"));
    QVERIFY(pHelp->Browser()->toPlainText().contains(QLatin1String("Getting started")));
    QVERIFY(!ButtonOf(*pHelp, QStringLiteral("&Back"))->isEnabled());
    QVERIFY(!ButtonOf(*pHelp, QStringLiteral("&Forward"))->isEnabled());
    // It lives on its own beside the main window and does not block it.
    QVERIFY(pHelp->isWindow());
    QVERIFY(!pHelp->isModal());
    QVERIFY(!pHelp->testAttribute(Qt::WA_QuitOnClose));
    // Opening again while it is open returns the same window rather than a second one.
    QCOMPARE(CHelpWindow::Open(m_pOwner.get()), pHelp);
}

void TestHelpWindow::linksBackForwardAndHome()
{
    CHelpWindow* pHelp = CHelpWindow::Open(m_pOwner.get());
    QVERIFY(QTest::qWaitForWindowExposed(pHelp));
    QTextBrowser& browser = *pHelp->Browser();
    QVERIFY(ClickLink(browser, QStringLiteral("start.html")));
    QCOMPARE(pHelp->CurrentPage(), QUrl(QStringLiteral("qrc:/help/start.html")));
    QCOMPARE(browser.documentTitle(), QStringLiteral("Getting started"));
    QCOMPARE(pHelp->windowTitle(), QStringLiteral("Getting started - Tintovera Help"));
    // A link into the middle of another page.
    QVERIFY(ClickLink(browser, QStringLiteral("template.html#gaps")));
    // The fragment stays part of the current page's URL.
    QCOMPARE(pHelp->CurrentPage(), QUrl(QStringLiteral("qrc:/help/template.html#gaps")));

    QToolButton* pBack = ButtonOf(*pHelp, QStringLiteral("&Back"));
    QToolButton* pForward = ButtonOf(*pHelp, QStringLiteral("&Forward"));
    QToolButton* pHome = ButtonOf(*pHelp, QStringLiteral("&Home"));
    QVERIFY(pBack != nullptr && pForward != nullptr && pHome != nullptr);
    QVERIFY(pBack->isEnabled());
    QTest::mouseClick(pBack, Qt::LeftButton);
    QCOMPARE(pHelp->CurrentPage(), QUrl(QStringLiteral("qrc:/help/start.html")));
    QVERIFY(pForward->isEnabled());
    QTest::mouseClick(pForward, Qt::LeftButton);
    // Only the path is compared, so the fragment is not part of what Forward must restore.
    QCOMPARE(pHelp->CurrentPage().path(), QStringLiteral("/help/template.html"));
    QTest::mouseClick(pHome, Qt::LeftButton);
    // Home returns to HomeUrl, the page Open starts on.
    QCOMPARE(pHelp->CurrentPage(), CHelpWindow::HomeUrl());
    // The keys of a web browser do the same.
    QTest::keyClick(pHelp->Browser(), Qt::Key_Left, Qt::AltModifier);
    QCOMPARE(pHelp->CurrentPage().path(), QStringLiteral("/help/template.html"));
}

void TestHelpWindow::webLinksGoToTheDesktop()
{
    CUrlCatcher catcher;
    // Routes https addresses to the catcher only around the click; the handler is removed before
    // any assertion, so a failing check cannot leave it installed.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "Open");
    CHelpWindow* pHelp = CHelpWindow::Open(m_pOwner.get());
    QVERIFY(QTest::qWaitForWindowExposed(pHelp));
    const bool bClicked = ClickLink(*pHelp->Browser(), QStringLiteral("https://tintovera.org/"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    QVERIFY(bClicked);
    // Exactly one request, for the clicked address, and the browser stayed on the contents page.
    QCOMPARE(catcher.m_urls, QList<QUrl>({ QUrl(QStringLiteral("https://tintovera.org/")) }));
    QCOMPARE(pHelp->CurrentPage(), CHelpWindow::HomeUrl());
}

void TestHelpWindow::everyPageIsReachedFromTheContents()
{
    QTextDocument contents;
    // Parsed straight from the resource, so no window is needed.
    contents.setHtml(PageSource(QStringLiteral(":/help/mosavelle.html")));
    const QStringList links = Links(contents);
    const QStringList pages = QDir(QStringLiteral(":/help")).entryList({ QStringLiteral("*.html") });
    // Keeps the loop from passing with nothing to check when the resource directory is missing or
    // nearly empty; the contents page itself is exempt.
    QVERIFY(pages.size() >= 7);
    for (const QString& strPage : pages) {
        if (strPage != QLatin1String("mosavelle.html"))
            QVERIFY2(links.contains(strPage), qPrintable(strPage));
    }
}

void TestHelpWindow::everyLinkResolves_data()
{
    QTest::addColumn<QString>("page");
    // One data row per help page, named after its file.
    for (const QString& strPage : QDir(QStringLiteral(":/help")).entryList({ QStringLiteral("*.html") }))
        QTest::newRow(qPrintable(strPage)) << strPage;
}

void TestHelpWindow::everyLinkResolves()
{
    QFETCH(QString, page);
    const QString strSource = PageSource(QStringLiteral(":/help/") + page);
    QVERIFY(!strSource.isEmpty());
    QTextDocument document;
    document.setHtml(strSource);
    // The title comes from the page's title element; the window title is built from it, as
    // linksBackForwardAndHome shows.
    QVERIFY2(!document.metaInformation(QTextDocument::DocumentTitle).isEmpty(), "a page without a title");
    const QUrl base(QStringLiteral("qrc:/help/") + page);
    for (const QString& strHref : Links(document)) {
        // Relative links resolve against the page's own URL: on start.html, template.html#gaps
        // becomes qrc:/help/template.html#gaps, whose path /help/template.html is then checked as
        // the resource :/help/template.html.
        const QUrl target = base.resolved(QUrl(strHref));
        if (target.scheme() == QLatin1String("https") || target.scheme() == QLatin1String("http")) {
            // Web links are only checked to have a host; nothing is fetched.
            QVERIFY2(!target.host().isEmpty(), qPrintable(strHref));
            continue;
        }
        // Anything that is not a web link must be a resource link.
        QVERIFY2(target.scheme() == QLatin1String("qrc"), qPrintable(strHref));
        const QString strTarget = QLatin1Char(':') + target.path();
        QVERIFY2(QFile::exists(strTarget), qPrintable(page + QStringLiteral(": ") + strHref));
        if (target.hasFragment()) {
            // The fragment is escaped so characters such as dots match literally; e.g. gaps
            // matches id="gaps" or name="gaps" in the raw source of the target page.
            const QRegularExpression anchor(
                QStringLiteral("(id|name)=\"%1\"").arg(QRegularExpression::escape(target.fragment())));
            QVERIFY2(PageSource(strTarget).contains(anchor), qPrintable(page + QStringLiteral(": ") + strHref));
        }
    }
}

QTEST_MAIN(TestHelpWindow)
#include "tst_helpwindow.moc"
