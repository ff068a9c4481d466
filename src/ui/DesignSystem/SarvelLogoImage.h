#pragma once

#include <QIcon>
#include <QImage>

namespace SarvelLogo {

// The square padlock drawn black into a `pixels`-wide square image (transparent elsewhere), the
// shackle lifted when `open`. Scaled by the width alone.
QImage menuBarImage(bool open, int pixels = 18);
// The same drawing in a colour: white for dark panels, black for light ones.
QImage menuBarImage(bool open, bool darkPanel, int pixels);
// A tray icon with sizes 16 to 64, for a dark (true) or light tray.
QIcon menuBarIcon(bool open, bool darkPanel);
// Draws the square padlock into `painter` scaled so the logo square is `width` wide.
void paintMenuBarLogo(class QPainter &painter, double width, bool open, const QColor &color);

} // namespace SarvelLogo
