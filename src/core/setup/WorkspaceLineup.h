#pragma once

#include "shield/InstalledAppsScanner.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <functional>
#include <optional>

class CurrentAccount;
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

    // The line-up is kept per `account`, the signed-in one.
    WorkspaceLineup(Preferences *prefs, const CurrentAccount *account, QObject *parent = nullptr);

    static WorkspaceLineup *shared();
    static void setShared(WorkspaceLineup *instance);

    // Hands the installed apps to `done` on the main thread, unless `context` is gone by then.
    using Scanner = std::function<void(QObject *context, std::function<void(const QList<InstalledApp> &)> done)>;

    // The six apps of the original design, in their order; what a known app is added as.
    static const QList<Entry> &defaults();
    // The default lineup of a computer with these apps installed: the apps of `defaults()` that
    // are installed here (Google Chrome, else an installed browser of its family, else another
    // installed browser); else up to six installed apps the Shield leaves alone; never empty.
    static QList<Entry> defaultsFor(const QList<InstalledApp> &installed);
    // The preference key of the current account scope.
    QString key() const { return key(*m_account); }
    static QString key(const CurrentAccount &account);

    // Stored form: a JSON array, one object per entry; absent fields are left out. Decoding is
    // all or nothing: none when any object breaks the form.
    static QByteArray encode(const QList<Entry> &entries);
    static std::optional<QList<Entry>> decode(const QByteArray &data);

    const QList<Entry> &apps() const { return m_apps; }
    QVariantList appsForViews() const;
    bool isEditorPresented() const { return m_isEditorPresented; }
    int limit() const { return maxApps; }
    // The default lineup here: `defaults()` until the installed apps are known.
    const QList<Entry> &defaultLineup() const { return m_defaults; }
    bool equalsDefaults() const { return m_apps == m_defaults; }

    // How each activation learns the installed apps; none (the default) keeps `defaults()`.
    void setScanner(Scanner scanner) { m_scanner = std::move(scanner); }
    const Scanner &scanner() const { return m_scanner; }
    // The installed apps are known: a lineup that is still the default one follows them.
    void setInstalledApps(const QList<InstalledApp> &installed);

    void activateAccount();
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
    void scanInstalledApps();

    Preferences *m_prefs;
    const CurrentAccount *m_account;
    QList<Entry> m_apps;
    QList<Entry> m_defaults;
    // True while `m_apps` is the default lineup rather than a stored one.
    bool m_showsDefaults = true;
    Scanner m_scanner;
    quint64 m_scanGeneration = 0;
    bool m_isEditorPresented = false;
};

size_t qHash(const WorkspaceLineup::Entry &entry, size_t seed = 0);
