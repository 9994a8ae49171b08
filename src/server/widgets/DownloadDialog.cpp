#include "server/widgets/DownloadDialog.h"

#include "server/widgets/DownloadWorker.h"
#include "support/widgets/Prompter.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CDownloadDialog::CDownloadDialog(std::vector<DownloadJob> jobs, QWidget* pParent)
    : QDialog(pParent, Qt::Dialog | Qt::FramelessWindowHint)
    , m_pStatus(new QLabel(this))
    , m_pProgress(new QLabel(this))
    , m_pCancel(new QPushButton(tr("Cancel"), this))
    , m_pWorker(new CDownloadWorker(std::move(jobs), this))
{
    setModal(true);
    setMinimumWidth(320);
    auto* pLayout = new QVBoxLayout(this);
    pLayout->addWidget(m_pStatus);
    pLayout->addWidget(m_pProgress);
    auto* pButtons = new QHBoxLayout;
    pButtons->addStretch();
    pButtons->addWidget(m_pCancel);
    pLayout->addLayout(pButtons);
    connect(m_pCancel, &QPushButton::clicked, this, &CDownloadDialog::reject);

    connect(m_pWorker, &CDownloadWorker::Status, this, [this](const QString& str) {
        m_pStatus->setText(str);
        UpdateProgress();
    });
    connect(m_pWorker, &CDownloadWorker::Total, this, [this](int n) {
        m_nTotal = n;
        UpdateProgress();
    });
    connect(m_pWorker, &CDownloadWorker::Done, this, [this](int n) {
        m_nDone = n;
        UpdateProgress();
    });
    connect(m_pWorker, &CDownloadWorker::CurrentFile, this, [this](const QString& str) {
        m_strCurrentFile = str;
        UpdateProgress();
    });
    connect(m_pWorker, &QThread::finished, this, &CDownloadDialog::OnWorkerEnded);
    UpdateProgress();
    m_pWorker->start();
}

CDownloadDialog::~CDownloadDialog()
{
    m_pWorker->Cancel();
    m_pWorker->wait();
}

QString CDownloadDialog::StatusText() const
{
    return m_pStatus->text();
}

QString CDownloadDialog::ProgressText() const
{
    return m_pProgress->text();
}

void CDownloadDialog::UpdateProgress()
{
    m_pProgress->setText(QStringLiteral("File(%1 of %2): %3").arg(m_nDone).arg(m_nTotal).arg(m_strCurrentFile));
}

void CDownloadDialog::reject()
{
    if (m_pWorker->isRunning()) {
        // Cancel: the transfer stops cooperatively and its temporary file
        // goes; the texture groups are not refreshed.
        m_bCancelled = true;
        m_pWorker->Cancel();
        m_pWorker->wait();
    }
    QDialog::reject();
}

void CDownloadDialog::OnWorkerEnded()
{
    if (m_bCancelled)
        return;
    const DownloadOutcome& outcome = m_pWorker->Outcome();
    // The message takes the place of the progress box, which would otherwise
    // stay above it: a frameless box is kept on top of its siblings.
    if (outcome.result == DownloadResult::noConnection || outcome.result == DownloadResult::failed)
        hide();
    if (outcome.result == DownloadResult::noConnection)
        AppPrompter().ShowMessage(tr("Can't establish connection!"), QString(), MessageButtons::Ok);
    else if (outcome.result == DownloadResult::failed)
        AppPrompter().ShowMessage(outcome.strError, QString(), MessageButtons::Ok);
    emit Finished();
    QDialog::reject();
}
