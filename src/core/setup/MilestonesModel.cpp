#include "MilestonesModel.h"

#include "SetupText.h"
#include "session/MeboAppStateManager.h"

#include <QSet>

QString MilestonesModel::subtitleFor(bool isCreating, const QList<MeboMilestone> &steps)
{
    if (isCreating)
        return QStringLiteral("Creating steps for this session\u2026");
    if (steps.isEmpty())
        return QStringLiteral("Steps for your session appear here when it starts. Add your own below.");
    const auto done = std::count_if(steps.begin(), steps.end(), [](const MeboMilestone &m) { return m.isDone; });
    return QStringLiteral("%1 of %2 done").arg(done).arg(steps.size());
}

MilestonesModel::MilestonesModel(MeboAppStateManager *state, QObject *parent) : QAbstractListModel(parent), m_state(state)
{
    m_rows = state->milestoneList();
    connect(state, &MeboAppStateManager::milestonesChanged, this, [this] {
        sync();
        emit headerChanged();
    });
    connect(state, &MeboAppStateManager::isCreatingMilestonesChanged, this, &MilestonesModel::headerChanged);
    connect(state, &MeboAppStateManager::milestonesNoteChanged, this, &MilestonesModel::headerChanged);
}

void MilestonesModel::sync()
{
    const QList<MeboMilestone> next = m_state->milestoneList();
    if (next == m_rows)
        return;
    const int before = int(m_rows.size());
    QSet<QUuid> nextIds;
    for (const MeboMilestone &m : next)
        nextIds.insert(m.id);
    if (nextIds.size() != next.size()) {
        // Repeated ids cannot be told apart: start over.
        beginResetModel();
        m_rows = next;
        endResetModel();
    } else {
        for (int i = int(m_rows.size()) - 1; i >= 0; --i) {
            if (!nextIds.contains(m_rows[i].id)) {
                beginRemoveRows({}, i, i);
                m_rows.removeAt(i);
                endRemoveRows();
            }
        }
        QList<QUuid> kept;
        for (const MeboMilestone &m : next) {
            if (std::any_of(m_rows.begin(), m_rows.end(), [&](const MeboMilestone &r) { return r.id == m.id; }))
                kept.append(m.id);
        }
        bool sameOrder = kept.size() == m_rows.size();
        for (int i = 0; sameOrder && i < kept.size(); ++i)
            sameOrder = kept[i] == m_rows[i].id;
        if (!sameOrder) {
            beginResetModel();
            m_rows = next;
            endResetModel();
        } else {
            for (int i = 0; i < next.size(); ++i) {
                if (i < m_rows.size() && m_rows[i].id == next[i].id) {
                    if (!(m_rows[i] == next[i])) {
                        m_rows[i] = next[i];
                        emit dataChanged(index(i), index(i));
                    }
                    continue;
                }
                beginInsertRows({}, i, i);
                m_rows.insert(i, next[i]);
                endInsertRows();
            }
        }
    }
    if (before != m_rows.size())
        emit countChanged();
}

int MilestonesModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant MilestonesModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const MeboMilestone &m = m_rows.at(index.row());
    switch (role) {
    case IdRole:
        return m.id.toString(QUuid::WithoutBraces);
    case TextRole:
    case Qt::DisplayRole:
        return m.text;
    case IsDoneRole:
        return m.isDone;
    case ToolTipRole:
        return m.isDone ? QStringLiteral("Mark as not done") : QStringLiteral("Mark as done");
    case RemoveLabelRole:
        return QStringLiteral("Remove ") + m.text;
    }
    return {};
}

QHash<int, QByteArray> MilestonesModel::roleNames() const
{
    return {{IdRole, "stepID"},
            {TextRole, "text"},
            {IsDoneRole, "isDone"},
            {ToolTipRole, "toolTip"},
            {RemoveLabelRole, "removeLabel"}};
}

QString MilestonesModel::subtitle() const
{
    return subtitleFor(m_state->isCreatingMilestones(), m_state->milestoneList());
}

QString MilestonesModel::note() const
{
    return m_state->isCreatingMilestones() ? QString() : m_state->milestonesNote();
}

bool MilestonesModel::isCreating() const
{
    return m_state->isCreatingMilestones();
}

void MilestonesModel::setNewMilestoneText(const QString &text)
{
    if (text == m_newText)
        return;
    m_newText = text;
    emit newMilestoneTextChanged();
}

bool MilestonesModel::canAdd() const
{
    return !SetupText::trimmedGoal(m_newText).isEmpty();
}

void MilestonesModel::addMilestone()
{
    if (!canAdd())
        return;
    m_state->addMilestone(m_newText);
    setNewMilestoneText(QString());
}

void MilestonesModel::toggle(const QString &id)
{
    m_state->toggleMilestone(QUuid::fromString(id));
}

void MilestonesModel::remove(const QString &id)
{
    m_state->removeMilestone(QUuid::fromString(id));
}
