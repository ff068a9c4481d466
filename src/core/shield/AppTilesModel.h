#pragma once

#include "InstalledAppsScanner.h"

#include <QAbstractListModel>
#include <QList>

class AppBlockingManager;

// The app tiles of the blocked-apps card and of its add sheet: one row per application with its
// blocked state and the texts its tile shows.
class AppTilesModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
public:
    enum Role {
        BundleIDRole = Qt::UserRole + 1,
        NameRole,
        IsBlockedRole,
        IsBuiltInDistractionRole,
        IconSourceRole,
        ToolTipRole,
        AccessibleValueRole,
        AccessibleHintRole,
    };

    struct Tile
    {
        InstalledApp app;
        bool isBlocked = false;
    };

    explicit AppTilesModel(AppBlockingManager *blocker, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    QList<Tile> tiles() const { return m_tiles; }
    AppBlockingManager *blocker() const { return m_blocker; }

    // The icon address of an application: its entry's icon, or the generic application icon for
    // an app known only by its identifier.
    static QString iconSource(const QUrl &location);
    static QString toolTip(const QString &name, bool isBlocked);
    static QString accessibleValue(bool isBlocked);
    static QString accessibleHint(bool isBlocked);

    // The grid's adaptive columns: as many cells of at least 96 as fit with 10 between them,
    // sharing the width equally.
    static int columnsFor(double width);
    static double cellWidthFor(double width);
    Q_INVOKABLE int columnCount(double width) const { return columnsFor(width); }
    Q_INVOKABLE double cellWidth(double width) const { return cellWidthFor(width); }

    // Sorted by name ignoring letter case; equal names keep their order.
    static void sortByName(QList<InstalledApp> &apps);

signals:
    void countChanged();

protected:
    void setTiles(const QList<Tile> &tiles);

private:
    AppBlockingManager *m_blocker;
    QList<Tile> m_tiles;
};
