#pragma once

#include "server/DownloadCatalogue.h"

#include <QDialog>

#include <vector>

class CDownloadWorker;
class QLabel;
class QPushButton;

// The small progress window of the download: a worker fetches the catalogues
// while the window shows the status and "File(n of m): URL"; the user can
// only cancel. When the worker ends on its own, a connection failure or an
// error is shown, Finished() is emitted and the window closes; Cancel stops
// the worker and closes without Finished().
class CDownloadDialog : public QDialog {
    Q_OBJECT

public:
    explicit CDownloadDialog(std::vector<DownloadJob> jobs, QWidget* pParent = nullptr);
    ~CDownloadDialog() override;

    QString StatusText() const;
    QString ProgressText() const;

signals:
    void Finished();

public slots:
    void reject() override;

private:
    void UpdateProgress();
    void OnWorkerEnded();

    QLabel* m_pStatus;
    QLabel* m_pProgress;
    QPushButton* m_pCancel;
    CDownloadWorker* m_pWorker;
    QString m_strCurrentFile;
    int m_nDone = 0;
    int m_nTotal = 0;
    bool m_bCancelled = false;
};
