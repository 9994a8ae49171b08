/*
 * Shows the progress of a catalogue download that runs on a CDownloadWorker thread, which the
 * dialog owns and starts in its constructor. Each of the worker's four report signals updates one
 * member, then UpdateProgress redraws the progress line and the bar. When the thread finishes,
 * OnWorkerEnded turns the outcome into a plain-text summary kept for SummaryText and an HTML
 * version shown in the window, unless reject has already cancelled. Both reject and the destructor
 * cancel the thread and wait for it, so it never outlives the dialog.
 */
#include "server/widgets/DownloadDialog.h"

#include "server/widgets/DownloadWorker.h"
#include "server/widgets/ElidedLabel.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The window opens wide enough for a usual server path, and never wider
// than the screen.
constexpr int kPreferredChars = 72;
// This is the minimum width, unless the computed width is smaller still.
constexpr int kMinimumWidth = 320;

// Long paths in a wrapped text may break after each "/": a zero-width space
// there is a line break opportunity that shows nothing.
QString AsHtml(const QString& strText)
{
    QString strShown = strText;
    strShown.replace(QLatin1Char('/'), QStringLiteral("/\u200B"));
    return strShown.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>"));
}

} // namespace

CDownloadDialog::CDownloadDialog(std::vector<DownloadJob> jobs, QWidget* pParent)
    // Started without a parent, the window still belongs to the active
    // window: it stays above it and opens over it.
    : QDialog(pParent != nullptr ? pParent : QApplication::activeWindow())
    , m_pStatus(new CElidedLabel(this))
    , m_pProgress(new CElidedLabel(this))
    , m_pBar(new QProgressBar(this))
    , m_pSummary(new QLabel(this))
    , m_pButton(new QPushButton(tr("Cancel"), this))
    , m_pWorker(new CDownloadWorker(std::move(jobs), this))
{
    setWindowTitle(tr("Download from server"));
    setModal(true);
    m_pStatus->setObjectName(QStringLiteral("status"));
    m_pProgress->setObjectName(QStringLiteral("progress"));
    m_pSummary->setObjectName(QStringLiteral("summary"));
    m_pSummary->setWordWrap(true);
    m_pSummary->setTextFormat(Qt::RichText);
    m_pSummary->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_pSummary->hide();
    m_pBar->setTextVisible(false);
    auto* pLayout = new QVBoxLayout(this);
    pLayout->addWidget(m_pStatus);
    pLayout->addWidget(m_pProgress);
    pLayout->addWidget(m_pBar);
    pLayout->addWidget(m_pSummary);
    pLayout->addStretch();
    auto* pButtons = new QHBoxLayout;
    pButtons->addStretch();
    pButtons->addWidget(m_pButton);
    pLayout->addLayout(pButtons);
    connect(m_pButton, &QPushButton::clicked, this, &CDownloadDialog::reject);

    // Without a parent the primary screen is used; with no screen at all an 800-pixel width is
    // assumed.
    const QScreen* pScreen = pParent != nullptr ? pParent->screen() : QGuiApplication::primaryScreen();
    const int nScreenWidth = pScreen != nullptr ? pScreen->availableGeometry().width() : 800;
    // For example an average character of 7 pixels gives 504, below 90% of a 1920-pixel screen
    // (1728), so the window opens 504 pixels wide.
    const int nWidth = std::min(fontMetrics().averageCharWidth() * kPreferredChars, nScreenWidth * 9 / 10);
    setMinimumWidth(std::min(kMinimumWidth, nWidth));
    resize(nWidth, sizeHint().height());

    // The worker emits from its own thread, so these lambdas run queued on the dialog's thread,
    // where touching the widgets is allowed.
    connect(m_pWorker, &CDownloadWorker::Status, this, [this](const QString& str) {
        m_pStatus->SetText(str);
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
    // The thread is started only after every connection exists, so no early report is lost.
    m_pWorker->start();
}

CDownloadDialog::~CDownloadDialog()
{
    // A QThread must not be destroyed while it runs, so the worker, a child of the dialog, is
    // cancelled and waited for before it is deleted.
    m_pWorker->Cancel();
    m_pWorker->wait();
}

QString CDownloadDialog::StatusText() const
{
    return m_pStatus->Text();
}

QString CDownloadDialog::ProgressText() const
{
    return m_pProgress->Text();
}

QString CDownloadDialog::SummaryText() const
{
    return m_strSummary;
}

bool CDownloadDialog::IsRunning() const
{
    return m_pWorker->isRunning();
}

void CDownloadDialog::UpdateProgress()
{
    m_pProgress->SetText(QStringLiteral("File(%1 of %2): %3").arg(m_nDone).arg(m_nTotal).arg(m_strCurrentFile));
    // A range of 0 to 0 would turn the bar into a busy indicator, so with no total yet it runs 0
    // to 1 at value 0; the value is capped at the total.
    m_pBar->setRange(0, std::max(m_nTotal, 1));
    m_pBar->setValue(std::min(m_nDone, m_nTotal));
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
    QString strWhy;
    switch (outcome.result) {
    case DownloadResult::finished:
    // A cancelled result that did not come from the user's Cancel has no reason, so it reads as
    // complete.
    case DownloadResult::cancelled:
        break;
    case DownloadResult::noConnection:
        strWhy = tr("Can't establish connection!") + QLatin1Char('\n') + outcome.strError;
        break;
    case DownloadResult::loginRefused:
    case DownloadResult::failed:
        strWhy = outcome.strError;
        break;
    }
    const QString strCounts = tr("Files fetched: %1, skipped: %2, failed: %3.")
                                  .arg(outcome.nFetched)
                                  .arg(outcome.nSkipped)
                                  .arg(outcome.nFailed);
    // When complete, the message and the counts stand on two lines; when stopped, they share one
    // line below the reason.
    const QString strRest = strWhy.isEmpty() ? tr("The download is complete.") + QLatin1Char('\n') + strCounts
                                             : tr("The download stopped.") + QLatin1Char(' ') + strCounts;
    m_strSummary = strWhy.isEmpty() ? strRest : strWhy + QLatin1Char('\n') + strRest;
    // The reason's first line stands out; the details follow plainly.
    QString strShown = AsHtml(strRest);
    if (!strWhy.isEmpty()) {
        const QString strDetails = strWhy.section(QLatin1Char('\n'), 1);
        // For example strWhy "Can't establish connection!\nTimeout" shows the first line in bold,
        // then "Timeout" plainly, then strRest.
        strShown = QStringLiteral("<b>") + AsHtml(strWhy.section(QLatin1Char('\n'), 0, 0)) + QStringLiteral("</b><br>")
                   + (strDetails.isEmpty() ? QString() : AsHtml(strDetails) + QStringLiteral("<br>")) + strShown;
    }
    m_pSummary->setText(strShown);
    m_pSummary->show();
    m_pBar->setRange(0, 1);
    // The bar is full on success and empty when the download stopped.
    m_pBar->setValue(strWhy.isEmpty() ? 1 : 0);
    m_pButton->setText(tr("Close"));
    m_pButton->setDefault(true);
    m_pButton->setFocus();
    // The summary may wrap: the window grows to show all of it.
    if (layout() != nullptr)
        resize(width(), std::max(height(), layout()->totalHeightForWidth(width())));
    emit Finished();
}
