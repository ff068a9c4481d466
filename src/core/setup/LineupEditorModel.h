#pragma once

#include "LineupTilesModel.h"
#include "design/SpringMotion.h"
#include "shield/InstalledAppsScanner.h"

#include <QAbstractListModel>
#include <QPointer>
#include <functional>

class AppBlockingManager;
class WorkspaceLineup;

// The lineup editor: one tile per installed application that matches the search, with whether
// it is in the lineup, blocked, or shut out by a full lineup; the chips of the lineup; reset.
class LineupEditorModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
    Q_PROPERTY(QString search READ search WRITE setSearch NOTIFY searchChanged)
    Q_PROPERTY(QString headerLine READ headerLine CONSTANT)
    Q_PROPERTY(bool showsReset READ showsReset NOTIFY lineupChanged)
    Q_PROPERTY(bool showsRemove READ showsRemove NOTIFY lineupChanged)
    Q_PROPERTY(bool isScanned READ isScanned NOTIFY countChanged)
    Q_PROPERTY(QAbstractItemModel *chips READ chips CONSTANT)
    // The card's entrance: response 0.36 s, damping fraction 0.9.
    Q_PROPERTY(double entranceSpring READ entranceSpring CONSTANT)
    Q_PROPERTY(double entranceDamping READ entranceDamping CONSTANT)

public:
    enum Role {
        BundleIDRole = Qt::UserRole + 1,
        NameRole,
        IconSourceRole,
        IsInRole,
        IsBlockedRole,
        IsFullRole,
        LabelRole,
        IsEnabledRole,
        OpacityRole,
        ToolTipRole,
        AccessibleValueRole,
    };

    // Hands the installed apps to `done` on the main thread, unless `context` is gone by then.
    using Scanner = std::function<void(QObject *context, std::function<void(const QList<InstalledApp> &)> done)>;

    // Without a scanner of its own, the editor reads the apps through the lineup's.
    LineupEditorModel(WorkspaceLineup *lineup, AppBlockingManager *blocker, Scanner scanner, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The apps whose name holds the search, spaces and tabs trimmed; all when nothing is left.
    static QList<InstalledApp> results(const QList<InstalledApp> &apps, const QString &search);
    static QString tileLabel(const QString &name, bool isIn, bool isBlocked);
    static QString toolTip(const QString &name, bool isIn, bool isBlocked);
    static QString accessibleValue(bool isIn, bool isBlocked);
    static bool isEnabled(bool isIn, bool isBlocked, bool isFull) { return isIn || !(isBlocked || isFull); }

    double entranceSpring() const { return SpringMotion::forResponse(0.36, 0.9).spring; }
    double entranceDamping() const { return SpringMotion::forResponse(0.36, 0.9).damping; }

    QString search() const { return m_search; }
    void setSearch(const QString &text);
    QString headerLine() const;
    bool showsReset() const;
    bool showsRemove() const;
    bool isScanned() const { return m_scanned; }
    QAbstractItemModel *chips() const { return m_chips; }

    // The editor came on screen: scans once.
    Q_INVOKABLE void load();
    // The editor closed: a scan still running is dropped.
    Q_INVOKABLE void close();
    void applyScan(const QList<InstalledApp> &apps);
    Q_INVOKABLE void tap(int row);
    Q_INVOKABLE void removeChip(int row);
    Q_INVOKABLE void reset();

signals:
    void countChanged();
    void searchChanged();
    void lineupChanged();

private:
    void rebuild();
    void refreshFlags();

    QPointer<WorkspaceLineup> m_lineup;
    QPointer<AppBlockingManager> m_blocker;
    Scanner m_scanner;
    LineupTilesModel *m_chips;
    QList<InstalledApp> m_apps;
    QList<InstalledApp> m_rows;
    QString m_search;
    bool m_scanStarted = false;
    bool m_closed = false;
    bool m_scanned = false;
};
