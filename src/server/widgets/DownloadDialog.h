#pragma once

#include "server/DownloadCatalogue.h"

#include <QDialog>

#include <vector>

class CDownloadWorker;
class CElidedLabel;
class QLabel;
class QProgressBar;
class QPushButton;

// The progress window of the download: a worker fetches the catalogues
// while the window shows the status and "File(n of m): URL". When the worker
// ends on its own, Finished() is emitted and the window stays open with a
// summary (files fetched, skipped and failed, and why the download stopped)
// until the user closes it. Cancel stops the worker and closes without
// Finished().
class CDownloadDialog : public QDialog {
    Q_OBJECT

public:
    explicit CDownloadDialog(std::vector<DownloadJob> jobs, QWidget* pParent = nullptr);
    ~CDownloadDialog() override;

    QString StatusText() const;
    QString ProgressText() const;
    // Empty while the download runs.
    QString SummaryText() const;
    bool IsRunning() const;

signals:
    void Finished();

public slots:
    void reject() override;

private:
    void UpdateProgress();
    void OnWorkerEnded();

    CElidedLabel* m_pStatus;
    CElidedLabel* m_pProgress;
    QProgressBar* m_pBar;
    QLabel* m_pSummary;
    QPushButton* m_pButton;
    CDownloadWorker* m_pWorker;
    QString m_strCurrentFile;
    QString m_strSummary;
    int m_nDone = 0;
    int m_nTotal = 0;
    bool m_bCancelled = false;
};
