#pragma once

#include "platform/Workspace.h"

#include <QByteArray>
#include <QVariant>
#include <QWindow>

// Marks one of Sarvel's panels that float over the application in front (the check-in prompt,
// the video check): the desktop layer then keeps the time and the site with the application
// beneath. The window role is written when the window first goes on screen (an X11 window's
// WM_WINDOW_ROLE), so this comes before it is shown.
inline void markAsPanel(QWindow *window)
{
    window->setProperty("_q_xcb_wm_window_role", QByteArray(Workspace::panelWindowRole));
}
