#pragma once

#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <optional>

// The single-choice picker drawn by the "jelly" page: its properties and its messages.
namespace JellyRadio {
constexpr double initialWidth = 900;
constexpr double initialHeight = 48;

QVariantMap props(const QStringList &items, const QString &value, const QString &label, const QString &activeColor);
// The tint: the tab's accent lightened by 0.55, as "#rrggbb".
QString activeColor(const QString &tab);

struct Message
{
    enum Kind { Ignored, Change, Size };
    Kind kind = Ignored;
    QString value; // Change
    QSizeF size; // Size, each side rounded up to an even whole number
};
Message parse(const QString &message);
// "size:WxH" with exactly two positive numbers; anything else gives nothing.
std::optional<QSizeF> parseSize(const QString &report);
} // namespace JellyRadio

// The six-slot code entry drawn by the "codeslots" page.
namespace CodeSlots {
enum class Status { Idle, Success, Error };
QString rawValue(Status s);
std::optional<Status> statusFromRaw(const QString &raw);

QVariantMap props(Status status, const QString &accentColor, int resetKey = 0);

struct Message
{
    enum Kind { Ignored, Complete, Change };
    Kind kind = Ignored;
    QString code; // Complete
};
Message parse(const QString &message);
} // namespace CodeSlots
