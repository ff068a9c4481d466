#include "WebControls.h"

#include "WebColor.h"
#include "WebJson.h"

#include <cmath>

QVariantMap JellyRadio::props(const QStringList &items, const QString &value, const QString &label, const QString &activeColor)
{
    return {{QStringLiteral("items"), WebJson::array(items)},
            {QStringLiteral("value"), value},
            {QStringLiteral("label"), label},
            {QStringLiteral("activeColor"), activeColor}};
}

QString JellyRadio::activeColor(const QString &tab)
{
    return WebColor::hexRGB(WebColor::lightened(WebColor::accentColor(tab), 0.55));
}

std::optional<QSizeF> JellyRadio::parseSize(const QString &report)
{
    QList<double> numbers;
    for (const QString &piece : report.split(QLatin1Char('x'), Qt::SkipEmptyParts)) {
        bool ok = false;
        const double v = piece.toDouble(&ok);
        if (ok && std::isfinite(v))
            numbers.append(v);
    }
    if (numbers.size() != 2 || numbers[0] <= 0 || numbers[1] <= 0)
        return std::nullopt;
    return QSizeF(std::ceil(numbers[0] / 2) * 2, std::ceil(numbers[1] / 2) * 2);
}

JellyRadio::Message JellyRadio::parse(const QString &message)
{
    Message m;
    if (message.startsWith(QLatin1String("change:"))) {
        m.kind = Message::Change;
        m.value = message.mid(7);
    } else if (message.startsWith(QLatin1String("size:"))) {
        if (const auto size = parseSize(message.mid(5))) {
            m.kind = Message::Size;
            m.size = *size;
        }
    }
    return m;
}

QString CodeSlots::rawValue(Status s)
{
    switch (s) {
    case Status::Success:
        return QStringLiteral("success");
    case Status::Error:
        return QStringLiteral("error");
    case Status::Idle:
        break;
    }
    return QStringLiteral("idle");
}

std::optional<CodeSlots::Status> CodeSlots::statusFromRaw(const QString &raw)
{
    for (Status s : {Status::Idle, Status::Success, Status::Error})
        if (raw == rawValue(s))
            return s;
    return std::nullopt;
}

QVariantMap CodeSlots::props(Status status, const QString &accentColor, int resetKey)
{
    return {{QStringLiteral("status"), rawValue(status)},
            {QStringLiteral("accentColor"), accentColor},
            {QStringLiteral("resetKey"), QString::number(resetKey)}};
}

CodeSlots::Message CodeSlots::parse(const QString &message)
{
    Message m;
    if (message.startsWith(QLatin1String("complete:"))) {
        m.kind = Message::Complete;
        m.code = message.mid(9);
    } else if (message == QLatin1String("change")) {
        m.kind = Message::Change;
    }
    return m;
}
