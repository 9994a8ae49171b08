/*
 * Runs ExportPicture on a pool thread while a nested event loop keeps the window's thread serving
 * events. Worker reports become a bar position over three equal steps. An application-wide filter,
 * active only inside Run, drops input outside the progress window and paint events of held
 * widgets, which are repainted afterwards.
 */
#include "export/widgets/ExportJob.h"

#include "export/ExportPicture.h"
#include "support/WorkControl.h"
#include "support/widgets/ProgressDialog.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QPushButton>
#include <QThreadPool>
#include <QWindow>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <atomic>

namespace {

// The bar runs through the three steps in equal thirds.
constexpr int kStepUnits = 100;

// Example: Scaling with 50 of 200 rows done gives 100 + 25 = 125; any stage text other than the
// two checked counts as the first step.
int BarPosition(const QString& strStage, qint64 nDone, qint64 nTotal)
{
    int nStep = 0;
    if (strStage == kExportScaling)
        nStep = 1;
    else if (strStage == kExportWriting)
        nStep = 2;
    // An unknown total (0) puts the bar at the step's start; the clamp keeps an overshoot within
    // the step.
    const qint64 nWithin = nTotal > 0 ? std::clamp<qint64>(nDone * kStepUnits / nTotal, 0, kStepUnits) : 0;
    return nStep * kStepUnits + static_cast<int>(nWithin);
}

// Events by which the user acts on a window.
bool IsInput(const QEvent& event)
{
    switch (event.type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::TabletMove:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        return true;
    case QEvent::Close:
        // Only a close that comes from the window system counts as input; one the program sends
        // passes.
        return event.spontaneous();
    default:
        return false;
    }
}

} // namespace

CExportJob::CExportJob(QWidget* pWindow)
    : m_pWindow(pWindow)
{
}

void CExportJob::HoldPainting(QWidget* pWidget)
{
    m_held.append(pWidget);
}

CResult<void> CExportJob::Run(CTemplateModel& model, const QSize& size, const QString& strPath, const QUuid& clsid,
                              const EncoderParameters* pParams)
{
    // The worker's reports reach the window's thread as one queued call at a
    // time, which shows the latest of them.
    std::atomic<int> nBarPos { 0 };
    std::atomic<bool> bShowQueued { false };
    CProgressDialog progress(m_pWindow);
    progress.SetText(tr("Exporting..."));
    progress.SetRange(0, 3 * kStepUnits);
    progress.CancelButton()->setEnabled(true);
    CWorkControl control([&](const QString& strStage, qint64 nDone, qint64 nTotal) {
        nBarPos.store(BarPosition(strStage, nDone, nTotal));
        // exchange returns the old flag: when a call is already pending, storing the position is
        // enough, since that call reads it when it runs.
        if (bShowQueued.exchange(true))
            return;
        QMetaObject::invokeMethod(
            &progress,
            [&] {
                // Cleared before the read, so a report landing after the read queues a new call
                // and is not lost.
                bShowQueued.store(false);
                progress.SetPos(nBarPos.load());
            },
            Qt::QueuedConnection);
    });
    // Both the button and the dialog's reject (Escape or closing it) ask for the cancel; the
    // export stops on the worker's side.
    connect(progress.CancelButton(), &QPushButton::clicked, &progress, [&control] { control.Cancel(); });
    connect(&progress, &QDialog::rejected, &progress, [&control] { control.Cancel(); });
    m_pProgress = &progress;
    // Installed before the window shows, so no input to other windows gets through once the export
    // starts.
    qApp->installEventFilter(this);
    progress.ShowCentred();

    // A pool of its own: Qt's smooth scale spreads over the global pool's
    // threads, but not when called from one of them.
    QThreadPool pool;
    QFutureWatcher<CResult<void>> watcher;
    QEventLoop loop;
    // Connected before setFuture, so a finish that comes at once still ends the loop.
    connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
    watcher.setFuture(
        QtConcurrent::run(&pool, [&] { return ExportPicture(model, size, strPath, clsid, pParams, control); }));
    loop.exec();
    const CResult<void> result = watcher.result();

    qApp->removeEventFilter(this);
    m_pProgress = nullptr;
    // Repaints held widgets and their children, whose paint events the filter dropped; widgets
    // destroyed in the meantime are skipped.
    for (const QPointer<QWidget>& pHeld : m_held) {
        if (pHeld.isNull())
            continue;
        pHeld->update();
        for (QWidget* pChild : pHeld->findChildren<QWidget*>())
            pChild->update();
    }
    return result;
}

bool CExportJob::IsHeld(const QWidget* pWidget) const
{
    for (const QPointer<QWidget>& pHeld : m_held) {
        // A held widget covers itself and every descendant.
        if (!pHeld.isNull() && (pHeld == pWidget || pHeld->isAncestorOf(pWidget)))
            return true;
    }
    return false;
}

bool CExportJob::IsInProgressWindow(QObject* pObject) const
{
    if (m_pProgress == nullptr)
        return false;
    // Events reach both widgets and native QWindow objects; each kind is matched against the
    // progress window.
    if (auto* pWidget = qobject_cast<QWidget*>(pObject))
        return pWidget->window() == m_pProgress;
    if (auto* pWindow = qobject_cast<QWindow*>(pObject))
        return pWindow == m_pProgress->windowHandle();
    return false;
}

bool CExportJob::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    // Returning true drops the event: paint to a held widget, or input outside the progress
    // window.
    if (pEvent->type() == QEvent::Paint) {
        auto* pWidget = qobject_cast<QWidget*>(pWatched);
        return pWidget != nullptr && IsHeld(pWidget);
    }
    if (IsInput(*pEvent))
        return !IsInProgressWindow(pWatched);
    return false;
}
