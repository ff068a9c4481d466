#pragma once

#include <QAbstractListModel>
#include <QPointer>

class WorkspaceLineup;

// The lineup's entries as tiles or chips, in lineup order, with the one whose name is
// `selectedName` marked.
class LineupTilesModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
public:
    enum Role { NameRole = Qt::UserRole + 1, TileNameRole, IsSelectedRole, RemoveLabelRole };

    explicit LineupTilesModel(WorkspaceLineup *lineup, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setSelectedName(const QString &name);

signals:
    void countChanged();

private:
    void reload();

    QPointer<WorkspaceLineup> m_lineup;
    QStringList m_names;
    QStringList m_tileNames;
    QString m_selected;
};
