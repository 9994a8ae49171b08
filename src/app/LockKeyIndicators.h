#pragma once

#include "platform/LockKeys.h"

#include <QWidget>

#include <functional>

class QLabel;
class QTimer;

// The status bar's lock-key panes, in order Caps Lock, Num Lock, Scroll
// Lock: each shows its text ("CAP", "NUM", "SCRL") while its key is on and
// is blank, keeping its width, while it is off or the state is unknown.
// The keys are read after every key event and twice a second, since a lock
// key may be toggled while another program has the keyboard.
class CLockKeyIndicators : public QWidget {
    Q_OBJECT

public:
    using Query = std::function<std::optional<LockKeyState>()>;

    explicit CLockKeyIndicators(QWidget* pParent = nullptr, Query query = QueryLockKeys);
    ~CLockKeyIndicators() override;

    QLabel* GetPane(int nIndex) const;
    void Refresh();

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    Query m_query;
    QLabel* m_panes[3] {};
    QTimer* m_pTimer = nullptr;
    bool m_bRefreshQueued = false;
};
