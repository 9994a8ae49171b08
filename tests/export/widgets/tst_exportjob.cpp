/*
 * Checks that CExportJob::Run writes the model as a PNG at the size asked for, that a cancel from
 * its progress window stops it and leaves no file, and that a file error comes back in the result.
 * JobFixture shows a window holding a button that counts clicks and a view that counts paints,
 * builds a cell template whose area 0 has a solid red texture, and looks up the PNG encoder id.
 * WhileRunning hooks a 5 ms timer to a step that runs only while the job's progress window exists
 * and is visible, so the step runs from inside Run while the job is still working.
 */
#include "export/widgets/ExportJob.h"

#include "model/TemplateModel.h"
#include "support/EncoderLookup.h"
#include "support/widgets/ProgressDialog.h"

#include "CellTemplate.h"
#include "ScriptedPrompter.h"

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>

namespace {

// A widget that counts its paint events, standing for a view of the document.
class CPaintCounter : public QWidget {
public:
    using QWidget::QWidget;
    // Compared before, during and after Run in stopsOnCancel to tell whether HoldPainting kept the
    // view from being painted.
    int m_nPaints = 0;

protected:
    void paintEvent(QPaintEvent*) override { ++m_nPaints; }
};

// A main window with a button and a view, and a coloured cell template.
struct JobFixture {
    JobFixture()
    {
        auto* pLayout = new QVBoxLayout(&window);
        pLayout->addWidget(pButton);
        pLayout->addWidget(pView);
        pView->setMinimumSize(100, 100);
        // Must stay 0 while the job runs, because the window takes no input then, and reach 1
        // after Run returns.
        QObject::connect(pButton, &QPushButton::clicked, [this] { ++nClicks; });
        window.resize(300, 300);
        window.show();
        BuildCellTemplate(model, QSize(60, 40), 2, 1);
        model.SetAreaImage(0, SolidTexture(qRgb(255, 0, 0)));
        FindEncoderClsid(QStringLiteral("image/png"), clsid);
    }

    // Calls step from the window's thread every few milliseconds while the job runs.
    void WhileRunning(CExportJob& job, std::function<void(CProgressDialog&)> step)
    {
        QObject::connect(&timer, &QTimer::timeout, [&job, step] {
            // A tick before the progress window appears, or after it is gone, does nothing.
            if (job.Progress() != nullptr && job.Progress()->isVisible())
                step(*job.Progress());
        });
        // Ticks fire only while an event loop runs, which during the test means inside Run.
        timer.start(5);
    }

    QWidget window;
    QPushButton* pButton = new QPushButton(QStringLiteral("Edit"), &window);
    CPaintCounter* pView = new CPaintCounter(&window);
    int nClicks = 0;
    CTemplateModel model;
    QUuid clsid;
    QTemporaryDir dir;
    QTimer timer;
};

// Large enough that the job is still running when the timer first looks.
const QSize kLarge(8000, 6000);

} // namespace

class TestExportJob : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void writesWhatTheCoreWrites();
    void stopsOnCancel_data();
    void stopsOnCancel();
    void failureIsReturned();
};

void TestExportJob::writesWhatTheCoreWrites()
{
    JobFixture fixture;
    CExportJob job(&fixture.window);
    const QString strPath = fixture.dir.filePath(QStringLiteral("cells.png"));
    // A 60 x 40 template is written at 120 x 80, and the pixel at (40, 40) must come out red from
    // area 0's texture.
    const CResult<void> result = job.Run(fixture.model, QSize(120, 80), strPath, fixture.clsid, nullptr);
    QVERIFY(result);
    const QImage picture(strPath);
    QCOMPARE(picture.size(), QSize(120, 80));
    QCOMPARE(picture.pixel(40, 40), qRgb(255, 0, 0));
    // No progress window is left once Run has returned.
    QVERIFY(job.Progress() == nullptr);
}

void TestExportJob::stopsOnCancel_data()
{
    QTest::addColumn<bool>("bEscape"); // close the progress window by its key instead of clicking Cancel
    QTest::newRow("Cancel clicked") << false;
    QTest::newRow("Escape pressed") << true;
}

void TestExportJob::stopsOnCancel()
{
    QFETCH(bool, bEscape);
    CScriptedPrompter prompter;
    JobFixture fixture;
    CExportJob job(&fixture.window);
    job.HoldPainting(fixture.pView);
    const int nPaintsBefore = fixture.pView->m_nPaints;
    bool bSeen = false;
    QString strText;
    bool bCancelEnabled = false;
    fixture.WhileRunning(job, [&](CProgressDialog& progress) {
        if (bSeen)
            return;
        bSeen = true;
        strText = progress.m_strLine1;
        bCancelEnabled = progress.CancelButton()->isEnabled();
        // While it runs, the other windows take no input and the view is not painted.
        QTest::mouseClick(fixture.pButton, Qt::LeftButton);
        // Space would also press the button, so it must be swallowed like the mouse click.
        QTest::keyClick(fixture.pButton, Qt::Key_Space);
        fixture.pView->repaint();
        if (bEscape)
            QTest::keyClick(&progress, Qt::Key_Escape);
        else
            QTest::mouseClick(progress.CancelButton(), Qt::LeftButton);
    });
    const QString strPath = fixture.dir.filePath(QStringLiteral("large.png"));
    // At 8000 x 6000 the job is still working when the first tick arrives.
    const CResult<void> result = job.Run(fixture.model, kLarge, strPath, fixture.clsid, nullptr);
    // The timer's lambda holds a reference to job, and QTRY_VERIFY below runs the event loop
    // again, so the timer must stop first.
    fixture.timer.stop();
    QVERIFY(bSeen);
    QCOMPARE(strText, QStringLiteral("Exporting..."));
    QVERIFY(bCancelEnabled);
    QVERIFY2(result.IsCancelled(), qPrintable(result ? QStringLiteral("written") : result.Failure().Message()));
    // Hidden files are counted too, so a partly written file left behind by the cancel would fail
    // this check.
    QVERIFY(QDir(fixture.dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    QCOMPARE(fixture.nClicks, 0);
    QCOMPARE(fixture.pView->m_nPaints, nPaintsBefore);
    QVERIFY(prompter.m_messages.isEmpty());
    // Afterwards the window takes input again and the view is painted.
    QTest::mouseClick(fixture.pButton, Qt::LeftButton);
    QCOMPARE(fixture.nClicks, 1);
    // QTRY_VERIFY runs the event loop until the repaint that was held back reaches the view.
    QTRY_VERIFY(fixture.pView->m_nPaints > nPaintsBefore);
}

void TestExportJob::failureIsReturned()
{
    JobFixture fixture;
    CExportJob job(&fixture.window);
    // The missing folder makes the write fail, which must come back as a FileError whose message
    // begins with the native path followed by ": ".
    const QString strPath = fixture.dir.filePath(QStringLiteral("missing/cells.png"));
    const CResult<void> result = job.Run(fixture.model, QSize(60, 40), strPath, fixture.clsid, nullptr);
    QVERIFY(!result);
    QCOMPARE(result.Failure().Kind(), FailureKind::FileError);
    QVERIFY2(result.Failure().Message().startsWith(QDir::toNativeSeparators(strPath) + QStringLiteral(": ")),
             qPrintable(result.Failure().Message()));
    QVERIFY(QDir(fixture.dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

// QTEST_MAIN creates a QApplication, which the shown widgets need.
QTEST_MAIN(TestExportJob)
#include "tst_exportjob.moc"
