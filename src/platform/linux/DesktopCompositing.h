#pragma once

#include <QRegion>

class QWindow;

// Whether the desktop blends a window's transparent parts with what lies beneath it. Under X11
// that takes a compositing manager, the owner of the _NET_WM_CM_S<screen> selection; without
// one, a window's transparent pixels are drawn black. Other window systems (Wayland) always
// blend, and where nothing reaches a screen (offscreen) there is nothing to spoil: true.
// Asked of the server at each call, so a compositor that starts or stops is followed.
namespace DesktopCompositing {
bool blendsTransparentWindows();

// Whether the compositor blurs what lies behind a window that asks for it: under X11 a
// compositor that offers it announces the window property _KDE_NET_WM_BLUR_BEHIND_REGION on the
// root window (KDE Plasma's KWin does). False elsewhere, and where nothing announces it.
bool offersBlurBehind();
// Asks the compositor to blur what lies behind the whole of `window` (or asks no more), only
// where it announced that it does; false when nothing was asked.
bool setBlurBehind(QWindow *window, bool on);

// Lets `window` take the pointer only inside `region` (window coordinates): clicks elsewhere reach
// what lies beneath, as they do through a see-through part of a window on a desktop that blends
// it. Under X11 the window's input shape; false where it could not be set.
bool setInputRegion(QWindow *window, const QRegion &region);
// The region `window` takes the pointer in, as the X server holds it (its input shape); empty
// where it cannot be read.
QRegion inputRegion(QWindow *window);
} // namespace DesktopCompositing
