#include "support/widgets/ProgressDialog.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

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
    m_pProgress->setRange(nLow, nHigh);
}

void CProgressDialog::SetStep(int nStep)
{
    m_nStep = nStep;
}

void CProgressDialog::SetPos(int nPos)
{
    m_pProgress->setValue(nPos);
    if (isVisible())
        m_pProgress->repaint();
}

void CProgressDialog::StepIt()
{
    // The bar wraps to its start when a step passes its end, as progress bars do.
    int nPos = m_pProgress->value() + m_nStep;
    if (nPos > m_pProgress->maximum())
        nPos = m_pProgress->minimum() + (nPos - m_pProgress->maximum());
    SetPos(nPos);
}
