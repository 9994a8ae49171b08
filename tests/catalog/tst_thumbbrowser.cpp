/*
 * Tests the thumbnail grid CThumbBrowser and its texture and preview variants on real image
 * folders. The grid lays out 50 x 50 cells in as many columns as fit and scrolls by whole rows
 * through its vertical bar. Cells are picked by mouse and arrow keys, with Shift ranges and Ctrl
 * additions, and changes are reported through SelectionChanged, Reselected and RightClicked.
 * Thumbnails are decoded by worker threads, kept in a cache that outlives reloads and Reset, and
 * requested visible cells first. The helpers size the viewport exactly and send synthetic mouse
 * and drag events; CScriptedDragBrowser replaces the system drag loop with a script, and
 * CGatedBrowser holds every decode at a semaphore until the test opens it.
 */
#include "catalog/FileDragData.h"
#include "catalog/PreviewBrowser.h"
#include "catalog/TextureBrowser.h"
#include "model/TemplateModel.h"
#include "platform/JpegEncoder.h"
#include "settings/FolderSettings.h"
#include "support/AppIdentity.h"

#include "HelperChecks.h"
#include "ModelTestSupport.h"
#include "ScriptedPrompter.h"
#include "TestFiles.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QDragEnterEvent>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QMouseEvent>
#include <QMutex>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QWheelEvent>

#include <cerrno>
#include <cstring>
#include <memory>

