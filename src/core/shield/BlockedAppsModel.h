#pragma once

#include "AddBlockedAppModel.h"
#include "AppTilesModel.h"

class ScriptRunner;
class Worker;
class Workspace;

// The blocked-apps card: one tile per app the Shield closes during a session (the add tile is the
// view's own), the kept-open line and the card's texts. Follows the Shield's user lists at once.
class BlockedAppsModel : public AppTilesModel
{
    Q_OBJECT
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(bool showingPicker READ showingPicker WRITE setShowingPicker NOTIFY showingPickerChanged)
    Q_PROPERTY(bool showsEmptyText READ showsEmptyText NOTIFY countChanged)
    Q_PROPERTY(QString keptOpenText READ keptOpenText NOTIFY keptOpenTextChanged)
    Q_PROPERTY(AddBlockedAppModel *sheet READ sheet CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString subtitle READ subtitle CONSTANT)
    Q_PROPERTY(QString emptyText READ emptyText CONSTANT)
    Q_PROPERTY(QString browserNote READ browserNote NOTIFY browserNoteChanged)
    Q_PROPERTY(QString addTileCaption READ addTileCaption CONSTANT)
    Q_PROPERTY(QString addTileAccessibleName READ addTileAccessibleName CONSTANT)
public:
    // The installed applications are read on `scans`.
    BlockedAppsModel(AppBlockingManager *blocker, Workspace *workspace, const ScriptRunner *scripts, Worker &scans,
                     QObject *parent = nullptr);

    bool isLoading() const { return m_isLoading; }
    bool showingPicker() const { return m_showingPicker; }
    void setShowingPicker(bool showing);
    bool showsEmptyText() const { return !m_isLoading && rowCount() == 0; }
    QString keptOpenText() const { return m_keptOpenText; }
    AddBlockedAppModel *sheet() const { return m_sheet; }
    QList<InstalledApp> apps() const { return m_apps; }

    static QString title() { return QStringLiteral("Blocked apps"); }
    static QString subtitle();
    static QString emptyText() { return QStringLiteral("Nothing is blocked. Add the apps that distract you."); }
    // `tabsClosed`: a browser is connected here, so the Shield closes its tabs instead.
    static QString browserNote(bool tabsClosed);
    QString browserNote() const;
    static QString addTileCaption() { return QStringLiteral("Add App"); }
    static QString addTileAccessibleName() { return QStringLiteral("Add an app to block"); }

    // The card came on screen: scans for the installed apps unless a list is loaded already.
    Q_INVOKABLE void load();
    // The scan's result; `apps` first, then the loading state.
    void applyScan(const QList<InstalledApp> &apps);
    // The click on a card tile: the app stays open from now on.
    Q_INVOKABLE void unblock(int row);
    // The add tile: shows the sheet with the loaded list and an empty search.
    Q_INVOKABLE void openPicker();

    // The tiles of the card, worked out from the loaded apps and the Shield's lists.
    static QList<InstalledApp> blockedApps(const QList<InstalledApp> &apps, const QHash<QString, QString> &userBlocked,
                                           const QSet<QString> &userAllowed);
    static QList<InstalledApp> keptOpen(const QList<InstalledApp> &apps, const QSet<QString> &userAllowed);
    static QString keptOpenLine(const QList<InstalledApp> &keptOpen);

signals:
    void isLoadingChanged();
    void showingPickerChanged();
    void keptOpenTextChanged();
    void browserNoteChanged();

private:
    void refresh();

    Workspace *m_workspace;
    const ScriptRunner *m_scripts;
    Worker &m_scans;
    QList<InstalledApp> m_apps;
    bool m_isLoading = true;
    bool m_scanning = false;
    bool m_showingPicker = false;
    QString m_keptOpenText;
    AddBlockedAppModel *m_sheet;
};
