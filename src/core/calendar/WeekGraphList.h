#pragma once

#include <QAbstractListModel>
#include <QByteArray>
#include <QList>
#include <QVariant>

// One list the week graph shows (days, hour labels, all-day chips, tiles, due flags): rows of
// values under named roles. Setting the rows again publishes only what changed: nothing for
// equal rows, the changed rows alone when the count stays, a reset otherwise.
class WeekGraphList : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    WeekGraphList(const QList<QByteArray> &roles, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_rows.size()); }
    // Each row holds one value per role, in the order of the roles.
    void setRows(const QList<QVariantList> &rows);
    // The value of `role` in `row`, or an invalid value.
    QVariant value(int row, const QByteArray &role) const;

signals:
    void countChanged();

private:
    QList<QByteArray> m_roles;
    QList<QVariantList> m_rows;
};
