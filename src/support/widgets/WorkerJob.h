#pragma once

#include "support/WorkControl.h"

#include <QString>

#include <functional>
#include <optional>
#include <type_traits>

class QWidget;

// Runs work on a worker thread and waits for it while the window keeps
// painting. When the work takes longer than a moment a progress window shows
// its step and its Cancel button (or Escape) stops it; until the work is done
// no other window takes the user's input and no socket is read, so nothing
// changes a document or opens another meanwhile. The work learns of a
// cancel through its control and returns as it sees fit.
class CWorkerJob {
public:
    using Work = std::function<void(const CWorkControl& control)>;
    // Called on the thread of the work with every step it reports, after the
    // progress window has been told.
    using StepObserver =
        std::function<void(CWorkControl& control, const QString& strStage, qint64 nDone, qint64 nTotal)>;

    // How long the work runs before the progress window shows.
    static constexpr int kShowDelayMs = 250;

    explicit CWorkerJob(QWidget* pParent);

    // The progress window's line until the work reports its first step.
    void SetFirstText(const QString& strText) { m_strFirstText = strText; }

    // Runs the work on a worker and returns once it is done.
    void Run(const Work& work);
    // The same for work that gives a result, which is returned.
    template <typename Fn>
    std::invoke_result_t<Fn&, const CWorkControl&> RunFor(Fn work)
    {
        std::optional<std::invoke_result_t<Fn&, const CWorkControl&>> result;
        Run([&](const CWorkControl& control) { result.emplace(work(control)); });
        return std::move(*result);
    }

    // Runs the work on this thread without a progress window; only the step
    // observer is told of its steps.
    static void RunHere(const Work& work);

    // Watches the steps of every job of this process (null: none); tests
    // stop a job at a step of their choice with it.
    static void SetStepObserver(StepObserver observer);

private:
    QWidget* m_pParent;
    QString m_strFirstText;
};
