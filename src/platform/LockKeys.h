#pragma once

#include <optional>

// The toggle state of the three lock keys, as the keyboard's lights show it.
struct LockKeyState {
    bool bCapsLock = false;
    bool bNumLock = false;
    bool bScrollLock = false;
    friend bool operator==(const LockKeyState&, const LockKeyState&) = default;
};

// Reads the lock keys from the window system; none where it cannot tell
// (no X11 display, such as the offscreen platform).
std::optional<LockKeyState> QueryLockKeys();
