#pragma once

#include <QList>
#include <QString>
#include <optional>

// The catalogue of animated web component pages; the raw value is the page's file name.
class ReactBitsPage
{
public:
    enum Value { electricLogo, ditherVeil, profileCard, jellyRadio, orb, codeSlots, fluidGlassTime, strands, glassIcons, papers };

    static QList<Value> all();
    static QString rawValue(Value page);
    // Exactly the ten raw values, case-sensitive.
    static std::optional<Value> fromRaw(const QString &raw);
    static QString fileName(Value page) { return rawValue(page) + QStringLiteral(".html"); }
};
