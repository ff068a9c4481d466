/*
 * Fits a window to the screen in a fixed order: grow to the minimum, shrink to the room there is,
 * centre, then push inside.
 */
#include "WindowPlacement.h"

#include <algorithm>

namespace WindowPlacement {

Placement over(const QRect &opener, QSize wanted, QSize minimum, const QRect &available)
{
    wanted = wanted.expandedTo(minimum);
    if (!available.isValid() || available.isEmpty()) {
        const QRect centre = opener.isValid() ? opener : QRect(QPoint(0, 0), wanted);
        QRect frame(QPoint(0, 0), wanted);
        frame.moveCenter(centre.center());
        return {frame, minimum};
    }
    const QRect inside = available.marginsRemoved(QMargins(kMargin, kMargin, kMargin, kMargin));
    // An area 64 or less wide or high has nothing left inside the margins, so the whole area is
    // used.
    const QSize room = inside.isValid() ? inside.size() : available.size();
    const QRect area = inside.isValid() ? inside : available;
    QRect frame(QPoint(0, 0), wanted.boundedTo(room));
    frame.moveCenter((opener.isValid() && !opener.isEmpty() ? opener : available).center());
    // The frame was bounded to the area first, so the clamp's limits cannot cross.
    frame.moveLeft(std::clamp(frame.left(), area.left(), area.right() + 1 - frame.width()));
    frame.moveTop(std::clamp(frame.top(), area.top(), area.bottom() + 1 - frame.height()));
    return {frame, minimum.boundedTo(frame.size())};
}

} // namespace WindowPlacement
