#pragma once

#include "platform/SettingsStore.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>

// The typed preference store: one JSON file written whole and atomically. Unlike an INI file
// it tells a stored Boolean from stored text, and keeps dates and raw bytes as such.
class Preferences : public QObject, public SettingsStore
{
    Q_OBJECT
public:
    // `path` is the JSON file; an empty path keeps values in memory only.
    explicit Preferences(QString path, QObject *parent = nullptr);
    ~Preferences() override;

    // The store the application made (in the user's config folder), for the views' registration;
    // tests install their own.
    static Preferences *standard();
    static void setStandard(Preferences *prefs);
    static QString defaultPath();

    QString path() const { return m_path; }

    bool contains(const QString &key) const { return m_values.contains(key); }
    QVariant value(const QString &key, const QVariant &fallback = {}) const;
    void setValue(const QString &key, const QVariant &value) override;
    void remove(const QString &key) override;
    QStringList keys() const { return m_values.keys(); }

    bool boolValue(const QString &key, bool fallback = false) const;
    QString stringValue(const QString &key, const QString &fallback = {}) const override;
    double doubleValue(const QString &key, double fallback = 0) const;
    qint64 intValue(const QString &key, qint64 fallback = 0) const override;
    QByteArray dataValue(const QString &key) const;
    QDateTime dateValue(const QString &key) const;
    QStringList stringListValue(const QString &key) const;

    // Re-reads the file (another process or test wrote it); changes not yet written are dropped.
    void reload();

    // Changes are written once per burst: the file is rewritten (whole, atomically) when the
    // event loop next runs, at quit and on destruction. This writes what is pending now.
    void flush();
    // Writes the file again from what memory holds (its last save failed); false for another file.
    bool saveAgain(const QString &path);

    // Typed value <-> JSON, shared with the export document.
    static QJsonValue encode(const QVariant &v);
    static QVariant decode(const QJsonValue &v);

signals:
    void valueChanged(const QString &key);
    // The file at `path` was written (`failure` empty) or not, with the reason; what failed stays in
    // memory and is written again at the next save or by `saveAgain`.
    void saveFinished(const QString &path, const QString &failure);

private:
    static bool isDecodable(const QJsonValue &v);
    void save();
    void write();

    QString m_path;
    QVariantMap m_values;
    bool m_savePending = false;
};
