/*
 * Tests the status-bar panes that show Caps Lock, Num Lock and Scroll Lock. Each test builds
 * CLockKeyIndicators with a callback that reports the key state, so the panes are driven without
 * touching the real keyboard. The panes must show CAP, NUM and SCRL or stay blank, refresh after a
 * key event, and stay blank when the state is unknown. In the main frame they must sit at the
 * right end of the status bar, after its message pane.
 */
#include "app/LockKeyIndicators.h"
#include "app/MainFrame.h"
#include "settings/RecentFileList.h"

#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QTest>

class TestLockKeyIndicators : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void panesFollowTheKeys_data();
    void panesFollowTheKeys();
    void keyEventsRefreshThePanes();
    void unknownStateShowsBlankPanes();
    void mainFrameCarriesThemAfterTheMessagePane();
};

namespace {

QStringList PaneTexts(const CLockKeyIndicators& indicators)
{
    // Pane indices 0, 1 and 2 are caps, num and scroll, as the data rows show.
    return { indicators.GetPane(0)->text(), indicators.GetPane(1)->text(), indicators.GetPane(2)->text() };
}

} // namespace

void TestLockKeyIndicators::panesFollowTheKeys_data()
{
    QTest::addColumn<bool>("caps");
    QTest::addColumn<bool>("num");
    QTest::addColumn<bool>("scroll");
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("all off") << false << false << false << QStringList { "", "", "" };
    QTest::newRow("caps") << true << false << false << QStringList { "CAP", "", "" };
    QTest::newRow("num") << false << true << false << QStringList { "", "NUM", "" };
    QTest::newRow("scroll") << false << false << true << QStringList { "", "", "SCRL" };
    QTest::newRow("all on") << true << true << true << QStringList { "CAP", "NUM", "SCRL" };
}

void TestLockKeyIndicators::panesFollowTheKeys()
{
    QFETCH(bool, caps);
    QFETCH(bool, num);
    QFETCH(bool, scroll);
    QFETCH(QStringList, texts);
    // The callback captures the fetched values by reference and returns them as the state.
    CLockKeyIndicators indicators(nullptr, [&] { return LockKeyState { caps, num, scroll }; });
    QCOMPARE(PaneTexts(indicators), texts);
    // A blank pane keeps the width its text needs, so the others never move.
    for (int i = 0; i < 3; ++i)
        QVERIFY(indicators.GetPane(i)->minimumWidth()
                > indicators.GetPane(i)->fontMetrics().horizontalAdvance(QStringLiteral("NUM")) / 2);
}

void TestLockKeyIndicators::keyEventsRefreshThePanes()
{
    LockKeyState state;
    QWidget window;
    auto* pEdit = new QLineEdit(&window);
    auto* pIndicators = new CLockKeyIndicators(&window, [&] { return state; });
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    pEdit->setFocus();
    QCOMPARE(PaneTexts(*pIndicators), (QStringList { "", "", "" }));

    // The callback reads state, so it must change before the key event that makes the panes ask
    // again.
    state.bCapsLock = true; // the key toggled in the window system
    QTest::keyClick(pEdit, Qt::Key_CapsLock);
    // The refresh may come after the event returns, so the comparison is retried for up to 200 ms.
    QTRY_COMPARE_WITH_TIMEOUT(PaneTexts(*pIndicators), (QStringList { "CAP", "", "" }), 200);

    state = { false, true, false };
    QTest::keyClick(pEdit, Qt::Key_NumLock);
    QTRY_COMPARE_WITH_TIMEOUT(PaneTexts(*pIndicators), (QStringList { "", "NUM", "" }), 200);
}

void TestLockKeyIndicators::unknownStateShowsBlankPanes()
{
    // An empty optional stands for a state that could not be read.
    CLockKeyIndicators indicators(nullptr, [] { return std::optional<LockKeyState>(); });
    QCOMPARE(PaneTexts(indicators), (QStringList { "", "", "" }));
}

void TestLockKeyIndicators::mainFrameCarriesThemAfterTheMessagePane()
{
    CRecentFileList recent(16);
    CMainFrame frame(recent);
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    auto* pIndicators = frame.statusBar()->findChild<CLockKeyIndicators*>();
    QVERIFY(pIndicators != nullptr);
    QVERIFY(pIndicators->isVisible());
    // Message pane on the left, taking the room; the three panes at the right end, in order.
    const auto* pMessage = frame.statusBar()->findChild<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
    QVERIFY(pMessage != nullptr);
    QCOMPARE(pMessage->text(), QStringLiteral("Ready"));
    QVERIFY(pMessage->geometry().right() < pIndicators->geometry().left());
    QVERIFY(pIndicators->GetPane(0)->geometry().left() < pIndicators->GetPane(1)->geometry().left());
    QVERIFY(pIndicators->GetPane(1)->geometry().left() < pIndicators->GetPane(2)->geometry().left());
    // The right edge of the panes lies within 30 pixels of the bar's right edge.
    QVERIFY(frame.statusBar()->width() - pIndicators->geometry().right() < 30);
}

QTEST_MAIN(TestLockKeyIndicators)
#include "tst_lockkeyindicators.moc"
