#include "support/widgets/WorkerJob.h"

#include "support/widgets/ProgressDialog.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QWindow>

#include <memory>
#include <mutex>

namespace {

std::mutex g_observerMutex;
CWorkerJob::StepObserver g_stepObserver;

CWorkerJob::StepObserver CurrentStepObserver()
{
    const std::lock_guard lock(g_observerMutex);
    return g_stepObserver;
}

// The user's input while the work runs reaches the progress window only.
class CInputGate : public QObject {
public:
    explicit CInputGate(const QWidget* pAllowed)
        : m_pAllowed(pAllowed)
    {
        qApp->installEventFilter(this);
    }
    ~CInputGate() override { qApp->removeEventFilter(this); }
    CInputGate(const CInputGate&) = delete;
    CInputGate& operator=(const CInputGate&) = delete;

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override
    {
        if (!IsInput(pEvent))
            return false;
        // Input reaches a widget through its window first.
        if (pWatched->isWindowType())
            return pWatched != m_pAllowed->windowHandle();
        for (const QObject* p = pWatched; p != nullptr; p = p->parent()) {
            if (p == m_pAllowed)
                return false;
        }
        return true;
    }

private:
    static bool IsInput(const QEvent* pEvent)
    {
        switch (pEvent->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Shortcut:
        case QEvent::ShortcutOverride:
        case QEvent::ContextMenu:
        case QEvent::TabletPress:
        case QEvent::TabletRelease:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::Drop:
            return true;
        case QEvent::Close:
            // The window system's close of a window; the program's own closes go through.
            return pEvent->spontaneous();
        default:
            return false;
        }
    }

    const QWidget* m_pAllowed;
};

} // namespace

CWorkerJob::CWorkerJob(QWidget* pParent)
    : m_pParent(pParent)
{
}

void CWorkerJob::SetStepObserver(StepObserver observer)
{
    const std::lock_guard lock(g_observerMutex);
    g_stepObserver = std::move(observer);
}

void CWorkerJob::RunHere(const Work& work)
{
    const StepObserver observer = CurrentStepObserver();
    CWorkControl* pControlSeen = nullptr;
    CWorkControl control([&](const QString& strStage, qint64 nDone, qint64 nTotal) {
        if (observer)
            observer(*pControlSeen, strStage, nDone, nTotal);
    });
    pControlSeen = &control;
    work(control);
}

void CWorkerJob::Run(const Work& work)
{
    // Not modal: the input gate below keeps the other windows still, and a
    // dialog that the work's own callers open stays the only modal one.
    CProgressDialog progress(m_pParent);
    if (!m_strFirstText.isEmpty())
        progress.SetText(m_strFirstText);
    progress.SetRange(0, 0);
    QPushButton* pCancel = progress.CancelButton();
    pCancel->setEnabled(true);

    // Told from the worker, shown on this thread; only changes are sent, so
    // a fast loop of steps does not flood the window's queue.
    QString strShownStage;
    int nShownPermille = -1;
    const StepObserver observer = CurrentStepObserver();
    CWorkControl* pControlSeen = nullptr;
    CWorkControl control([&](const QString& strStage, qint64 nDone, qint64 nTotal) {
        const int nPermille =
            nTotal > 0 ? static_cast<int>(qBound(qint64(0), nDone * 1000 / nTotal, qint64(1000))) : -1;
        if (strStage != strShownStage || nPermille != nShownPermille) {
            strShownStage = strStage;
            nShownPermille = nPermille;
            // Dropped by Qt when the window has gone by the time it would run.
            QMetaObject::invokeMethod(
                &progress,
                [&progress, strStage, nPermille] {
                    if (progress.m_strLine1 != strStage)
                        progress.SetText(strStage);
                    progress.SetRange(0, nPermille < 0 ? 0 : 1000);
                    progress.SetPos(qMax(nPermille, 0));
                },
                Qt::QueuedConnection);
        }
        if (observer)
            observer(*pControlSeen, strStage, nDone, nTotal);
    });
    pControlSeen = &control;
    QObject::connect(pCancel, &QPushButton::clicked, &progress, [&control, pCancel] {
        control.Cancel();
        pCancel->setEnabled(false);
    });
    // Escape cancels the work rather than hiding its window.
    QObject::connect(&progress, &QDialog::rejected, &progress, [&control, &progress] {
        control.Cancel();
        progress.show();
    });

    QEventLoop loop;
    std::unique_ptr<QThread> pWorker(QThread::create([&] { work(control); }));
    QObject::connect(pWorker.get(), &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    QTimer showTimer;
    showTimer.setSingleShot(true);
    QObject::connect(&showTimer, &QTimer::timeout, &progress, [&progress] { progress.ShowCentred(); });
    const CInputGate gate(&progress);
    pWorker->start();
    showTimer.start(kShowDelayMs);
    // Sockets wait too: what arrives on them (a second start's document)
    // would open a document in the middle of this one.
    loop.exec(QEventLoop::ExcludeSocketNotifiers);
    pWorker->wait();
}
