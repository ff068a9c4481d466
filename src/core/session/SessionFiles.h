#pragma once

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QVariantList>
#include <functional>
#include <optional>

// The active account's files of the focus state ("<kind><scope>.json" in the data folder):
// written whole, and set aside when they no longer decode.
class SessionFiles
{
public:
    std::optional<QString> userID() const { return m_userID; }
    void setUserID(const std::optional<QString> &userID) { m_userID = userID; }

    // Empty when there is no active account or no data folder.
    QString url(const QString &kind) const;
    bool save(const QJsonValue &value, const QString &kind) const;
    // Told of every save: the file, and the reason when it failed (empty when it saved).
    void setSaveReport(std::function<void(const QString &path, const QString &failure)> report) { m_report = std::move(report); }
    // The decoded JSON of a file; none when missing or unreadable (set aside).
    std::optional<QJsonDocument> read(const QString &kind) const;
    void setAside(const QString &kind) const;
    // Removes the file; told as a save that left the file as wanted.
    void remove(const QString &kind) const;

    // A list file; one element that does not decode sets the whole file aside.
    template <class T> QList<T> readList(const QString &kind) const
    {
        const auto doc = read(kind);
        if (!doc)
            return {};
        QList<T> out;
        bool whole = doc->isArray();
        for (const QJsonValue &v : doc->array()) {
            const auto element = T::fromJson(v);
            if (!element) {
                whole = false;
                break;
            }
            out.append(*element);
        }
        if (whole)
            return out;
        setAside(kind);
        return {};
    }

    template <class T> static QJsonArray listJson(const QList<T> &list)
    {
        QJsonArray a;
        for (const T &element : list)
            a.append(element.toJson());
        return a;
    }

    template <class T> static QVariantList listForViews(const QList<T> &list)
    {
        QVariantList out;
        for (const T &element : list)
            out.append(element.toVariantMap());
        return out;
    }

private:
    std::optional<QString> m_userID;
    std::function<void(const QString &path, const QString &failure)> m_report;
};
