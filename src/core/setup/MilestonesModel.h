#pragma once

#include "session/SessionRecords.h"

#include <QAbstractListModel>
#include <QPointer>

class MeboAppStateManager;

// The session steps as rows keyed by step id, with the card's header texts and its add field.
// A change of the state's list moves, adds and removes rows by id, so a row keeps its identity
// while steps arrive around it.
class MilestonesModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY headerChanged)
    Q_PROPERTY(QString note READ note NOTIFY headerChanged)
    Q_PROPERTY(bool isCreating READ isCreating NOTIFY headerChanged)
    Q_PROPERTY(QString newMilestoneText READ newMilestoneText WRITE setNewMilestoneText NOTIFY newMilestoneTextChanged)
    Q_PROPERTY(bool canAdd READ canAdd NOTIFY newMilestoneTextChanged)

public:
    enum Role { IdRole = Qt::UserRole + 1, TextRole, IsDoneRole, ToolTipRole, RemoveLabelRole };

    static QString subtitleFor(bool isCreating, const QList<MeboMilestone> &steps);

    MilestonesModel(MeboAppStateManager *state, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    QString subtitle() const;
    // Shown only once the steps are made.
    QString note() const;
    bool isCreating() const;
    QString newMilestoneText() const { return m_newText; }
    void setNewMilestoneText(const QString &text);
    bool canAdd() const;

    Q_INVOKABLE void addMilestone();
    Q_INVOKABLE void toggle(const QString &id);
    Q_INVOKABLE void remove(const QString &id);

signals:
    void countChanged();
    void headerChanged();
    void newMilestoneTextChanged();

private:
    void sync();

    QPointer<MeboAppStateManager> m_state;
    QList<MeboMilestone> m_rows;
    QString m_newText;
};
