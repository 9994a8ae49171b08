/*
 * Reads the Caps, Num and Scroll Lock indicator lights through the X11 keyboard extension when
 * built with X11 support, and gives no answer otherwise.
 */
#include "platform/LockKeys.h"

#include <QGuiApplication>

#if defined(TINTOVERA_HAVE_X11)
#include <X11/XKBlib.h>
#endif

std::optional<LockKeyState> QueryLockKeys()
{
#if defined(TINTOVERA_HAVE_X11)
    // Without an application object, or on a platform other than X11, there is no native
    // interface, hence no display and no answer.
    auto* pX11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display* pDisplay = pX11 != nullptr ? pX11->display() : nullptr;
    if (pDisplay == nullptr)
        return std::nullopt;
    // The indicators are looked up by name: their positions differ between keymaps.
    const auto isOn = [pDisplay](const char* pszName) {
        // Passing True asks only for an existing atom, so a name the server does not know gives
        // None, which reads as off.
        const Atom atom = XInternAtom(pDisplay, pszName, True);
        Bool bOn = False;
        return atom != None && XkbGetNamedIndicator(pDisplay, atom, nullptr, &bOn, nullptr, nullptr) && bOn;
    };
    return LockKeyState { isOn("Caps Lock"), isOn("Num Lock"), isOn("Scroll Lock") };
#else
    return std::nullopt;
#endif
}
