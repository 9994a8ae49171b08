#pragma once

#include <QElapsedTimer>

#include <functional>

// Wall-clock seconds one piece of work takes, for timing ours and the
// reference in the same benchmark iteration.
inline double Seconds(const std::function<void()>& work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return static_cast<double>(timer.nsecsElapsed()) / 1e9;
}
