#pragma once

#include "model/FileNotice.h"
#include "support/Result.h"
#include "support/WorkControl.h"
#include "support/widgets/WorkerJob.h"

#include <QString>

#include <functional>

class QWidget;

// Runs the read or the write of a model file as a worker's job (see
// CWorkerJob): the window keeps painting, a progress window with Cancel shows
// when it takes longer than a moment, and no other window takes input meanwhile.
class CFileJob {
public:
    using Work = std::function<CResult<FileNotices>(const CWorkControl& control)>;
    using StepObserver = CWorkerJob::StepObserver;

    // Files (and contents) below this size are read and written on the
    // window's thread: that takes a moment, delivers no event meanwhile, and
    // keeps a document opened from an event handler (a second start's) from
    // running that handler's events again in the middle of its open.
    static constexpr qint64 kDefaultWorkerBytes = qint64(4) << 20;

    explicit CFileJob(QWidget* pParent);

    // Runs the work, on a worker when nBytes reaches the worker size, and
    // returns its result once it is done.
    CResult<FileNotices> Run(const Work& work, qint64 nBytes);

    // Watches the steps of every worker's job of this process, the file
    // jobs' included (null: none); see CWorkerJob::SetStepObserver.
    static void SetStepObserver(StepObserver observer);
    // The size from which the work goes to a worker; tests send every job there.
    static void SetWorkerBytes(qint64 nBytes);

private:
    QWidget* m_pParent;
};
