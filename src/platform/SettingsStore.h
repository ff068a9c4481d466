#pragma once

#include <QString>
#include <QVariant>

// The typed key-value settings a platform implementation keeps its own choices in (the folder it
// reads, the access the user gave). The application hands in its preference store.
class SettingsStore
{
public:
    virtual ~SettingsStore() = default;

    virtual void setValue(const QString &key, const QVariant &value) = 0;
    virtual void remove(const QString &key) = 0;
    virtual QString stringValue(const QString &key, const QString &fallback = {}) const = 0;
    virtual qint64 intValue(const QString &key, qint64 fallback = 0) const = 0;
};
