#include "WindowTitleBar.h"

WindowTitleBar *WindowTitleBar::shared()
{
    static WindowTitleBar *instance = new WindowTitleBar();
    return instance;
}

QPointF WindowTitleBar::buttonOrigin(int index, double width, double height)
{
    static constexpr double centres[] = {26.0, 46.0, 66.0};
    if (index < 0 || index > 2)
        return {};
    return {centres[index] - width / 2.0, (barHeight - height) / 2.0};
}
