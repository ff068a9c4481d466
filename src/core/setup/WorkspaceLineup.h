#pragma once

#include "shield/InstalledAppsScanner.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <optional>

class Preferences;

// The student's work apps, in tile order, stored per account.
class WorkspaceLineup : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QVariantList apps READ appsForViews NOTIFY appsChanged)
    Q_PROPERTY(bool isEditorPresented READ isEditorPresented NOTIFY isEditorPresentedChanged)
    Q_PROPERTY(int limit READ limit CONSTANT)

public:
    struct Entry
    {
        QString name;
        QString tileName;
        std::optional<QString> bundleID;
        std::optional<QString> brand;
        std::optional<QString> symbol;
        std::optional<QString> appPath;

        // Texts compare by canonical equivalence (composed and decomposed accents are equal).
        bool operator==(const Entry &other) const;
        QVariantMap toVariantMap() const;
    };

    static constexpr int maxApps = 7;
    static inline const QString keyBase = QStringLiteral("workspace.lineup");

    // `prefs` defaults to the standard store, read at each use.
    explicit WorkspaceLineup(Preferences *prefs = nullptr, QObject *parent = nullptr);

    static WorkspaceLineup *shared();
    static void setShared(WorkspaceLineup *instance);

    static const QList<Entry> &defaults();
    // The preference key of the current account scope.
    static QString key();

    // Stored form: a JSON array, one object per entry; absent fields are left out. Decoding is
    // all or nothing: none when any object breaks the form.
    static QByteArray encode(const QList<Entry> &entries);
    static std::optional<QList<Entry>> decode(const QByteArray &data);

    const QList<Entry> &apps() const { return m_apps; }
    QVariantList appsForViews() const;
    bool isEditorPresented() const { return m_isEditorPresented; }
    int limit() const { return maxApps; }
    bool equalsDefaults() const { return m_apps == defaults(); }

    Q_INVOKABLE void activateAccount();
    // Installed ids match through the desktop id aliases.
    bool contains(const InstalledApp &app) const;
    void add(const InstalledApp &app);
    void remove(const Entry &entry);
    // The first entry that stands for the installed app, if any.
    std::optional<Entry> entryFor(const InstalledApp &app) const;
    Q_INVOKABLE void reset();
    Q_INVOKABLE void presentEditor();
    Q_INVOKABLE void dismissEditor();

signals:
    void appsChanged();
    void isEditorPresentedChanged();

private:
    Preferences *prefs() const;
    void setApps(const QList<Entry> &apps);
    void save();

    Preferences *m_prefs;
    QList<Entry> m_apps;
    bool m_isEditorPresented = false;
};

size_t qHash(const WorkspaceLineup::Entry &entry, size_t seed = 0);
