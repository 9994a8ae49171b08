#include "support/widgets/ProgressDialog.h"

#include <QDateTime>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {

// The bar repaints at most this often, about a screen's frame rate.
constexpr int kPaintIntervalMs = 15;

} // namespace

CProgressDialog::CProgressDialog(QWidget* pParent)
    : QDialog(pParent, Qt::Dialog | Qt::CustomizeWindowHint)
    , m_pProgress(new QProgressBar(this))
    , m_pLine1(new QLabel(this))
    , m_pLine2(new QLabel(this))
    , m_pCancel(new QPushButton(tr("&Cancel"), this))
{
    setModal(false);
    m_pProgress->setTextVisible(false);
    m_pProgress->setRange(0, 100);
    m_pProgress->setValue(0);
    m_pCancel->setEnabled(false);

    auto* pButtons = new QHBoxLayout;
    pButtons->addStretch();
    pButtons->addWidget(m_pCancel);
    pButtons->addStretch();

    auto* pLayout = new QVBoxLayout(this);
    pLayout->setSpacing(2);
    pLayout->addWidget(m_pLine1);
    pLayout->addWidget(m_pLine2);
    pLayout->addWidget(m_pProgress);
    pLayout->addSpacing(4);
    pLayout->addLayout(pButtons);
    setMinimumWidth(300);
}

void CProgressDialog::ShowCentred()
{
    adjustSize();
    ShowLines();
    show();
    // Centred by the frame, which is known once the window is shown.
    const QRect area = parentWidget() != nullptr ? parentWidget()->window()->frameGeometry()
                                                 : QGuiApplication::primaryScreen()->availableGeometry();
    move(area.center() - QRect(QPoint(), frameGeometry().size()).center());
    repaint();
}

void CProgressDialog::SetLines(const QString& strLine1, const QString& strLine2)
{
    m_strLine1 = strLine1;
    m_strLine2 = strLine2;
    ShowLines();
}

void CProgressDialog::ShowLines()
{
    m_pLine1->setText(m_strLine1);
    m_pLine2->setText(m_strLine2);
    if (isVisible())
        repaint();
}

void CProgressDialog::SetText(const QString& strLine1)
{
    m_strLine1 = strLine1;
    ShowLines();
}

void CProgressDialog::SetRange(int nLow, int nHigh)
{
    m_nLow = nLow;
    m_nHigh = nHigh;
    // QProgressBar turns an empty range into a busy animation; nothing to do is an empty bar.
    if (HasRange())
        m_pProgress->setRange(nLow, nHigh);
    else
        m_pProgress->setRange(0, 1);
    ShowPos();
}

void CProgressDialog::SetStep(int nStep)
{
    m_nStep = nStep;
}

void CProgressDialog::SetPos(int nPos)
{
    m_nPos = nPos;
    ShowPos();
}

void CProgressDialog::ShowPos()
{
    m_pProgress->setValue(HasRange() ? m_nPos : 0);
    if (!isVisible())
        return;
    const qint64 nNowMs = QDateTime::currentMSecsSinceEpoch();
    if (m_nLastPaintMs < 0 || nNowMs - m_nLastPaintMs >= kPaintIntervalMs || m_nPos >= m_nHigh) {
        m_nLastPaintMs = nNowMs;
        m_pProgress->repaint();
    }
}

void CProgressDialog::StepIt()
{
    if (!HasRange())
        return;
    // The bar wraps to its start when a step passes its end, as progress bars do.
    int nPos = m_nPos + m_nStep;
    if (nPos > m_nHigh)
        nPos = m_nLow + (nPos - m_nHigh);
    SetPos(nPos);
}
