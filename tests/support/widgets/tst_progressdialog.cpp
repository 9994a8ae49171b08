/*
 * Tests CProgressDialog and the free functions UpdateProgress and StepProgress that drive a
 * progress window. They cover setting the first line, range, step and position, stepping with
 * wrap-around, empty or inverted ranges, and null windows that must be ignored. Further tests
 * check that CWidgetPrompter's BeginProgress opens a dialog centred on the main window that closes
 * once its owner releases it. They also check that CreateShellIconList fills a list with eight
 * 16x16 icons. The suite uses QTEST_MAIN, so a full widget application is available to show
 * windows.
 */
#include "app/WidgetPrompter.h"
#include "support/widgets/ProgressDialog.h"
#include "support/widgets/ShellIconList.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSet>
#include <QTest>

class TestProgressDialog : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void updateProgressSetsLineAndBar();
    void stepsAndWraps();
    void emptyRangeShowsAnEmptyBar_data();
    void emptyRangeShowsAnEmptyBar();
    void noWindowMeansNothing();
    void prompterShowsAndClosesTheWindow();
    void shellIconList();
};

void TestProgressDialog::updateProgressSetsLineAndBar()
{
    CProgressDialog dialog;
    // SetLines fills both lines, and UpdateProgress later replaces only the first.
    dialog.SetLines(QStringLiteral("Creating bitmap..."), QStringLiteral("second line"));
    dialog.ShowCentred();
    QVERIFY(dialog.isVisible());
    // The cancel button is shown disabled, and stepping does not enable it.
    QVERIFY(!dialog.CancelButton()->isEnabled());
    QCOMPARE(dialog.CancelButton()->text(), QStringLiteral("&Cancel"));

    // The arguments are text, low, high, step and position; StepProgress then adds the step of 5,
    // taking the bar from 20 to 25.
    UpdateProgress(&dialog, QStringLiteral("Resizing..."), 0, 200, 5, 20);
    QCOMPARE(dialog.Line1Label()->text(), QStringLiteral("Resizing..."));
    QCOMPARE(dialog.Line2Label()->text(), QStringLiteral("second line"));
    QCOMPARE(dialog.ProgressBar()->minimum(), 0);
    QCOMPARE(dialog.ProgressBar()->maximum(), 200);
    QCOMPARE(dialog.ProgressBar()->value(), 20);
    StepProgress(&dialog);
    QCOMPARE(dialog.ProgressBar()->value(), 25);
    QVERIFY(!dialog.CancelButton()->isEnabled());
}

void TestProgressDialog::stepsAndWraps()
{
    CProgressDialog dialog;
    // Range 0..3 with step 1, starting at 0, so three steps reach the maximum.
    UpdateProgress(&dialog, QStringLiteral("Converting to areas..."), 0, 3, 1, 0);
    for (int i = 1; i <= 3; ++i) {
        dialog.StepIt();
        QCOMPARE(dialog.ProgressBar()->value(), i);
    }
    dialog.StepIt(); // past the end the bar starts over
    // Stepping from 3 past the maximum lands on 1, not on 0.
    QCOMPARE(dialog.ProgressBar()->value(), 1);
}

void TestProgressDialog::emptyRangeShowsAnEmptyBar_data()
{
    QTest::addColumn<int>("low");
    QTest::addColumn<int>("high");
    QTest::newRow("0..0") << 0 << 0;
    QTest::newRow("5..5") << 5 << 5;
    // An inverted range, with low above high, is treated like an empty one.
    QTest::newRow("inverted") << 3 << 1;
}

void TestProgressDialog::emptyRangeShowsAnEmptyBar()
{
    QFETCH(int, low);
    QFETCH(int, high);
    CProgressDialog dialog;
    dialog.ShowCentred();
    // The position is set to low, so even after a step the bar must show nothing done.
    UpdateProgress(&dialog, QStringLiteral("Converting to areas..."), low, high, 1, low);
    StepProgress(&dialog);
    // Not Qt's busy animation (minimum == maximum), but a bar with nothing done.
    QVERIFY(dialog.ProgressBar()->maximum() > dialog.ProgressBar()->minimum());
    QCOMPARE(dialog.ProgressBar()->value(), dialog.ProgressBar()->minimum());
    // The next step with work to do shows its range again.
    UpdateProgress(&dialog, QStringLiteral("Renaming..."), 0, 4, 1, 0);
    StepProgress(&dialog);
    QCOMPARE(dialog.ProgressBar()->maximum(), 4);
    QCOMPARE(dialog.ProgressBar()->value(), 1);
}

void TestProgressDialog::noWindowMeansNothing()
{
    // A progress window of other work, open beside: the calls without a
    // window must neither reach it nor open one of their own.
    CProgressDialog other;
    UpdateProgress(&other, QStringLiteral("Exporting..."), 0, 4, 1, 2);
    other.ShowCentred();
    const QWidgetList before = QApplication::topLevelWidgets();

    // With a null window both calls must return without any effect.
    UpdateProgress(nullptr, QStringLiteral("Sorting..."), 0, 10, 1, 0);
    StepProgress(nullptr);
    QCoreApplication::processEvents();

    const QWidgetList after = QApplication::topLevelWidgets();
    // Comparing as sets ignores the order of the top-level windows and proves that no new window
    // appeared.
    QCOMPARE(QSet<QWidget*>(after.begin(), after.end()), QSet<QWidget*>(before.begin(), before.end()));
    QCOMPARE(other.Line1Label()->text(), QStringLiteral("Exporting..."));
    QCOMPARE(other.ProgressBar()->maximum(), 4);
    QCOMPARE(other.ProgressBar()->value(), 2);
}

void TestProgressDialog::prompterShowsAndClosesTheWindow()
{
    QWidget mainWindow;
    mainWindow.resize(800, 600);
    mainWindow.show();
    CWidgetPrompter prompter(&mainWindow);
    std::unique_ptr<IProgress> pProgress = prompter.BeginProgress(QStringLiteral("Exporting..."));
    auto* pDialog = dynamic_cast<CProgressDialog*>(pProgress.get());
    QVERIFY(pDialog != nullptr);
    QVERIFY(pDialog->isVisible());
    QCOMPARE(pDialog->Line1Label()->text(), QStringLiteral("Exporting..."));
    // The dialog's centre may differ from the main window's by at most 2 pixels in total.
    QVERIFY((pDialog->frameGeometry().center() - mainWindow.frameGeometry().center()).manhattanLength() <= 2);
    QPointer<QWidget> pWatch = pDialog;
    // Releasing the IProgress deletes the dialog, which the QPointer shows by turning null.
    pProgress.reset();
    QVERIFY(pWatch.isNull());
}

void TestProgressDialog::shellIconList()
{
    for (const bool bLarge : { false, true }) {
        // The list starts with one null icon; the exact count of 8 afterwards shows that the
        // function replaces the list's contents rather than appending to them.
        QList<QIcon> icons { QIcon() };
        CreateShellIconList(icons, bLarge);
        QCOMPARE(icons.size(), 8);
        for (const QIcon& icon : std::as_const(icons)) {
            QVERIFY(!icon.isNull());
            // Each icon's first size is 16x16, for both the small and the large setting.
            QCOMPARE(icon.availableSizes().value(0), QSize(16, 16));
        }
        // The closed and the open folder are different pictures.
        QVERIFY(icons.at(kClosedFolderImage).pixmap(16).toImage() != icons.at(kOpenFolderImage).pixmap(16).toImage());
    }
}

QTEST_MAIN(TestProgressDialog)
#include "tst_progressdialog.moc"
