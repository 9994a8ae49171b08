/*
 * Checks that a command router, built from an MDI area and a main-frame target with an application
 * target added, lists targets from the active sub-window's view outward, and that the first target
 * on that list holding the command decides it. Each data row names the holders, whether a
 * sub-window is active, the route expected as letters and the letter the run should log. The
 * route, the update result with its enable state, the run result and the shared log are then each
 * compared with the row.
 */
#include "docview/CmdTarget.h"
#include "docview/CmdUI.h"
#include "docview/CommandRouter.h"
#include "docview/Document.h"
#include "docview/View.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>

namespace {

constexpr int kCommand = 40001;

// A target named by one letter that, when given the command, logs its letter
// when the command runs and enables it or not.
class CTarget : public CCmdTarget {
public:
    explicit CTarget(QChar name)
        : m_name(name)
    {
    }
    // The handler appends this target's letter to strLog, which is captured by reference, so the
    // log must outlive the target; the test declares it before every target, so it is destroyed
    // after them. The update rule enables or disables by bEnabled alone.
    void Give(bool bEnabled, QString& strLog)
    {
        AddCommand(
            kCommand, [this, &strLog] { strLog += m_name; }, [bEnabled](CCmdUI& ui) { ui.Enable(bEnabled); });
    }
    QChar GetName() const { return m_name; }

private:
    QChar m_name;
};

class CTestView : public CView {
public:
    explicit CTestView(CDocument* pDocument)
        : CView(pDocument)
    {
    }
    void Give(bool bEnabled, QString& strLog)
    {
        AddCommand(
            kCommand, [&strLog] { strLog += QLatin1Char('v'); }, [bEnabled](CCmdUI& ui) { ui.Enable(bEnabled); });
    }
};

class CTestDocument : public CDocument {
public:
    void Give(bool bEnabled, QString& strLog)
    {
        AddCommand(
            kCommand, [&strLog] { strLog += QLatin1Char('d'); }, [bEnabled](CCmdUI& ui) { ui.Enable(bEnabled); });
    }
};

class CTestFrame : public QMdiSubWindow, public CCmdTarget {
public:
    void Give(bool bEnabled, QString& strLog)
    {
        AddCommand(
            kCommand, [&strLog] { strLog += QLatin1Char('f'); }, [bEnabled](CCmdUI& ui) { ui.Enable(bEnabled); });
    }
};

} // namespace

class TestCommandRouter : public QObject {
    Q_OBJECT
private slots:
    void firstTargetOnTheRouteOwnsTheCommand_data();
    void firstTargetOnTheRouteOwnsTheCommand();
};

void TestCommandRouter::firstTargetOnTheRouteOwnsTheCommand_data()
{
    // Which targets have the command: view, document, child frame, main
    // frame, application; upper case where its rule disables it.
    QTest::addColumn<QString>("strHolders");
    QTest::addColumn<bool>("bActiveWindow");
    QTest::addColumn<QString>("strRoute");
    QTest::addColumn<QString>("strRan");
    QTest::addColumn<bool>("bFound");

    // Each row drops the holder at the front of the route, so the winner moves one step outward
    // each time: with "vdfma" the view logs, with "dfma" the document, and so on down to the
    // application.
    QTest::newRow("view before all") << "vdfma" << true << "vdfma"
                                     << "v" << true;
    QTest::newRow("document before the frames") << "dfma" << true << "vdfma"
                                                << "d" << true;
    QTest::newRow("child frame before the main frame") << "fma" << true << "vdfma"
                                                       << "f" << true;
    QTest::newRow("main frame before the application") << "ma" << true << "vdfma"
                                                       << "m" << true;
    QTest::newRow("application last") << "a" << true << "vdfma"
                                      << "a" << true;
    QTest::newRow("no one") << "" << true << "vdfma"
                            << "" << false;
    // With "Vd" the view is found first and its rule disables the command, so the update reports
    // found, yet nothing runs and the document behind it is never reached.
    QTest::newRow("disabled view holds back the document") << "Vd" << true << "vdfma"
                                                           << "" << true;
    QTest::newRow("disabled application") << "A" << true << "vdfma"
                                          << "" << true;
    // Without an active sub-window the route holds just the main frame and the application, so the
    // main frame wins although the view and document hold the command too.
    QTest::newRow("no window: main frame first") << "vdfma" << false << "ma"
                                                 << "m" << true;
    QTest::newRow("no window: view and document out of reach") << "vd" << false << "ma"
                                                               << "" << false;
}

void TestCommandRouter::firstTargetOnTheRouteOwnsTheCommand()
{
    QFETCH(QString, strHolders);
    QFETCH(bool, bActiveWindow);
    QFETCH(QString, strRoute);
    QFETCH(QString, strRan);
    QFETCH(bool, bFound);

    QString strLog;
    CTestDocument document;
    QMdiArea area;
    auto* pFrame = new CTestFrame;
    auto* pView = new CTestView(&document);
    pFrame->setWidget(pView);
    area.addSubWindow(pFrame);
    CTarget mainFrame(QLatin1Char('m'));
    CTarget application(QLatin1Char('a'));
    // Lower case gives the target an enabled command and upper case a disabled one; any other
    // letter fails the test.
    for (const QChar c : std::as_const(strHolders)) {
        const bool bEnabled = c.isLower();
        switch (c.toLower().toLatin1()) {
        case 'v':
            pView->Give(bEnabled, strLog);
            break;
        case 'd':
            document.Give(bEnabled, strLog);
            break;
        case 'f':
            pFrame->Give(bEnabled, strLog);
            break;
        case 'm':
            mainFrame.Give(bEnabled, strLog);
            break;
        case 'a':
            application.Give(bEnabled, strLog);
            break;
        default:
            QFAIL("unknown target");
        }
    }
    // A window that never showed is not active.
    if (bActiveWindow) {
        // The area is shown and exposed before the sub-window is shown and activated; rows with
        // bActiveWindow false skip all of it and leave no active sub-window.
        area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&area));
        pFrame->show();
        area.setActiveSubWindow(pFrame);
    }

    CCommandRouter router(&area, &mainFrame);
    router.SetApplicationTarget(&application);
    const QList<CCmdTarget*> route = router.Route();
    QString strNames;
    for (CCmdTarget* pTarget : route) {
        // pView and pFrame convert to CCmdTarget* here, with the pointer adjusted to that base, so
        // they match the route's entries although CTestFrame has two bases; an entry matching none
        // is named only if it is a CTarget.
        if (pTarget == pView)
            strNames += QLatin1Char('v');
        else if (pTarget == &document)
            strNames += QLatin1Char('d');
        else if (pTarget == pFrame)
            strNames += QLatin1Char('f');
        else if (const auto* pNamed = dynamic_cast<CTarget*>(pTarget))
            strNames += pNamed->GetName();
    }
    QCOMPARE(strNames, strRoute);

    CCmdUI ui(kCommand);
    QCOMPARE(CCommandRouter::UpdateCommand(route, ui), bFound);
    // The ui is expected enabled when no target holds the command, and otherwise just when the
    // holder's rule allows it, which is when strRan names a letter; for "Vd" that is found and
    // disabled, with RunCommand returning false.
    QCOMPARE(ui.IsEnabled(), !bFound || !strRan.isEmpty());
    QCOMPARE(router.RunCommand(kCommand), !strRan.isEmpty());
    QCOMPARE(strLog, strRan);
}

QTEST_MAIN(TestCommandRouter)
#include "tst_commandrouter.moc"