namespace {

// RGB32 is opaque, so grabbed pixels compare to qRgb values directly.
QImage Solid(int nWidth, int nHeight, QRgb colour)
{
    QImage image(nWidth, nHeight, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// Small PNG textures with the given names in a new subfolder.
QString MakeTextures(const QTemporaryDir& dir, const QString& strSub, const QStringList& strNames)
{
    // The folder path is returned with a trailing slash so callers can append names. Every file is
    // written in PNG format whatever its extension, so names ending in .jpg still hold PNG data.
    QDir(dir.path()).mkpath(strSub);
    const QString strFolder = dir.filePath(strSub) + QLatin1Char('/');
    for (const QString& strName : strNames)
        Solid(8, 8, qRgb(10, 120, 10)).save(strFolder + strName, "PNG");
    return strFolder;
}

// Two-digit numbers keep byte order and numeric order the same: 7 gives f00.png to f06.png, and
// f10.png sorts after f09.png.
QStringList Numbered(int nCount)
{
    QStringList strNames;
    for (int i = 0; i < nCount; ++i)
        strNames.append(QStringLiteral("f%1.png").arg(i, 2, 10, QLatin1Char('0')));
    return strNames;
}

// Shows the control with a viewport of the given size.
[[nodiscard]] bool ShowWithViewport(CThumbBrowser& browser, QSize size)
{
    // Without a frame the viewport is the widget minus any scroll bar.
    browser.setFrameShape(QFrame::NoFrame);
    browser.resize(size); // the first paint asks for no cell beyond the final ones
    browser.show();
    HELPER_VERIFY(QTest::qWaitForWindowExposed(&browser));
    // Each pass grows the widget by what the scroll bar takes. A 155-wide viewport in a 170-wide
    // widget leads to a 185-wide widget. There are at most five passes, as the bar may appear or
    // vanish as the size changes.
    for (int i = 0; i < 5 && browser.viewport()->size() != size; ++i) {
        browser.resize(size + browser.size() - browser.viewport()->size());
        QCoreApplication::processEvents();
    }
    HELPER_COMPARE(browser.viewport()->size(), size);
    return true;
}

void Mouse(CThumbBrowser& browser, QEvent::Type type, QPoint point, Qt::MouseButton button, Qt::MouseButtons buttons,
           Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget* pViewport = browser.viewport();
    // Sent directly to the viewport, so the browser has handled the event when the call returns.
    // The global position comes from the viewport's own mapping.
    QMouseEvent event(type, QPointF(point), QPointF(pViewport->mapToGlobal(point)), button, buttons, modifiers);
    QApplication::sendEvent(pViewport, &event);
}

void Click(CThumbBrowser& browser, QPoint point, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
           Qt::MouseButton button = Qt::LeftButton)
{
    // The release reports no buttons held, as a real release does.
    Mouse(browser, QEvent::MouseButtonPress, point, button, button, modifiers);
    Mouse(browser, QEvent::MouseButtonRelease, point, button, Qt::NoButton, modifiers);
}

// The centre of a cell of the first rows, 50 x 50 cells in 3 columns.
QPoint CellCentre(int nPosition, int nColumns = 3)
{
    // Position 5 in 3 columns is row 1, column 2, so its centre is (125, 75).
    return { 50 * (nPosition % nColumns) + 25, 50 * (nPosition / nColumns) + 25 };
}

// Delivers a drag's enter, move and drop to a control; answers whether the
// drop was accepted.
bool DeliverDrop(CThumbBrowser& target, const QMimeData* pData)
{
    // Only MoveAction is offered, at (10, 10) in the target's viewport.
    QWidget* pViewport = target.viewport();
    const QPoint point(10, 10);
    QDragEnterEvent enter(point, Qt::MoveAction, pData, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(pViewport, &enter);
    // A refused enter, or one that chooses any other action, ends the drag as a real one would,
    // with no move or drop sent.
    if (!enter.isAccepted() || enter.dropAction() != Qt::MoveAction)
        return false;
    QDragMoveEvent move(point, Qt::MoveAction, pData, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(pViewport, &move);
    QDropEvent drop(QPointF(point), Qt::MoveAction, pData, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(pViewport, &drop);
    return drop.isAccepted() && drop.dropAction() == Qt::MoveAction;
}

QStringList FilesIn(const QString& strFolder)
{
    // Files only, by name; folders are not listed.
    return QDir(strFolder).entryList(QDir::Files, QDir::Name);
}

QImage Grab(CThumbBrowser& browser)
{
    // The conversion puts the grab in the same format as Solid, so pixels compare without format
    // differences.
    return browser.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

bool Near(QRgb a, QRgb b)
{
    // Each channel may differ by at most 12: (200, 0, 0) matches (190, 5, 0) but not (185, 0, 0).
    return qAbs(qRed(a) - qRed(b)) <= 12 && qAbs(qGreen(a) - qGreen(b)) <= 12 && qAbs(qBlue(a) - qBlue(b)) <= 12;
}

QString Describe(QRgb colour)
{
    return QStringLiteral("(%1, %2, %3)").arg(qRed(colour)).arg(qGreen(colour)).arg(qBlue(colour));
}

// A macro rather than a function, so a failed QVERIFY2 returns from the test itself, with the
// point and both colours in the message.
#define CHECK_PIXEL(image, x, y, expected)                                                                             \
    QVERIFY2(Near((image).pixel(x, y), expected),                                                                      \
             qPrintable(QStringLiteral("pixel (%1, %2) is %3, expected %4")                                            \
                            .arg(x)                                                                                    \
                            .arg(y)                                                                                    \
                            .arg(Describe((image).pixel(x, y)), Describe(expected))))

// A texture control whose drag runs through a script instead of the
// system's drag loop.
class CScriptedDragBrowser : public CTextureBrowser {
public:
    // Stands in for the system drag, and its result is what the drag reports. With no script the
    // drag is ignored.
    std::function<Qt::DropAction(CFileDragData*)> m_drag;
    int m_nDrags = 0;
    // -2 lies outside the focus values, where -1 means no focus, so it shows that no drag has run.
    int m_nFocusAtDrag = -2;
    QStringList m_strCarried;

protected:
    // Takes ownership of the data. The count, the focus and the carried paths are recorded before
    // the script runs, so they describe the state at the start of the drag.
    Qt::DropAction RunDrag(CFileDragData* pData) override
    {
        // Kept alive past the drag, as the system's drag object keeps its data.
        m_pData.reset(pData);
        ++m_nDrags;
        m_nFocusAtDrag = GetFocus();
        m_strCarried = DroppedLocalFiles(pData);
        return m_drag ? m_drag(pData) : Qt::IgnoreAction;
    }

private:
    std::unique_ptr<CFileDragData> m_pData;
};

// Drags from the press point to a point far enough away.
void DragFrom(CThumbBrowser& browser, QPoint point)
{
    // The move keeps the left button held and goes 30 pixels right; the release ends at the moved
    // point.
    Mouse(browser, QEvent::MouseButtonPress, point, Qt::LeftButton, Qt::LeftButton);
    Mouse(browser, QEvent::MouseMove, point + QPoint(30, 0), Qt::NoButton, Qt::LeftButton);
    Mouse(browser, QEvent::MouseButtonRelease, point + QPoint(30, 0), Qt::LeftButton, Qt::NoButton);
}

// A control whose decodes wait at a gate the test opens; records the
// order in which they start.
class CGatedBrowser : public CThumbBrowser {
public:
    // Shared through a shared_ptr that each decode lambda copies, so a decode still running on
    // another thread keeps these alive.
    struct Shared {
        QSemaphore gate;
        QMutex mutex;
        QStringList strStarted; // file names
    };

    // A last release lets any decode still blocked at the gate finish instead of waiting for ever.
    ~CGatedBrowser() override { m_pShared->gate.release(1000); }

    // 1000 permits are more than any test here decodes.
    void OpenGate() { m_pShared->gate.release(1000); }
    QStringList GetStarted() const
    {
        QMutexLocker lock(&m_pShared->mutex);
        return m_pShared->strStarted;
    }

protected:
    // Each decode records its file name under the mutex before it blocks, so the list shows the
    // order in which decodes started even while they wait. After the gate it makes the usual
    // texture thumbnail.
    ThumbnailMaker GetThumbnailMaker() const override
    {
        return [pShared = m_pShared](const QString& strPath, QSize cellSize) {
            {
                QMutexLocker lock(&pShared->mutex);
                pShared->strStarted.append(QFileInfo(strPath).fileName());
            }
            pShared->gate.acquire();
            return CTextureBrowser::MakeTextureThumbnail(strPath, cellSize);
        };
    }

private:
    std::shared_ptr<Shared> m_pShared = std::make_shared<Shared>();
};

// Answers every message box with OK while it lives, recording caption and text.
class CMessageAnswerer : public QObject {
public:
    // A zero-interval timer fires whenever an event loop runs, including the one a message box's
    // exec starts, so each box is answered soon after it opens. A modal widget that is not a
    // QMessageBox is left alone.
    CMessageAnswerer()
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            auto* pBox = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!pBox)
                return;
            // Each message is recorded as "title: text".
            m_messages.append(pBox->windowTitle() + QStringLiteral(": ") + pBox->text());
            pBox->button(QMessageBox::Ok)->click();
        });
        m_timer.start(0);
    }

    QStringList m_messages;

private:
    QTimer m_timer;
};

// Records the notifications with the state the receiver sees.
class CNotificationLog : public QObject {
public:
    // Each entry is made while the signal runs, so it shows the focus and selection the receiver
    // sees, e.g. "change -1 3 focus=3 sel=3".
    explicit CNotificationLog(CThumbBrowser& browser)
    {
        connect(&browser, &CThumbBrowser::SelectionChanged, this, [this, &browser](int nPrevious, int nPicked) {
            Add(browser, QStringLiteral("change %1 %2").arg(nPrevious).arg(nPicked));
        });
        connect(&browser, &CThumbBrowser::Reselected, this, [this, &browser](int nPrevious, int nPicked) {
            Add(browser, QStringLiteral("reselect %1 %2").arg(nPrevious).arg(nPicked));
        });
        connect(&browser, &CThumbBrowser::RightClicked, this,
                [this, &browser] { Add(browser, QStringLiteral("right")); });
    }

    QStringList m_entries;

private:
    void Add(const CThumbBrowser& browser, const QString& strWhat)
    {
        QStringList strSelected;
        // Selection indexes are joined with commas, and the list is empty when nothing is
        // selected.
        for (const int n : browser.GetSelection())
            strSelected.append(QString::number(n));
        m_entries.append(strWhat
                         + QStringLiteral(" focus=%1 sel=%2").arg(browser.GetFocus()).arg(strSelected.join(',')));
    }
};

} // namespace

class TestThumbBrowser : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void geometryAndHitTest_data();
    void geometryAndHitTest();
    void scrollRequests();
    void scrollingUpRepaintsTheUncoveredStrip();
    void emptyFolder();
    void picking_data();
    void picking();
    void notifications();
    void arrowKeys_data();
    void arrowKeys();
    void arrowKeysScrollIntoView();
    void arrowKeysStayWithTheControlInADialog();
    void order_data();
    void order();
    void cacheSurvivesLoadFolder();
    void scrollingDecodesEachFileOnce();
    void pictureArrivesLater();
    void visibleCellsFirst();
    void resetKeepsTheCache();
    void loadFocusedImage();
    void deleteTwoOfThree();
    void deleteFailure_data();
    void deleteFailure();
    void pressPicksAfterTheDrag();
    void dragOntoSelfChangesNothing();
    void moveCompletion_data();
    void moveCompletion();
    void dropsFromOutside_data();
    void dropsFromOutside();
    void placeholderForUndecodableFile();
    void textureCrop();
    void captions();
    void previewScaledIntoArea();
};

// 7 files in a 170 x 120 viewport give three 50-px columns with 20 px to spare, two full rows and
// 20 px of a third. The third row holds cell 6 alone.
void TestThumbBrowser::geometryAndHitTest_data()
{
    QTest::addColumn<int>("nScrollRows");
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<int>("nPicked"); // -1: nothing happens

    QTest::newRow("first cell") << 0 << QPoint(10, 10) << 0;
    QTest::newRow("middle") << 0 << QPoint(110, 60) << 5;
    QTest::newRow("partial row") << 0 << QPoint(10, 110) << 6;
    // x 160 lies in the 20 px strip right of the third column.
    QTest::newRow("right of the last full column") << 0 << QPoint(160, 10) << -1;
    // Row 2, column 1 would be cell 7, which does not exist.
    QTest::newRow("below the last cell") << 0 << QPoint(60, 110) << -1;
    // With one row scrolled, y 10 falls in row 1, so column 0 is cell 3.
    QTest::newRow("scrolled one row") << 1 << QPoint(10, 10) << 3;
    QTest::newRow("scrolled, last cell") << 1 << QPoint(10, 60) << 6;
    // Row 2, column 2 would be cell 8, which does not exist.
    QTest::newRow("scrolled, below the last cell") << 1 << QPoint(110, 60) << -1;
}

void TestThumbBrowser::geometryAndHitTest()
{
    QFETCH(int, nScrollRows);
    QFETCH(QPoint, point);
    QFETCH(int, nPicked);

    QTemporaryDir dir;
    CTextureBrowser browser;
    const QString strFolder = MakeTextures(dir, QStringLiteral("t"), Numbered(7));
    QVERIFY(browser.LoadFolder(strFolder, QStringLiteral("*.png")));
    QVERIFY(ShowWithViewport(browser, QSize(170, 120))); // 3 columns, 2 full rows

    QCOMPARE(browser.GetCount(), 7);
    QScrollBar* pBar = browser.verticalScrollBar();
    QCOMPARE(pBar->minimum(), 0);
    // The bar counts rows: 3 rows with 2 fully visible, so it runs 0..1.
    QCOMPARE(pBar->maximum(), 1);
    QCOMPARE(pBar->pageStep(), 1);
    QVERIFY(pBar->isVisible());

    pBar->setValue(nScrollRows);
    // The offset is 50 pixels per bar step.
    QCOMPARE(browser.GetScrollOffset(), 50 * nScrollRows);

    QSignalSpy changed(&browser, &CThumbBrowser::SelectionChanged);
    QSignalSpy reselected(&browser, &CThumbBrowser::Reselected);
    Click(browser, point);
    // A first pick is a change, never a reselection.
    QCOMPARE(reselected.count(), 0);
    if (nPicked < 0) {
        QCOMPARE(changed.count(), 0);
        // A click on no cell changes nothing.
        QCOMPARE(browser.GetFocus(), -1);
        QVERIFY(browser.GetSelection().isEmpty());
    } else {
        QCOMPARE(changed.count(), 1);
        QCOMPARE(browser.GetFocus(), nPicked);
        QCOMPARE(browser.GetSelection(), QList<int> { nPicked });
        // GetFocusedPath names the picked file.
        QCOMPARE(QFileInfo(browser.GetFocusedPath()).fileName(), Numbered(7).at(nPicked));
    }
}

void TestThumbBrowser::scrollRequests()
{
    QTemporaryDir dir;
    CTextureBrowser browser;
    browser.LoadFolder(MakeTextures(dir, QStringLiteral("t"), Numbered(20)), QStringLiteral("*.png"));
    QVERIFY(ShowWithViewport(browser, QSize(170, 120))); // 7 rows, 2 visible: the bar runs 0..5
    QScrollBar* pBar = browser.verticalScrollBar();
    QCOMPARE(pBar->maximum(), 5);

    // Each page step here moves 2 rows and the bar stops at 0 and 5. The values go 0, 2, 4, then 5
    // rather than 6; a single step stays at 5; then 3, 2, 0 and 0.
    const QList<QPair<QAbstractSlider::SliderAction, int>> steps = {
        { QAbstractSlider::SliderPageStepAdd, 2 }, { QAbstractSlider::SliderPageStepAdd, 4 },
        { QAbstractSlider::SliderPageStepAdd, 5 }, { QAbstractSlider::SliderSingleStepAdd, 5 },
        { QAbstractSlider::SliderPageStepSub, 3 }, { QAbstractSlider::SliderSingleStepSub, 2 },
        { QAbstractSlider::SliderPageStepSub, 0 }, { QAbstractSlider::SliderSingleStepSub, 0 },
    };
    for (const auto& [action, nRow] : steps) {
        pBar->triggerAction(action);
        QCOMPARE(pBar->value(), nRow);
        QCOMPARE(browser.GetScrollOffset(), 50 * nRow);
    }

    // The wheel goes through the bar as well.
    QWheelEvent wheel(QPointF(10, 10), QPointF(browser.viewport()->mapToGlobal(QPoint(10, 10))), QPoint(),
                      QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    // One notch down, a delta of -120. How many rows that moves depends on the platform's wheel
    // settings, so only a positive value is checked, with the offset following the bar.
    QApplication::sendEvent(browser.viewport(), &wheel);
    QVERIFY(pBar->value() > 0);
    QCOMPARE(browser.GetScrollOffset(), 50 * pBar->value());
    // A load starts at the top again.
    browser.LoadFolder(browser.GetFolder(), browser.GetMask());
    QCOMPARE(pBar->value(), 0);
    QCOMPARE(browser.GetScrollOffset(), 0);
}

// Records the regions painted in a widget.
class CPaintLog : public QObject {
public:
    // The filter only records, returning false so the widget still paints as usual.
    explicit CPaintLog(QWidget* pWidget) { pWidget->installEventFilter(this); }

    QRegion m_painted;

protected:
    bool eventFilter(QObject*, QEvent* pEvent) override
    {
        if (pEvent->type() == QEvent::Paint)
            m_painted += static_cast<QPaintEvent*>(pEvent)->region();
        return false;
    }
};

void TestThumbBrowser::scrollingUpRepaintsTheUncoveredStrip()
{
    QTemporaryDir dir;
    CTextureBrowser browser;
    browser.LoadFolder(MakeTextures(dir, QStringLiteral("t"), Numbered(20)), QStringLiteral("*.png"));
    QVERIFY(ShowWithViewport(browser, QSize(170, 120)));
    // Waits, running the event loop, until the first rows' thumbnails are ready.
    QTRY_VERIFY(browser.AreVisibleThumbnailsReady());
    QScrollBar* pBar = browser.verticalScrollBar();
    // Every row painted once, so that no picture arrives during the scroll.
    for (int nRow : { 1, 2, 3 }) {
        pBar->setValue(nRow);
        QTRY_VERIFY(browser.AreVisibleThumbnailsReady());
    }
    // Handles pending paints now so they do not end up in the log.
    QCoreApplication::processEvents();

    CPaintLog log(browser.viewport());
    // One row up from row 3: offset 150 becomes 100.
    pBar->triggerAction(QAbstractSlider::SliderSingleStepSub);
    QCOMPARE(browser.GetScrollOffset(), 100);
    QTRY_VERIFY(!log.m_painted.isEmpty());
    // Only the uncovered 50-px strip at the top is painted; the rest is moved on screen.
    QCOMPARE(log.m_painted.boundingRect(), QRect(0, 0, 170, 50));
    // The moved pixels and the repainted strip on screen are what a full paint makes.
    const QImage onScreen = browser.screen()->grabWindow(browser.winId(), 0, 0, 170, 120).toImage();
    // What is on screen after the scroll matches a full paint of the viewport.
    QCOMPARE(onScreen.convertToFormat(QImage::Format_RGB32), Grab(browser));
}

void TestThumbBrowser::emptyFolder()
{
    QTemporaryDir dir;
    CTextureBrowser browser;
    const QString strFolder = MakeTextures(dir, QStringLiteral("t"), { QStringLiteral("a.png") });
    // The mask matches no file, so the folder shows empty.
    browser.LoadFolder(strFolder, QStringLiteral("*.ctp"));
    QVERIFY(ShowWithViewport(browser, QSize(170, 120)));
    QCOMPARE(browser.GetCount(), 0);
    QCOMPARE(browser.verticalScrollBar()->maximum(), 0);
    // With no rows the bar runs 0..0 and is hidden.
    QVERIFY(!browser.verticalScrollBar()->isVisible());

    CNotificationLog log(browser);
    Click(browser, QPoint(10, 10));
    Click(browser, QPoint(10, 10), Qt::NoModifier, Qt::RightButton);
    for (const int nKey : { Qt::Key_Right, Qt::Key_Down, Qt::Key_Left, Qt::Key_Up })
        QTest::keyClick(&browser, Qt::Key(nKey));
    // Clicks and arrow keys do nothing without cells, but a right click is still reported, with
    // focus -1 and an empty selection.
    QCOMPARE(log.m_entries, QStringList { QStringLiteral("right focus=-1 sel=") });
    QCOMPARE(browser.GetFocus(), -1);
    QVERIFY(browser.GetFocusedPath().isEmpty());
}

void TestThumbBrowser::picking_data()
{
    QTest::addColumn<bool>("bMultiSelect");
    QTest::addColumn<QString>("strClicks"); // cells clicked; S = with Shift, C = with Ctrl
    QTest::addColumn<QList<int>>("selection");
    QTest::addColumn<int>("nFocus");

    // With single select, Shift and Ctrl clicks act as plain clicks.
    QTest::newRow("single, plain") << false << "2 4" << QList<int> { 4 } << 4;
    QTest::newRow("single, Shift ignored") << false << "2 S5" << QList<int> { 5 } << 5;
    QTest::newRow("single, Ctrl ignored") << false << "2 C5" << QList<int> { 5 } << 5;
    // Shift selects from the focused cell to the clicked one and leaves the focus at 2, the
    // anchor.
    QTest::newRow("Shift range keeps the anchor") << true << "2 S5" << QList<int> { 2, 3, 4, 5 } << 2;
    QTest::newRow("Shift range backwards") << true << "5 S2" << QList<int> { 2, 3, 4, 5 } << 5;
    // A second Shift click measures from the same anchor and replaces the range, now 2 to 3.
    QTest::newRow("Shift again from the anchor") << true << "2 S5 S3" << QList<int> { 2, 3 } << 2;
    // With no focus yet, a Shift click picks one cell and makes it the focus.
    QTest::newRow("Shift without focus picks one") << true << "S4" << QList<int> { 4 } << 4;
    QTest::newRow("Ctrl adds") << true << "2 C5" << QList<int> { 2, 5 } << 5;
    // Ctrl on a selected cell keeps it selected.
    QTest::newRow("Ctrl does not toggle") << true << "2 C5 C5" << QList<int> { 2, 5 } << 5;
    // The selection stays in ascending order whatever the click order; the focus follows the last
    // Ctrl click.
    QTest::newRow("Ctrl kept ascending") << true << "5 C1 C3" << QList<int> { 1, 3, 5 } << 3;
    QTest::newRow("plain click after a range") << true << "2 S5 0" << QList<int> { 0 } << 0;
}

void TestThumbBrowser::picking()
{
    QFETCH(bool, bMultiSelect);
    QFETCH(QString, strClicks);
    QFETCH(QList<int>, selection);
    QFETCH(int, nFocus);

    QTemporaryDir dir;
    CTextureBrowser browser;
    browser.SetMultiSelect(bMultiSelect);
    browser.LoadFolder(MakeTextures(dir, QStringLiteral("t"), Numbered(7)), QStringLiteral("*.png"));
    QVERIFY(ShowWithViewport(browser, QSize(170, 120)));

    // Each token is an optional S or C followed by a cell number, e.g. "S5".
    for (QString strClick : strClicks.split(' ')) {
        Qt::KeyboardModifiers modifiers;
        if (strClick.startsWith('S'))
            modifiers = Qt::ShiftModifier;
        else if (strClick.startsWith('C'))
            modifiers = Qt::ControlModifier;
        if (modifiers != Qt::NoModifier)
            strClick.remove(0, 1);
        Click(browser, CellCentre(strClick.toInt()), modifiers);
    }
    QCOMPARE(browser.GetSelection(), selection);
    QCOMPARE(browser.GetFocus(), nFocus);

    QStringList strExpected;
    for (const int n : selection)
        strExpected.append(QFileInfo(browser.GetFolder() + Numbered(7).at(n)).absoluteFilePath());
    // Pre-filled to show that GetSelectedPaths replaces the list rather than appending to it; it
    // returns the number of paths.
    QStringList strPaths { QStringLiteral("stale") };
    QCOMPARE(browser.GetSelectedPaths(strPaths), selection.size());
    // Paths are made absolute on both sides before comparing.
    for (QString& strPath : strPaths)
        strPath = QFileInfo(strPath).absoluteFilePath();
    QCOMPARE(strPaths, strExpected);
}

void TestThumbBrowser::notifications()
{
    QTemporaryDir dir;
    CTextureBrowser browser;
    browser.LoadFolder(MakeTextures(dir, QStringLiteral("t"), Numbered(7)), QStringLiteral("*.png"));
    QVERIFY(ShowWithViewport(browser, QSize(170, 120)));
    CNotificationLog log(browser);

    // Clicking the picked cell again reselects instead of changing. A right click on another cell
    // first picks it, then reports the right click. On the picked cell it reselects first. Off any
    // cell only the right click is reported.
    Click(browser, CellCentre(3));
    Click(browser, CellCentre(3));
    Click(browser, CellCentre(4), Qt::NoModifier, Qt::RightButton);
    Click(browser, CellCentre(4), Qt::NoModifier, Qt::RightButton);
    Click(browser, QPoint(160, 10), Qt::NoModifier, Qt::RightButton); // no cell: only the right click
    // The receiver already sees the new selection and focus.
    QCOMPARE(log.m_entries, QStringList({
                                QStringLiteral("change -1 3 focus=3 sel=3"),
                                QStringLiteral("reselect 3 3 focus=3 sel=3"),
                                QStringLiteral("change 3 4 focus=4 sel=4"),
                                QStringLiteral("right focus=4 sel=4"),
                                QStringLiteral("reselect 4 4 focus=4 sel=4"),
                                QStringLiteral("right focus=4 sel=4"),
                                QStringLiteral("right focus=4 sel=4"),
                            }));
    // The clicks also gave the control keyboard focus.
    QVERIFY(browser.hasFocus());
}

void TestThumbBrowser::arrowKeys_data()
{
    QTest::addColumn<int>("nFiles");
    QTest::addColumn<bool>("bMultiSelect");
    QTest::addColumn<int>("nStartFocus"); // clicked first; -1 = none
    QTest::addColumn<int>("nKey");
    QTest::addColumn<int>("nModifiers");
    QTest::addColumn<QString>("strNotified"); // empty: nothing changes
    QTest::addColumn<QList<int>>("selection");

    const int nNone = Qt::NoModifier;
    // Arrow keys move the focus by 1 or by the 3 columns, counting as if the focus were at -1 when
    // nothing has it. So Right gives 0 and Down gives 2, while Left and Up land below 0 and do
    // nothing.
    QTest::newRow("no focus, Right") << 7 << false << -1 << int(Qt::Key_Right) << nNone << "change -1 0"
                                     << QList<int> { 0 };
    QTest::newRow("no focus, Down") << 7 << false << -1 << int(Qt::Key_Down) << nNone << "change -1 2"
                                    << QList<int> { 2 };
    // With 2 files, -1 + 3 = 2 is past the end, so Down does nothing.
    QTest::newRow("no focus, Down, too few") << 2 << false << -1 << int(Qt::Key_Down) << nNone << "" << QList<int> {};
    QTest::newRow("no focus, Left") << 7 << false << -1 << int(Qt::Key_Left) << nNone << "" << QList<int> {};
    QTest::newRow("no focus, Up") << 7 << false << -1 << int(Qt::Key_Up) << nNone << "" << QList<int> {};
    QTest::newRow("first, Left") << 7 << false << 0 << int(Qt::Key_Left) << nNone << "" << QList<int> { 0 };
    QTest::newRow("first, Up") << 7 << false << 0 << int(Qt::Key_Up) << nNone << "" << QList<int> { 0 };
    QTest::newRow("last, Right") << 7 << false << 6 << int(Qt::Key_Right) << nNone << "" << QList<int> { 6 };
    // 4 + 3 = 7 is past the last cell, 6, so there is no move.
    QTest::newRow("Down past the end") << 7 << false << 4 << int(Qt::Key_Down) << nNone << "" << QList<int> { 4 };
    QTest::newRow("Down") << 7 << false << 3 << int(Qt::Key_Down) << nNone << "change 3 6" << QList<int> { 6 };
    QTest::newRow("Up") << 7 << false << 4 << int(Qt::Key_Up) << nNone << "change 4 1" << QList<int> { 1 };
    // Moves follow the cell order, so Right from the end of a row goes to the start of the next.
    QTest::newRow("Right wraps to the next row")
        << 7 << false << 2 << int(Qt::Key_Right) << nNone << "change 2 3" << QList<int> { 3 };
    QTest::newRow("Left wraps to the row above")
        << 7 << false << 3 << int(Qt::Key_Left) << nNone << "change 3 2" << QList<int> { 2 };
    // Shift extends from the focused cell, which stays as the anchor.
    QTest::newRow("Shift+Right extends") << 7 << true << 1 << int(Qt::Key_Right) << int(Qt::ShiftModifier)
                                         << "change 1 2" << QList<int> { 1, 2 };
    // Ctrl adds the new cell and keeps the old one.
    QTest::newRow("Ctrl+Down adds") << 7 << true << 1 << int(Qt::Key_Down) << int(Qt::ControlModifier) << "change 1 4"
                                    << QList<int> { 1, 4 };
    // Without multi select, Shift is ignored and the arrow picks one cell.
    QTest::newRow("Shift+Right, single select")
        << 7 << false << 1 << int(Qt::Key_Right) << int(Qt::ShiftModifier) << "change 1 2" << QList<int> { 2 };
}

void TestThumbBrowser::arrowKeys()
{
    QFETCH(int, nFiles);
    QFETCH(bool, bMultiSelect);
    QFETCH(int, nStartFocus);
    QFETCH(int, nKey);
    QFETCH(int, nModifiers);
    QFETCH(QString, strNotified);
    QFETCH(QList<int>, selection);

    QTemporaryDir dir;
    CTextureBrowser browser;
    browser.SetMultiSelect(bMultiSelect);
    browser.LoadFolder(MakeTextures(dir, QStringLiteral("t"), Numbered(nFiles)), QStringLiteral("*.png"));
    // 170 x 170 fits three full rows, so no key here needs a scroll.
    QVERIFY(ShowWithViewport(browser, QSize(170, 170)));
    if (nStartFocus >= 0)
        Click(browser, CellCentre(nStartFocus));
    browser.setFocus();

    CNotificationLog log(browser);
    QTest::keyClick(&browser, Qt::Key(nKey), Qt::KeyboardModifiers(nModifiers));
    QCOMPARE(browser.GetSelection(), selection);
    if (strNotified.isEmpty()) {
        QVERIFY(log.m_entries.isEmpty());
        QCOMPARE(browser.GetFocus(), nStartFocus);
        return;
    }
    QCOMPARE(log.m_entries.size(), 1);
    // The space after the expected text keeps e.g. "change 1 2" from matching "change 1 20".
    QVERIFY2(log.m_entries.first().startsWith(strNotified + ' '), qPrintable(log.m_entries.first()));
    // Shift keeps the focus as the anchor of the range.
    const int nExpectedFocus =
        bMultiSelect && (nModifiers & Qt::ShiftModifier) ? nStartFocus : strNotified.split(' ').last().toInt();
    // For example, Shift+Right from 1 leaves the focus at 1, and Ctrl+Down from 1 moves it to 4.
    QCOMPARE(browser.GetFocus(), nExpectedFocus);
}

void TestThumbBrowser::arrowKeysScrollIntoView()
{
    QTemporaryDir dir;
    CTextureBrowser browser;
    browser.LoadFolder(MakeTextures(dir, QStringLiteral("t"), Numbered(10)), QStringLiteral("*.png"));
    QVERIFY(ShowWithViewport(browser, QSize(170, 120))); // 4 rows, 2 full ones visible
    browser.setFocus();
    // Cell 3 starts row 1, fully visible at offset 0.
    Click(browser, CellCentre(3));

    // The view scrolls in whole rows and only as far as needed. Row 2 spans 100..150 and needs
    // offset 50 to end within 120. Row 3 spans 150..200 and needs 100, the largest offset with 4
    // rows.
    const QList<QPair<Qt::Key, QPair<int, int>>> steps = {
        { Qt::Key_Down, { 6, 50 } },                              // the partial row comes fully into view
        { Qt::Key_Down, { 9, 100 } },                             // the last row
        { Qt::Key_Down, { 9, 100 } },                             // nothing below
        { Qt::Key_Up, { 6, 100 } },                               // already fully visible
        { Qt::Key_Up, { 3, 50 } },    { Qt::Key_Left, { 2, 0 } }, // wraps to the row above, which scrolls in
        { Qt::Key_Up, { 2, 0 } },
    };
    for (const auto& [key, expected] : steps) {
        QTest::keyClick(&browser, key);
        QCOMPARE(browser.GetFocus(), expected.first);
        QCOMPARE(browser.GetScrollOffset(), expected.second);
        // The bar holds the offset in rows.
        QCOMPARE(browser.verticalScrollBar()->value(), expected.second / 50);
    }
}

void TestThumbBrowser::arrowKeysStayWithTheControlInADialog()
{
    QTemporaryDir dir;
    QDialog dialog;
    auto* pBrowser = new CTextureBrowser(&dialog);
    pBrowser->setGeometry(0, 0, 170, 170);
    auto* pButton = new QPushButton(QStringLiteral("OK"), &dialog);
    pButton->setGeometry(0, 180, 80, 30);
    int nShortcuts = 0;
    // A dialog-wide shortcut on Down competes with the control for that key.
    auto* pAction = new QAction(&dialog);
    pAction->setShortcut(QKeySequence(Qt::Key_Down));
    connect(pAction, &QAction::triggered, &dialog, [&nShortcuts] { ++nShortcuts; });
    dialog.addAction(pAction);
    pBrowser->LoadFolder(MakeTextures(dir, QStringLiteral("t"), Numbered(7)), QStringLiteral("*.png"));
    dialog.show();
    // The dialog must be the active window for its focus and shortcuts to work.
    QApplication::setActiveWindow(&dialog);
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    pBrowser->setFocus();
    QVERIFY(pBrowser->hasFocus());

    QTest::keyClick(pBrowser, Qt::Key_Down);
    // From no focus, Down picks 2, then 5.
    QCOMPARE(pBrowser->GetFocus(), 2);
    QTest::keyClick(pBrowser, Qt::Key_Down);
    QCOMPARE(pBrowser->GetFocus(), 5);
    // The control takes Down itself: the shortcut never fires and keyboard focus stays in the
    // control.
    QCOMPARE(nShortcuts, 0);
    QVERIFY(pBrowser->hasFocus());
    // Other keys still reach the dialog's shortcuts.
    pAction->setShortcut(QKeySequence(Qt::Key_F5));
    QTest::keyClick(pBrowser, Qt::Key_F5);
    // F5, which the control does not use, reaches the dialog's shortcut.
    QCOMPARE(nShortcuts, 1);
}

void TestThumbBrowser::order_data()
{
    QTest::addColumn<QString>("strKind");
    QTest::addColumn<QString>("strGroup");
    QTest::addColumn<QStringList>("strShown");

    // Byte order puts upper-case letters first.
    QTest::newRow("texture, no model") << "texture"
                                       << "stone" << QStringList { "B.jpg", "C.jpg", "a.jpg" };
    // When the model has a group of this name, names are shown in lower case and sorted that way.
    QTest::newRow("texture, group of the model") << "model"
                                                 << "stone" << QStringList { "a.jpg", "b.jpg", "c.jpg" };
    // A group the model does not know keeps byte order and the real case.
    QTest::newRow("texture, other group") << "model"
                                          << "glass" << QStringList { "B.jpg", "C.jpg", "a.jpg" };
    // Previews show lower-case names in order.
    QTest::newRow("preview") << "preview"
                             << "stone" << QStringList { "a.jpg", "b.jpg", "c.jpg" };
}

void TestThumbBrowser::order()
{
    QFETCH(QString, strKind);
    QFETCH(QString, strGroup);
    QFETCH(QStringList, strShown);

    CScriptedPrompter prompter;
    CTemplateModel model;
    LoadBytes(model, RichBody()); // groups "stone" and "wood"
    QTemporaryDir dir;
    // Set so the group folder lies under the textures folder; it is cleared at the end so other
    // tests see it empty.
    g_folders.texturesFolder = dir.path() + QLatin1Char('/');
    // The files go into a subfolder named after the group.
    const QString strFolder = MakeTextures(dir, strGroup, { "a.jpg", "B.jpg", "C.jpg" });

    std::unique_ptr<CThumbBrowser> pBrowser;
    if (strKind == QLatin1String("preview")) {
        pBrowser = std::make_unique<CPreviewBrowser>();
    } else {
        auto pTextures = std::make_unique<CTextureBrowser>();
        if (strKind == QLatin1String("model"))
            pTextures->SetModel(&model);
        pBrowser = std::move(pTextures);
    }
    pBrowser->LoadFolder(strFolder, QStringLiteral("*.jpg"));
    QStringList strNames;
    // The shown names come from GetDisplayPath.
    for (int i = 0; i < pBrowser->GetCount(); ++i)
        strNames.append(QFileInfo(pBrowser->GetDisplayPath(i)).fileName());
    QCOMPARE(strNames, strShown);

    // What the control hands out is the real path, whatever is shown.
    QVERIFY(ShowWithViewport(*pBrowser, QSize(170, 120)));
    // A Shift range selects cells 0 and 1.
    pBrowser->SetMultiSelect(true);
    Click(*pBrowser, CellCentre(0));
    Click(*pBrowser, CellCentre(1), Qt::ShiftModifier);
    // Each handed-out path exists on disk, even where the shown name differs in case.
    QVERIFY(QFileInfo::exists(pBrowser->GetFocusedPath()));
    QStringList strPaths;
    QCOMPARE(pBrowser->GetSelectedPaths(strPaths), 2);
    for (const QString& strPath : strPaths)
        QVERIFY2(QFileInfo::exists(strPath), qPrintable(strPath));
    // For the model group cell 1 shows "b.jpg" while the file is "B.jpg", so the names match only
    // when case is ignored.
    QCOMPARE(QFileInfo(strPaths.at(1)).fileName().toLower(), strShown.at(1).toLower());
    g_folders.texturesFolder.clear();
}

void TestThumbBrowser::cacheSurvivesLoadFolder()
{
    QTemporaryDir dir;
    const QString strA = MakeTextures(dir, QStringLiteral("a"), Numbered(3));
    const QString strB = MakeTextures(dir, QStringLiteral("b"), Numbered(2));
    CTextureBrowser browser;
    // Shown before loading, so each load decodes what it makes visible.
    QVERIFY(ShowWithViewport(browser, QSize(170, 120)));

    browser.LoadFolder(strA, QStringLiteral("*.png"));
    QTRY_VERIFY(browser.AreVisibleThumbnailsReady());
    // Folder a takes three decodes, and folder b two more.
    QCOMPARE(browser.GetDecodeCount(), 3);
    browser.LoadFolder(strB, QStringLiteral("*.png"));
    QTRY_VERIFY(browser.AreVisibleThumbnailsReady());
    QCOMPARE(browser.GetDecodeCount(), 5);

    const QImage before = Grab(browser);
    browser.LoadFolder(strA, QStringLiteral("*.png"));
    QVERIFY(browser.AreVisibleThumbnailsReady()); // at once, before any paint
    browser.viewport()->repaint();
    QCoreApplication::processEvents();
    // Back in folder a, every thumbnail comes from the cache: the count stays at 5 after a paint.
    QCOMPARE(browser.GetDecodeCount(), 5);
    // The same folder a second time shows the same pictures as the first.
    browser.LoadFolder(strB, QStringLiteral("*.png"));
    // Folder b again paints exactly as the first time, with no decode.
    QCOMPARE(Grab(browser), before);
    QCOMPARE(browser.GetDecodeCount(), 5);
}

void TestThumbBrowser::scrollingDecodesEachFileOnce()
{
    QTemporaryDir dir;
    CTextureBrowser browser;
    browser.LoadFolder(MakeTextures(dir, QStringLiteral("t"), Numbered(20)), QStringLiteral("*.png"));
    QVERIFY(ShowWithViewport(browser, QSize(170, 100))); // 7 rows, 2 visible, no partial row
    QTRY_VERIFY(browser.AreVisibleThumbnailsReady());
    QScrollBar* pBar = browser.verticalScrollBar();
    // The rows are visited down, back up and by jumps, and each of the 20 files is still decoded
    // only once.
    for (int nRow : { 1, 2, 3, 4, 5, 4, 3, 2, 1, 0, 5, 0 }) {
        pBar->setValue(nRow);
        QTRY_VERIFY(browser.AreVisibleThumbnailsReady());
    }
    QCOMPARE(browser.GetDecodeCount(), 20);
}

void TestThumbBrowser::pictureArrivesLater()
{
    QTemporaryDir dir;
    // An empty folder, then two 40 x 20 pictures, red and blue.
    const QString strFolder = MakeTextures(dir, QStringLiteral("t"), {});
    QVERIFY(Solid(40, 20, qRgb(200, 0, 0)).save(strFolder + QStringLiteral("a.png")));
    QVERIFY(Solid(40, 20, qRgb(0, 0, 200)).save(strFolder + QStringLiteral("b.png")));
    CGatedBrowser browser;
    browser.SetMultiSelect(true);
    // ThumbnailReady carries the cell index as its first argument.
    QSignalSpy ready(&browser, &CThumbBrowser::ThumbnailReady);
    browser.LoadFolder(strFolder, QStringLiteral("*.png"));
    QVERIFY(ShowWithViewport(browser, QSize(170, 120)));
    QTRY_VERIFY(browser.GetDecodeCount() >= 1); // waiting at the gate

    // Not ready: the ground where the picture goes.
    QVERIFY(!browser.AreVisibleThumbnailsReady());
    // Cell 0's picture area shows the base colour while its decode waits.
    const QRgb ground = browser.palette().color(QPalette::Base).rgb();
    CHECK_PIXEL(Grab(browser), 25, 15, ground);

    // A result for an entry deleted meanwhile is dropped.
    Click(browser, CellCentre(1));
    // Cell 1, b.png, is removed while its decode may still be waiting at the gate.
    browser.DeleteSelected();
    QCOMPARE(browser.GetCount(), 1);
    // Opening the gate lets both decodes finish.
    browser.OpenGate();
    QTRY_VERIFY(browser.AreVisibleThumbnailsReady());
    QTRY_COMPARE(ready.count(), 1);
    QCOMPARE(ready.first().first().toInt(), 0);
    QCoreApplication::processEvents();
    // There is still one signal after the events are handled: the result for the deleted cell is
    // dropped.
    QCOMPARE(ready.count(), 1);
    // Cell 0 now shows the red picture.
    CHECK_PIXEL(Grab(browser), 25, 15, qRgb(200, 0, 0));
    QCOMPARE(browser.GetCount(), 1);
    // Both files were decoded, although only one result was kept.
    QCOMPARE(browser.GetDecodeCount(), 2);
}

void TestThumbBrowser::visibleCellsFirst()
{
    QTemporaryDir dir;
    CGatedBrowser browser;
    browser.LoadFolder(MakeTextures(dir, QStringLiteral("t"), Numbered(24)), QStringLiteral("*.png"));
    QVERIFY(ShowWithViewport(browser, QSize(170, 120))); // 8 rows; the paint asks for 3 rows, 9 cells
    // Only as many decodes run at once as the pool has threads, at most the 9 requested. With 4
    // threads, f00 to f03 start and f04 to f08 wait in the queue.
    const int nRunning = std::min(QThread::idealThreadCount(), 9);
    QTRY_COMPARE(browser.GetDecodeCount(), nRunning); // every thread waits at the gate
    const QStringList strBefore = browser.GetStarted();

    // Scrolled to the last rows: what is visible now goes before what was asked for earlier.
    browser.verticalScrollBar()->setValue(5);
    // The repaint requests rows 5 to 7, cells 15 to 23, while the gate is still closed.
    browser.viewport()->repaint();
    browser.OpenGate();
    // 18 decodes: the 9 first requested and the 9 now visible.
    QTRY_COMPARE(browser.GetDecodeCount(), 18);
    QTRY_VERIFY(browser.AreVisibleThumbnailsReady());
    const QStringList strStarted = browser.GetStarted();
    // After the running ones, the 9 visible cells start before the older queued ones. With 4
    // threads that is f00 to f03, then f15 to f23 in any order, then f04 to f08.
    QCOMPARE(strStarted.mid(0, nRunning), strBefore);
    QStringList strNewer = strStarted.mid(nRunning, 9);
    strNewer.sort();
    QCOMPARE(strNewer, Numbered(24).mid(15, 9));
    QStringList strOlder = strStarted.mid(nRunning + 9);
    strOlder.sort();
    QCOMPARE(strOlder, Numbered(9).mid(nRunning));
}

void TestThumbBrowser::resetKeepsTheCache()
{
    QTemporaryDir dir;
    const QString strFolder = MakeTextures(dir, QStringLiteral("t"), Numbered(20));
    CTextureBrowser browser;
    browser.LoadFolder(strFolder, QStringLiteral("*.png"));
    QVERIFY(ShowWithViewport(browser, QSize(170, 120)));
    QTRY_VERIFY(browser.AreVisibleThumbnailsReady());
    Click(browser, CellCentre(4));
    browser.verticalScrollBar()->setValue(3);

    // Reset empties the control and returns it to the top, with no folder, mask, focus or
    // selection.
    browser.Reset();
    QCOMPARE(browser.GetCount(), 0);
    QVERIFY(browser.GetFolder().isEmpty());
    QVERIFY(browser.GetMask().isEmpty());
    QCOMPARE(browser.GetFocus(), -1);
    QVERIFY(browser.GetSelection().isEmpty());
    QCOMPARE(browser.GetScrollOffset(), 0);
    QCOMPARE(browser.verticalScrollBar()->value(), 0);
    QCOMPARE(browser.verticalScrollBar()->maximum(), 0);

    const int nDecodes = browser.GetDecodeCount();
    browser.LoadFolder(strFolder, QStringLiteral("*.png"));
    // The same folder after a reset is ready at once, with no new decode, so the cache survived.
    QVERIFY(browser.AreVisibleThumbnailsReady());
    QCOMPARE(browser.GetDecodeCount(), nDecodes);
}

void TestThumbBrowser::loadFocusedImage()
{
    QTemporaryDir dir;
    const QString strFolder = MakeTextures(dir, QStringLiteral("t"), {});
    WriteFile(strFolder + QStringLiteral("bad.jpg"), "no picture");
    QVERIFY(Solid(300, 200, qRgb(0, 200, 0)).save(strFolder + QStringLiteral("pic.png")));
    CTextureBrowser browser;
    // "*.*" lists both files; bad.jpg sorts first and is cell 0.
    browser.LoadFolder(strFolder, QStringLiteral("*.*"));
    QVERIFY(ShowWithViewport(browser, QSize(170, 120)));
    // No focus gives a null image.
    QVERIFY(browser.LoadFocusedImage().isNull()); // no focus
    Click(browser, CellCentre(0));
    // A file that is no picture also gives a null image.
    QVERIFY(browser.LoadFocusedImage().isNull()); // bad.jpg
    Click(browser, CellCentre(1));
    const QImage image = browser.LoadFocusedImage();
    QCOMPARE(image.size(), QSize(300, 200)); // whole, not the thumbnail's part
    QCOMPARE(image.pixel(299, 199), qRgb(0, 200, 0));
}

void TestThumbBrowser::deleteTwoOfThree()
{
    QTemporaryDir dir;
    const QString strFolder = MakeTextures(dir, QStringLiteral("t"), Numbered(3));
    // The mask does not match this file, so it must survive the delete.
    WriteFile(strFolder + QStringLiteral("notes.txt"), "not shown");
    CTextureBrowser browser;
    browser.SetMultiSelect(true);
    browser.LoadFolder(strFolder, QStringLiteral("*.png"));
    QVERIFY(ShowWithViewport(browser, QSize(170, 120)));
    QTRY_VERIFY(browser.AreVisibleThumbnailsReady());
    Click(browser, CellCentre(0));
    Click(browser, CellCentre(2), Qt::ControlModifier);

    // The answerer would record any message; none is expected.
    CMessageAnswerer answerer;
    browser.DeleteSelected();
    // Deleting asks no confirmation here and reports no error.
    QVERIFY(answerer.m_messages.isEmpty());
    // f00 and f02 are gone from disk and from the grid, and f01 stays.
    QCOMPARE(FilesIn(strFolder), QStringList({ "f01.png", "notes.txt" }));
    QCOMPARE(browser.GetCount(), 1);
    QCOMPARE(QFileInfo(browser.GetDisplayPath(0)).fileName(), QStringLiteral("f01.png"));
    // After the delete nothing is selected or focused.
    QVERIFY(browser.GetSelection().isEmpty());
    QCOMPARE(browser.GetFocus(), -1);
    QCOMPARE(browser.GetScrollOffset(), 0);
    QVERIFY(browser.AreVisibleThumbnailsReady()); // the third keeps its thumbnail
    browser.viewport()->repaint();
    // Repainting decodes nothing: the count is still the first three decodes.
    QCOMPARE(browser.GetDecodeCount(), 3);
}

void TestThumbBrowser::deleteFailure_data()
{
    // What stands at the place of the middle file when the three are deleted:
    // nothing (it vanished behind the control's back), or a folder that holds
    // a file, which no one, not even the superuser, can delete as a file.
    QTest::addColumn<bool>("bFolderInPlace");
    QTest::addColumn<QStringList>("strEntriesLeft");
    QTest::addColumn<int>("nError");

    // The middle file is simply gone, so the error is ENOENT.
    QTest::newRow("file gone meanwhile") << false << QStringList {} << ENOENT;
    // A non-empty folder named f01.png stands in the way, so the error is ENOTEMPTY and the folder
    // stays.
    QTest::newRow("folder in its place") << true << QStringList { "f01.png" } << ENOTEMPTY;
}

void TestThumbBrowser::deleteFailure()
{
    QFETCH(bool, bFolderInPlace);
    QFETCH(QStringList, strEntriesLeft);
    QFETCH(int, nError);

    QTemporaryDir dir;
    const QString strFolder = MakeTextures(dir, QStringLiteral("t"), Numbered(3));
    CTextureBrowser browser;
    browser.SetMultiSelect(true);
    browser.LoadFolder(strFolder, QStringLiteral("*.png"));
    QVERIFY(ShowWithViewport(browser, QSize(170, 120)));
    Click(browser, CellCentre(0));
    // Shift selects cells 0 to 2.
    Click(browser, CellCentre(2), Qt::ShiftModifier);
    const QString strMiddle = strFolder + QStringLiteral("f01.png");
    // The middle file is removed behind the control's back, so its delete fails.
    QVERIFY(QFile::remove(strMiddle));
    if (bFolderInPlace) {
        QVERIFY(QDir().mkdir(strMiddle));
        // The file inside makes the folder non-empty; the QFile closes when it goes out of scope.
        QFile inside(strMiddle + QStringLiteral("/inside"));
        QVERIFY(inside.open(QIODevice::WriteOnly));
    }

    CMessageAnswerer answerer;
    browser.DeleteSelected();

    // One message for the one failure, whose cell stays; the other two files go.
    const QString strExpected =
        ApplicationTitle() + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(nError));
    // One message, titled with the application title, whose text is the system's text for the
    // error.
    QCOMPARE(answerer.m_messages, QStringList { strExpected });
    // Folders are listed here as well, so the folder standing in for f01.png shows.
    QCOMPARE(QDir(strFolder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name), strEntriesLeft);
    // The failed cell stays while the other two go, and nothing is selected afterwards.
    QCOMPARE(browser.GetCount(), 1);
    QVERIFY(browser.GetSelection().isEmpty());
    QCOMPARE(browser.GetFocus(), -1);
}

void TestThumbBrowser::pressPicksAfterTheDrag()
{
    QTemporaryDir dir;
    CScriptedDragBrowser browser;
    // Without this the control starts no drag.
    browser.EnableDragDrop(true);
    browser.LoadFolder(MakeTextures(dir, QStringLiteral("t"), Numbered(3)), QStringLiteral("*.png"));
    QVERIFY(ShowWithViewport(browser, QSize(170, 120)));
    CNotificationLog log(browser);

    // Without a selection a press picks at once and never drags.
    Mouse(browser, QEvent::MouseButtonPress, CellCentre(0), Qt::LeftButton, Qt::LeftButton);
    QCOMPARE(browser.GetFocus(), 0);
    Mouse(browser, QEvent::MouseMove, CellCentre(0) + QPoint(30, 0), Qt::NoButton, Qt::LeftButton);
    Mouse(browser, QEvent::MouseButtonRelease, CellCentre(0) + QPoint(30, 0), Qt::LeftButton, Qt::NoButton);
    QCOMPARE(browser.m_nDrags, 0);

    // With one, a press without moving picks at the release.
    Mouse(browser, QEvent::MouseButtonPress, CellCentre(1), Qt::LeftButton, Qt::LeftButton);
    // With a selection, the press does not pick yet: focus stays 0 until the release.
    QCOMPARE(browser.GetFocus(), 0);
    Mouse(browser, QEvent::MouseButtonRelease, CellCentre(1), Qt::LeftButton, Qt::NoButton);
    QCOMPARE(browser.GetFocus(), 1);
    QCOMPARE(browser.m_nDrags, 0);

    // A drag carries the cells selected before the press; the pick follows it.
    DragFrom(browser, CellCentre(2));
    QCOMPARE(browser.m_nDrags, 1);
    // At the drag's start the focus is still 1, and the only carried path is f01.png, the cell
    // selected before the press on cell 2.
    QCOMPARE(browser.m_nFocusAtDrag, 1);
    QCOMPARE(browser.m_strCarried.size(), 1);
    QCOMPARE(QFileInfo(browser.m_strCarried.first()).fileName(), QStringLiteral("f01.png"));
    QCOMPARE(browser.GetFocus(), 2);
    // Exactly one change per pick, and no reselection.
    QCOMPARE(log.m_entries,
             QStringList({ "change -1 0 focus=0 sel=0", "change 0 1 focus=1 sel=1", "change 1 2 focus=2 sel=2" }));
}

void TestThumbBrowser::dragOntoSelfChangesNothing()
{
    QTemporaryDir dir;
    const QString strFolder = MakeTextures(dir, QStringLiteral("t"), Numbered(3));
    CScriptedDragBrowser browser;
    browser.EnableDragDrop(true);
    browser.SetMultiSelect(true);
    browser.LoadFolder(strFolder, QStringLiteral("*.png"));
    QVERIFY(ShowWithViewport(browser, QSize(170, 120)));
    Click(browser, CellCentre(0));
    // Ctrl adds cell 1, so cells 0 and 1 are carried.
    Click(browser, CellCentre(1), Qt::ControlModifier);

    bool bAccepted = false;
    // The script drops the data back onto the same control and reports a move.
    browser.m_drag = [&](CFileDragData* pData) {
        bAccepted = DeliverDrop(browser, pData);
        return Qt::MoveAction;
    };
    DragFrom(browser, CellCentre(2));
    // The drop is accepted, but the files stay where they are and the grid keeps all three.
    QVERIFY(bAccepted);
    QCOMPARE(FilesIn(strFolder), Numbered(3));
    QCOMPARE(browser.GetCount(), 3);
    QCOMPARE(browser.GetSelection(), QList<int> { 2 }); // only the pick of the press
}

void TestThumbBrowser::moveCompletion_data()
{
    QTest::addColumn<QString>("strTarget"); // "other" folder, "same" folder, "outside" this program
    QTest::addColumn<QStringList>("strSourceLeft");
    // The grid's count after the drag. For another folder it is 1: f00 and f01 leave the grid
    // without a reload, so late.png does not show.
    QTest::addColumn<int>("nSourceCount");
    QTest::addColumn<QStringList>("strTargetFiles");

    // late.png appears behind the control's back before the drag: only a
    // reload shows it.
    QTest::newRow("other folder") << "other" << QStringList { "f02.png", "late.png" } << 1
                                  << QStringList { "f00.png", "f01.png", "x.png" };
    // A move into the folder the files came from leaves everything, and the grid keeps 3 cells
    // without reading the folder again.
    QTest::newRow("the folder they came from")
        << "same" << QStringList { "f00.png", "f01.png", "f02.png", "late.png" } << 3 << QStringList { "x.png" };
    // With no drop in this program the source files stay, and the grid shows all 4, so it read the
    // folder again.
    QTest::newRow("outside this program")
        << "outside" << QStringList { "f00.png", "f01.png", "f02.png", "late.png" } << 4 << QStringList { "x.png" };
}

void TestThumbBrowser::moveCompletion()
{
    QFETCH(QString, strTarget);
    QFETCH(QStringList, strSourceLeft);
    QFETCH(int, nSourceCount);
    QFETCH(QStringList, strTargetFiles);

    QTemporaryDir dir;
    const QString strSource = MakeTextures(dir, QStringLiteral("s"), Numbered(3));
    const QString strOther = MakeTextures(dir, QStringLiteral("o"), { QStringLiteral("x.png") });
    CScriptedDragBrowser source;
    source.EnableDragDrop(true);
    source.SetMultiSelect(true);
    source.LoadFolder(strSource, QStringLiteral("*.png"));
    QVERIFY(ShowWithViewport(source, QSize(170, 120)));
    CTextureBrowser target;
    target.EnableDragDrop(true);
    // For "same" the target shows the source folder itself, otherwise the other folder.
    target.LoadFolder(strTarget == QLatin1String("same") ? strSource : strOther, QStringLiteral("*.png"));
    const int nTargetBefore = target.GetCount();

    Click(source, CellCentre(0));
    Click(source, CellCentre(1), Qt::ControlModifier);
    WriteFile(strSource + QStringLiteral("late.png"), "late");
    source.m_drag = [&](CFileDragData* pData) {
        if (strTarget != QLatin1String("outside"))
            DeliverDrop(target, pData);
        return Qt::MoveAction;
    };
    DragFrom(source, QPoint(160, 10)); // outside every cell: no pick after the drag
    QCOMPARE(source.m_nDrags, 1);

    QCOMPARE(FilesIn(strSource), strSourceLeft);
    QCOMPARE(source.GetCount(), nSourceCount);
    QCOMPARE(FilesIn(strOther), strTargetFiles);
    if (strTarget == QLatin1String("other"))
        QCOMPARE(target.GetCount(), nTargetBefore + 2);
}

void TestThumbBrowser::dropsFromOutside_data()
{
    QTest::addColumn<QStringList>("strUrls"); // "@" stands for the folder of outside files
    QTest::addColumn<QStringList>("strFiles");
    QTest::addColumn<int>("nCount");

    // A drop of only web links is accepted but copies nothing, and the grid keeps its 1 cell.
    QTest::newRow("web links do nothing")
        << QStringList { "https://example.com/w.png" } << QStringList { "a.png", "late.png" } << 1;
    // Copies keep their real names and case. The grid then shows 4 cells, late.png included, so it
    // read the folder again.
    QTest::newRow("files copied, real names")
        << QStringList { "@/Wood.PNG", "@/z.png" } << QStringList { "Wood.PNG", "a.png", "late.png", "z.png" } << 4;
    QTest::newRow("web link beside a file")
        << QStringList { "https://example.com/w.png", "@/z.png" } << QStringList { "a.png", "late.png", "z.png" } << 3;
}

void TestThumbBrowser::dropsFromOutside()
{
    QFETCH(QStringList, strUrls);
    QFETCH(QStringList, strFiles);
    QFETCH(int, nCount);

    QTemporaryDir dir;
    const QString strFolder = MakeTextures(dir, QStringLiteral("t"), { QStringLiteral("a.png") });
    const QString strOutside = MakeTextures(dir, QStringLiteral("out"), { "Wood.PNG", "z.png" });
    CTextureBrowser browser;
    browser.EnableDragDrop(true);
    browser.LoadFolder(strFolder, QStringLiteral("*.*"));
    // Written after the load, so the grid shows it only if it reads the folder again.
    WriteFile(strFolder + QStringLiteral("late.png"), "late");

    QList<QUrl> urls;
    for (QString strUrl : strUrls)
        urls.append(strUrl.startsWith('@') ? QUrl::fromLocalFile(strUrl.replace(0, 1, strOutside)) : QUrl(strUrl));
    QMimeData data;
    data.setUrls(urls);
    QVERIFY(DeliverDrop(browser, &data));
    QCOMPARE(FilesIn(strFolder), strFiles);
    QCOMPARE(browser.GetCount(), nCount);

    // Data without files is not taken.
    QMimeData text;
    // Data without URLs is refused at the enter.
    text.setText(QStringLiteral("stone"));
    QVERIFY(!DeliverDrop(browser, &text));
}

void TestThumbBrowser::placeholderForUndecodableFile()
{
    QTemporaryDir dir;
    const QString strFolder = MakeTextures(dir, QStringLiteral("t"), { QStringLiteral("good.png") });
    WriteFile(strFolder + QStringLiteral("bad.jpg"), "this is no picture");
    CTextureBrowser browser;
    browser.SetMultiSelect(true);
    browser.LoadFolder(strFolder, QStringLiteral("*.*"));
    QVERIFY(ShowWithViewport(browser, QSize(170, 120)));
    QTRY_VERIFY(browser.AreVisibleThumbnailsReady());
    // bad.jpg sorts before good.png and is cell 0.
    QCOMPARE(QFileInfo(browser.GetDisplayPath(0)).fileName(), QStringLiteral("bad.jpg"));

    const QPalette& colours = browser.palette();
    struct Look {
        QRgb ground;
        QRgb ink;
    };
    const Look normal { colours.color(QPalette::Base).rgb(), colours.color(QPalette::Text).rgb() };
    const Look selected { colours.color(QPalette::Highlight).rgb(), colours.color(QPalette::HighlightedText).rgb() };
    // Ground and ink differ in both looks, so each check below can tell them apart.
    QVERIFY(normal.ground != normal.ink && selected.ground != selected.ink);

    // Checked first in the normal look, then in the selected look.
    for (const Look& look : { normal, selected }) {
        if (look.ground == selected.ground) {
            // Selected but not focused: no focus rectangle over the frame.
            Click(browser, CellCentre(0), Qt::ControlModifier);
            // Ctrl-clicking 0 and then 1 leaves both selected, with the focus on 1.
            Click(browser, CellCentre(1), Qt::ControlModifier);
        }
        const QImage image = Grab(browser);
        CHECK_PIXEL(image, 0, 25, look.ink);                                                 // frame
        CHECK_PIXEL(image, 49, 25, look.ink);                                                // frame
        CHECK_PIXEL(image, 25, 25, look.ink);                                                // both diagonals
        CHECK_PIXEL(image, 10, 10, look.ink);                                                // first diagonal
        QVERIFY(Near(image.pixel(39, 10), look.ink) || Near(image.pixel(40, 10), look.ink)); // second diagonal
        // (30, 12) lies off the frame and between both diagonals.
        CHECK_PIXEL(image, 30, 12, look.ground);
        CHECK_PIXEL(image, 25, 40, look.ground); // no caption on the placeholder
    }
    // The good file beside it shows its picture.
    CHECK_PIXEL(Grab(browser), 50 + 5 + 16 + 2, 5 + 6 + 2, qRgb(10, 120, 10)); // 8 x 8 centred in 40 x 20
}

void TestThumbBrowser::textureCrop()
{
    QTemporaryDir dir;
    const QString strFolder = MakeTextures(dir, QStringLiteral("t"), {});
    QImage big(200, 100, QImage::Format_RGB32);
    // Each pixel holds its own x and y as red and green, so a checked colour names the source
    // pixel it came from.
    for (int y = 0; y < big.height(); ++y)
        for (int x = 0; x < big.width(); ++x)
            big.setPixel(x, y, qRgb(x, y, 50));
    QVERIFY(big.save(strFolder + QStringLiteral("big.png")));
    QVERIFY(Solid(20, 10, qRgb(200, 0, 0)).save(strFolder + QStringLiteral("small.png")));

    CTextureBrowser browser;
    browser.SetCellSize(100, 75); // picture area (5, 5) 90 x 45
    browser.LoadFolder(strFolder, QStringLiteral("*.png"));
    // 210 x 80 gives two 100 x 75 cells side by side, big.png first.
    QVERIFY(ShowWithViewport(browser, QSize(210, 80)));
    QTRY_VERIFY(browser.AreVisibleThumbnailsReady());
    const QImage image = Grab(browser);
    const QRgb ground = browser.palette().color(QPalette::Base).rgb();

    // The big one shows its top-left part, uncut and unscaled.
    for (const QPoint& source : { QPoint(0, 0), QPoint(89, 0), QPoint(0, 44), QPoint(89, 44), QPoint(45, 20) })
        CHECK_PIXEL(image, 5 + source.x(), 5 + source.y(), qRgb(source.x(), source.y(), 50));
    // Right of the 90 px area (x 95), left of it (x 4) and below it (y 50) the ground shows, so
    // the picture is cut to the area.
    CHECK_PIXEL(image, 95, 20, ground);
    CHECK_PIXEL(image, 4, 20, ground);
    CHECK_PIXEL(image, 20, 50, ground);

    // The small one sits centred: (90 - 20) / 2 and (45 - 10) / 2.
    const QRgb red = qRgb(200, 0, 0);
    // The small picture covers x 140..159 and y 22..31, and the checks just outside each edge must
    // show the ground.
    CHECK_PIXEL(image, 100 + 40, 22, red);
    CHECK_PIXEL(image, 100 + 59, 31, red);
    CHECK_PIXEL(image, 100 + 39, 22, ground);
    CHECK_PIXEL(image, 100 + 60, 31, ground);
    CHECK_PIXEL(image, 100 + 40, 21, ground);
    CHECK_PIXEL(image, 100 + 40, 32, ground);
}

void TestThumbBrowser::captions()
{
    QTemporaryDir dir;
    const QString strFolder = MakeTextures(
        dir, QStringLiteral("t"), { "A stone.png", "a very long texture name that cannot fit in one cell.png" });
    CTextureBrowser browser;
    browser.SetCellSize(100, 75);
    browser.LoadFolder(strFolder, QStringLiteral("*.png"));
    QVERIFY(ShowWithViewport(browser, QSize(210, 80)));
    QTRY_VERIFY(browser.AreVisibleThumbnailsReady());
    // (150, 30) lies in cell 1, the long name.
    Click(browser, QPoint(150, 30)); // the long one in the selected look
    const QImage image = Grab(browser);
    const QPalette& colours = browser.palette();

    struct Cell {
        int nLeft;
        QRgb ground;
    };
    // Cell 0 has the normal ground, cell 1 the highlight.
    for (const Cell& cell :
         { Cell { 0, colours.color(QPalette::Base).rgb() }, Cell { 100, colours.color(QPalette::Highlight).rgb() } }) {
        // Ink only inside the caption strip (5, 55) 90 x 20, on one line,
        // also for a name far too long for it.
        int nInk = 0;
        // nTop and nBottom start outside the scanned rows, so the first ink pixel sets both.
        int nTop = 75;
        int nBottom = 0;
        // (The cell's edges stay out: a style may draw its focus frame there.)
        for (int y = 50; y < 73; ++y) {
            // Rows 50 to 72 and columns 2 to 97 of each cell are scanned.
            for (int x = 2; x < 98; ++x) {
                if (image.pixel(cell.nLeft + x, y) == cell.ground)
                    continue;
                QVERIFY2(x >= 5 && x < 95 && y >= 55,
                         qPrintable(QStringLiteral("ink at (%1, %2)").arg(cell.nLeft + x).arg(y)));
                ++nInk;
                nTop = std::min(nTop, y);
                nBottom = std::max(nBottom, y);
            }
        }
        // More than 20 ink pixels means some caption was drawn, and fewer than 16 rows between top
        // and bottom means one line.
        QVERIFY(nInk > 20);
        QVERIFY(nBottom - nTop < 16);
    }
}

void TestThumbBrowser::previewScaledIntoArea()
{
    QTemporaryDir dir;
    const QString strFolder = dir.path() + QLatin1Char('/');
    // Quality 100 keeps the solid blue close to its value after decoding.
    const QByteArray jpeg = EncodeJpeg(Solid(40, 10, qRgb(0, 0, 200)), 100);
    // wide.ctp holds kTag, the JPEG's length as a Dword and the JPEG itself, all passed through
    // Packed.
    WriteFile(strFolder + QStringLiteral("wide.ctp"), Packed(kTag + Dword(quint32(jpeg.size())) + jpeg));
    WriteFile(strFolder + QStringLiteral("none.ctp"), Packed(RichBody())); // no preview stored
    // The mask leaves this file out, so only the two .ctp files count.
    WriteFile(strFolder + QStringLiteral("other.png"), "not listed");

    CPreviewBrowser browser;
    browser.SetCellSize(100, 75);
    browser.LoadFolder(strFolder, QStringLiteral("*.ctp"));
    // none.ctp sorts first and is cell 0; wide.ctp is cell 1.
    QCOMPARE(browser.GetCount(), 2);
    QVERIFY(ShowWithViewport(browser, QSize(210, 80)));
    QTRY_VERIFY(browser.AreVisibleThumbnailsReady());
    const QImage image = Grab(browser);
    const QPalette& colours = browser.palette();
    const QRgb ground = colours.color(QPalette::Base).rgb();

    // Document without a preview: the placeholder.
    CHECK_PIXEL(image, 0, 37, colours.color(QPalette::Text).rgb());
    CHECK_PIXEL(image, 99, 37, colours.color(QPalette::Text).rgb());
    CHECK_PIXEL(image, 30, 10, ground);

    // 40 x 10 enlarged by min(90 / 40, 45 / 10) to 90 x 22, centred at y 5 + 11.
    const QRgb blue = qRgb(0, 0, 200);
    // The blue covers x 105..194 and y 16..37, while x 104, x 195, y 15 and y 38 show the ground.
    for (const QPoint& point : { QPoint(105, 16), QPoint(194, 16), QPoint(105, 37), QPoint(194, 37), QPoint(150, 27) })
        CHECK_PIXEL(image, point.x(), point.y(), blue);
    CHECK_PIXEL(image, 150, 15, ground);
    CHECK_PIXEL(image, 150, 38, ground);
    CHECK_PIXEL(image, 104, 27, ground);
    CHECK_PIXEL(image, 195, 27, ground);
}

QTEST_MAIN(TestThumbBrowser)
#include "tst_thumbbrowser.moc"
