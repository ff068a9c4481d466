#include "AdminTheme.h"

#include <QMetaEnum>

QColor AdminTheme::colorOf(AdminTone::Tone tone)
{
    using Tone = AdminTone::Tone;
    switch (tone) {
    case Tone::White:
        return white(1);
    case Tone::Soft:
        return white(0.85f);
    case Tone::Muted:
        return muted();
    case Tone::Dim:
        return white(0.55f);
    case Tone::Teal:
        return teal();
    case Tone::Green:
        return green();
    case Tone::Amber:
        return amber();
    case Tone::AmberDim: {
        QColor c = amber();
        c.setAlphaF(0.7f);
        return c;
    }
    case Tone::Red:
        return red();
    case Tone::Text:
        break;
    }
    return text();
}

QColor AdminTheme::toneColor(int tone) const
{
    if (!QMetaEnum::fromType<AdminTone::Tone>().valueToKey(tone))
        return text();
    return colorOf(AdminTone::Tone(tone));
}
