#include "Font.h"

#include <QLocale>
#include <QMutexLocker>
#include <cmath>

bool FontWeight::isHeavy(Value w)
{
    return w == Semibold || w == Bold || w == Heavy || w == Black;
}

double DotoFont::roundedSize(double size)
{
    // std::round takes halves away from zero.
    return std::max(15.0, std::round(size / 5.0) * 5.0);
}

namespace {
// Shortest text that reads back to the same double, with at least one digit after the point.
QString shortest(double v)
{
    QString s = QString::number(v, 'g', QLocale::FloatingPointShortest);
    if (!s.contains(QLatin1Char('.')) && !s.contains(QLatin1Char('e')) && !s.contains(QLatin1String("inf")) &&
        !s.contains(QLatin1String("nan")))
        s += QStringLiteral(".0");
    return s;
}
} // namespace

QString DotoFont::cacheKey(double roundedSize, double axisWeight)
{
    return shortest(roundedSize) + QLatin1Char('-') + shortest(axisWeight);
}

std::optional<FontChoice> DotoFont::font(double size, double axisWeight)
{
    const double rounded = roundedSize(size);
    const QString key = cacheKey(rounded, axisWeight);
    QMutexLocker locker(&m_lock);
    auto it = m_cache.constFind(key);
    if (it != m_cache.constEnd())
        return *it;
    if (!m_factory || !m_factory(rounded, axisWeight))
        return std::nullopt; // not cached: a later call tries again
    FontChoice c;
    c.kind = FontChoice::Kind::Doto;
    c.face = QStringLiteral("Doto");
    c.size = rounded;
    c.axisWeight = axisWeight;
    m_cache.insert(key, c);
    return c;
}

int DotoFont::cacheSize() const
{
    QMutexLocker locker(&m_lock);
    return int(m_cache.size());
}

QString Font::montserratFace(FontWeight::Value weight)
{
    switch (weight) {
    case FontWeight::Bold:
    case FontWeight::Heavy:
    case FontWeight::Black:
        return QStringLiteral("Montserrat-Bold");
    case FontWeight::Semibold:
        return QStringLiteral("Montserrat-SemiBold");
    case FontWeight::Medium:
        return QStringLiteral("Montserrat-Medium");
    default:
        return QStringLiteral("Montserrat-Regular");
    }
}

FontChoice Font::appFont(double size, FontWeight::Value weight) const
{
    const bool heavy = FontWeight::isHeavy(weight);
    if (m_doto && (size >= 15 || (heavy && size >= 13))) {
        if (auto doto = m_doto->font(size, heavy ? 900 : 800))
            return *doto;
    }
    const QString face = montserratFace(weight);
    FontChoice c;
    c.size = size;
    if (m_hasFace && m_hasFace(face)) {
        c.kind = FontChoice::Kind::Face;
        c.face = face;
    } else {
        c.kind = FontChoice::Kind::System;
        c.weight = weight;
    }
    return c;
}

FontChoice Font::scriptAccent(double size) const
{
    FontChoice c;
    c.size = size;
    // The desktop's own roundhand when it has one, else the bundled one.
    const QString faces[] = {QStringLiteral("Snell Roundhand"), QStringLiteral("PinyonScript-Regular")};
    const QString *found = nullptr;
    for (const QString &face : faces) {
        if (m_hasFace && m_hasFace(face)) {
            found = &face;
            break;
        }
    }
    if (found) {
        c.kind = FontChoice::Kind::Face;
        c.face = *found;
    } else {
        c.kind = FontChoice::Kind::System;
        c.weight = FontWeight::Regular;
        c.serif = true;
        c.italic = true;
    }
    return c;
}
