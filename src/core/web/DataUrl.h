#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <functional>
#include <optional>

// Pictures travel to web pages as data URLs; each maker keeps what it made for the whole process.
namespace DataUrl {
QString png(const QByteArray &pngBytes);
QString svg(const QByteArray &svgBytes);

// A logo or symbol name joined to a resource folder: plain names only.
bool isSafeResourceName(const QString &name);
} // namespace DataUrl

// Key (exactly as passed) to finished URL. Only successes are kept, so a failed key is tried again.
class DataUrlCache
{
public:
    using Maker = std::function<std::optional<QString>(const QString &key)>;

    std::optional<QString> value(const QString &key, const Maker &make)
    {
        const auto it = m_entries.constFind(key);
        if (it != m_entries.cend())
            return *it;
        std::optional<QString> made = make(key);
        if (made)
            m_entries.insert(key, *made);
        return made;
    }
    int size() const { return int(m_entries.size()); }

private:
    QHash<QString, QString> m_entries;
};
