#include "app/LockKeyIndicators.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>

namespace {

constexpr int kPollMs = 500;
const char* const kPaneTexts[] = { "CAP", "NUM", "SCRL" };

} // namespace

CLockKeyIndicators::CLockKeyIndicators(QWidget* pParent, Query query)
    : QWidget(pParent)
    , m_query(std::move(query))
    , m_pTimer(new QTimer(this))
{
    auto* pLayout = new QHBoxLayout(this);
    pLayout->setContentsMargins(0, 0, 0, 0);
    pLayout->setSpacing(2);
    for (int i = 0; i < 3; ++i) {
        auto* pPane = new QLabel(this);
        pPane->setFrameShape(QFrame::StyledPanel);
        pPane->setFrameShadow(QFrame::Sunken);
        pPane->setAlignment(Qt::AlignCenter);
        // Wide enough for its text when blank, so the panes never jump.
        pPane->setMinimumWidth(pPane->fontMetrics().horizontalAdvance(QLatin1String(kPaneTexts[i])) + 8);
        pLayout->addWidget(pPane);
        m_panes[i] = pPane;
    }
    connect(m_pTimer, &QTimer::timeout, this, &CLockKeyIndicators::Refresh);
    m_pTimer->start(kPollMs);
    qApp->installEventFilter(this);
    Refresh();
}

CLockKeyIndicators::~CLockKeyIndicators()
{
    qApp->removeEventFilter(this);
}

QLabel* CLockKeyIndicators::GetPane(int nIndex) const
{
    return nIndex >= 0 && nIndex < 3 ? m_panes[nIndex] : nullptr;
}

void CLockKeyIndicators::Refresh()
{
    const LockKeyState state = m_query ? m_query().value_or(LockKeyState {}) : LockKeyState {};
    const bool on[] = { state.bCapsLock, state.bNumLock, state.bScrollLock };
    for (int i = 0; i < 3; ++i)
        m_panes[i]->setText(on[i] ? QLatin1String(kPaneTexts[i]) : QString());
}

bool CLockKeyIndicators::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    // The window system has toggled the light by the time the release arrives.
    // A key event is seen once per widget it propagates through: one refresh is enough.
    if ((pEvent->type() == QEvent::KeyRelease || pEvent->type() == QEvent::KeyPress) && !m_bRefreshQueued) {
        m_bRefreshQueued = true;
        QTimer::singleShot(0, this, [this] {
            m_bRefreshQueued = false;
            Refresh();
        });
    }
    return QWidget::eventFilter(pWatched, pEvent);
}
