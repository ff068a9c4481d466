#pragma once

// Whether the desktop blends a window's transparent parts with what lies beneath it. Under X11
// that takes a compositing manager, the owner of the _NET_WM_CM_S<screen> selection; without
// one, a window's transparent pixels are drawn black. Other window systems (Wayland) always
// blend, and where nothing reaches a screen (offscreen) there is nothing to spoil: true.
// Asked of the server at each call, so a compositor that starts or stops is followed.
namespace DesktopCompositing {
bool blendsTransparentWindows();
} // namespace DesktopCompositing
