#pragma once

#include <QHash>
#include <QMutex>
#include <QString>
#include <functional>
#include <optional>

// The interface font rule: larger or heavier text in the dot-matrix "Doto", smaller text in the
// "Montserrat" faces, the system font when neither can be had.
namespace FontWeight {
enum Value { UltraLight, Thin, Light, Regular, Medium, Semibold, Bold, Heavy, Black };
bool isHeavy(Value w);
} // namespace FontWeight

// What a view should set its text in. The view layer turns it into a platform font.
struct FontChoice
{
    enum class Kind { Doto, Face, System };
    Kind kind = Kind::System;
    QString face; // "Doto" or a face name such as "Montserrat-Bold"; empty for System
    double size = 0; // points
    double axisWeight = 0; // Doto only: 800 or 900
    FontWeight::Value weight = FontWeight::Regular; // System only
    bool italic = false;
    bool serif = false;

    bool operator==(const FontChoice &) const = default;
};

// The variable display face, built once per rounded size and axis weight.
class DotoFont
{
public:
    // Answers whether a "Doto" instance at this size and axis weight can be had.
    using Factory = std::function<bool(double size, double axisWeight)>;

    explicit DotoFont(Factory factory) : m_factory(std::move(factory)) {}

    static double roundedSize(double size);
    static QString cacheKey(double roundedSize, double axisWeight);

    std::optional<FontChoice> font(double size, double axisWeight);
    int cacheSize() const;

private:
    Factory m_factory;
    mutable QMutex m_lock;
    QHash<QString, FontChoice> m_cache;
};

class Font
{
public:
    // `hasFace` answers whether a face of that name is registered.
    using FaceLookup = std::function<bool(const QString &face)>;

    Font(DotoFont *doto, FaceLookup hasFace) : m_doto(doto), m_hasFace(std::move(hasFace)) {}

    FontChoice appFont(double size, FontWeight::Value weight) const;
    // Decorative titles: "Snell Roundhand" where present, else the bundled Pinyon Script, else the
    // serif system font in italics.
    FontChoice scriptAccent(double size) const;

    static QString montserratFace(FontWeight::Value weight);

private:
    DotoFont *m_doto;
    FaceLookup m_hasFace;
};
