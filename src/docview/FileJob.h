#pragma once

#include "model/FileNotice.h"
#include "support/Result.h"
#include "support/WorkControl.h"

#include <QString>

#include <functional>

class QWidget;

// Runs the read or the write of a model file on a worker thread and waits
// for it while the window keeps painting. When the work takes longer than a
// moment a progress window shows its step and its Cancel button stops it;
// until the work is done no other window takes the user's input and no
// socket is read, so nothing changes the document or opens another meanwhile.
class CFileJob {
public:
    using Work = std::function<CResult<FileNotices>(const CWorkControl& control)>;
    // Called on the worker with every step the work reports, after the
    // progress window has been told.
    using StepObserver =
        std::function<void(CWorkControl& control, const QString& strStage, qint64 nDone, qint64 nTotal)>;

    // How long the work runs before the progress window shows.
    static constexpr int kShowDelayMs = 250;
    // Files (and contents) below this size are read and written on the
    // window's thread: that takes a moment, delivers no event meanwhile, and
    // keeps a document opened from an event handler (a second start's) from
    // running that handler's events again in the middle of its open.
    static constexpr qint64 kDefaultWorkerBytes = qint64(4) << 20;

    explicit CFileJob(QWidget* pParent);

    // Runs the work, on a worker when nBytes reaches the worker size, and
    // returns its result once it is done.
    CResult<FileNotices> Run(const Work& work, qint64 nBytes);

    // Watches the steps of every job of this process (null: none); tests
    // stop a job at a step of their choice with it.
    static void SetStepObserver(StepObserver observer);
    // The size from which the work goes to a worker; tests send every job there.
    static void SetWorkerBytes(qint64 nBytes);

private:
    QWidget* m_pParent;
};
