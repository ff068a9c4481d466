#pragma once

#include "AppTilesModel.h"

// The add sheet of the blocked-apps card: the installed apps matching the search, each with the
// Shield's current answer, toggled by a click.
class AddBlockedAppModel : public AppTilesModel
{
    Q_OBJECT
    Q_PROPERTY(QString search READ search WRITE setSearch NOTIFY searchChanged)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString doneText READ doneText CONSTANT)
    Q_PROPERTY(QString searchPlaceholder READ searchPlaceholder CONSTANT)
    Q_PROPERTY(QString footnote READ footnote CONSTANT)
public:
    explicit AddBlockedAppModel(AppBlockingManager *blocker = nullptr, QObject *parent = nullptr);

    QString search() const { return m_search; }
    void setSearch(const QString &search);
    void setApps(const QList<InstalledApp> &apps);

    static QString title() { return QStringLiteral("Choose apps to block"); }
    static QString doneText() { return QStringLiteral("Done"); }
    static QString searchPlaceholder() { return QStringLiteral("Search apps"); }
    static QString footnote()
    {
        return QStringLiteral("Work apps like VS Code or LibreOffice are never blocked unless you pick them here.");
    }

    // The click on a tile: turns round the state the tile shows.
    Q_INVOKABLE void toggle(int row);

    // The apps whose name holds the search, spaces and tabs trimmed, ignoring letter case; all of
    // them for an empty search.
    static QList<InstalledApp> results(const QList<InstalledApp> &apps, const QString &search);

signals:
    void searchChanged();

private:
    void refresh();

    QList<InstalledApp> m_apps;
    QString m_search;
};
