#include "AssignmentsCardModel.h"

#include "CanvasAPIManager.h"

#include "foundation/Clock.h"
#include "foundation/DateText.h"
#include "web/VideoLinks.h"

AssignmentsCardModel::AssignmentsCardModel(Services services, QObject *parent)
    : QAbstractListModel(parent), m_s(std::move(services))
{
    if (!m_s.reduceMotion)
        m_s.reduceMotion = [] { return false; };
    CanvasAPIManager *c = m_s.canvas;
    for (auto signal :
         {&CanvasAPIManager::linkMethodChanged, &CanvasAPIManager::isLoadingChanged, &CanvasAPIManager::errorMessageChanged,
          &CanvasAPIManager::lastSyncedChanged, &CanvasAPIManager::checkOffsChanged})
        connect(c, signal, this, &AssignmentsCardModel::stateChanged);
    connect(c, &CanvasAPIManager::assignmentsChanged, this, [this] {
        reloadRows();
        emit stateChanged();
    });
    reloadRows();
}

int AssignmentsCardModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() || !isLinked() ? 0 : int(m_rows.size());
}

QVariant AssignmentsCardModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const CanvasAssignment &a = m_rows.at(index.row());
    switch (role) {
    case AssignmentIDRole:
        return a.id;
    case Qt::DisplayRole:
    case TitleRole:
        return a.title;
    case DetailRole:
        return detailLine(a, m_s.clock->now());
    case AccessibleLabelRole:
        return a.title + QStringLiteral(", ") + detailLine(a, m_s.clock->now());
    case SelectedRole:
        return a.id == m_selected;
    case MarkDoneAccessibleNameRole:
        return QStringLiteral("Mark %1 as done").arg(a.title);
    case StartAccessibleNameRole:
        return QStringLiteral("Start %1 minute focus on %2").arg(m_minutes).arg(a.title);
    }
    return {};
}

QHash<int, QByteArray> AssignmentsCardModel::roleNames() const
{
    return {{AssignmentIDRole, "assignmentID"},
            {TitleRole, "title"},
            {DetailRole, "detail"},
            {AccessibleLabelRole, "accessibleLabel"},
            {SelectedRole, "isSelected"},
            {MarkDoneAccessibleNameRole, "markDoneAccessibleName"},
            {StartAccessibleNameRole, "startAccessibleName"}};
}

void AssignmentsCardModel::reloadRows()
{
    beginResetModel();
    m_rows = m_s.canvas->assignments();
    endResetModel();
}

bool AssignmentsCardModel::isLinked() const
{
    return m_s.canvas->isLinked();
}

bool AssignmentsCardModel::isLoading() const
{
    return m_s.canvas->isLoading();
}

QString AssignmentsCardModel::errorText() const
{
    return isLinked() ? m_s.canvas->errorMessageText() : QString();
}

QString AssignmentsCardModel::statusText() const
{
    if (!isLinked() || !m_s.canvas->assignments().isEmpty())
        return QString();
    if (m_s.canvas->isLoading() || !m_s.canvas->lastSynced())
        return loadingText;
    return emptyText;
}

AssignmentsCardModel::Footer AssignmentsCardModel::footer() const
{
    if (!isLinked())
        return Footer::Empty;
    if (m_s.canvas->lastCheckedOff())
        return Footer::Undo;
    if (m_s.canvas->checkedOffCount() > 0)
        return Footer::Count;
    return Footer::Empty;
}

QString AssignmentsCardModel::undoText() const
{
    const auto a = m_s.canvas->lastCheckedOff();
    return a ? QStringLiteral("Marked \"%1\" as done.").arg(a->title) : QString();
}

QString AssignmentsCardModel::undoAccessibleName() const
{
    const auto a = m_s.canvas->lastCheckedOff();
    return a ? QStringLiteral("Undo marking %1 as done").arg(a->title) : QString();
}

QString AssignmentsCardModel::countText() const
{
    return QStringLiteral("%1 checked off by hand").arg(m_s.canvas->checkedOffCount());
}

void AssignmentsCardModel::setFocusMinutes(int minutes)
{
    // Steps of five between 5 and 180.
    const int stepped = qBound(5, (minutes / 5) * 5, 180);
    if (stepped == m_minutes)
        return;
    m_minutes = stepped;
    emit focusMinutesChanged();
    if (!m_rows.isEmpty())
        emit dataChanged(index(0), index(int(m_rows.size()) - 1), {StartAccessibleNameRole});
}

void AssignmentsCardModel::setMinutesFromSlider(double value)
{
    setFocusMinutes(int(value));
}

QString AssignmentsCardModel::minutesText() const
{
    return QStringLiteral("%1 min").arg(m_minutes);
}

QString AssignmentsCardModel::sliderAccessibleValue() const
{
    return QStringLiteral("%1 minutes").arg(m_minutes);
}

QString AssignmentsCardModel::startText() const
{
    return QStringLiteral("Start %1 min focus").arg(m_minutes);
}

QString AssignmentsCardModel::detailLine(const CanvasAssignment &a, const QDateTime &now)
{
    QStringList parts;
    if (!a.courseName.isEmpty())
        parts << a.courseName;
    if (!a.dueDate)
        parts << QStringLiteral("No due date");
    else
        parts << (*a.dueDate < now ? QStringLiteral("Was due ") : QStringLiteral("Due ")) +
                DateText::skeleton(*a.dueDate, QStringLiteral("EEEMMMdjmm"));
    return parts.join(QStringLiteral(" • "));
}

std::optional<CanvasAssignment> AssignmentsCardModel::find(const QString &id) const
{
    for (const CanvasAssignment &a : m_rows) {
        if (a.id == id)
            return a;
    }
    return std::nullopt;
}

void AssignmentsCardModel::appear()
{
    if (m_s.canvas->isLinked() && !m_s.canvas->lastSynced())
        m_s.canvas->refresh();
}

void AssignmentsCardModel::refresh()
{
    if (!m_s.canvas->isLoading())
        m_s.canvas->refresh();
}

void AssignmentsCardModel::unlink()
{
    m_selected.clear();
    emit selectionChanged();
    m_s.canvas->unlink();
    reloadRows();
}

void AssignmentsCardModel::toggle(const QString &id)
{
    m_selected = m_selected == id ? QString() : id;
    emit selectionChanged();
    if (!m_rows.isEmpty())
        emit dataChanged(index(0), index(int(m_rows.size()) - 1), {SelectedRole});
}

void AssignmentsCardModel::markDone(const QString &id)
{
    const auto a = find(id);
    if (!a)
        return;
    m_selected.clear();
    emit selectionChanged();
    m_s.canvas->checkOff(*a);
}

void AssignmentsCardModel::undo()
{
    m_s.canvas->undoCheckOff();
}

void AssignmentsCardModel::showAgain()
{
    m_s.canvas->restoreCheckedOff();
}

void AssignmentsCardModel::start(const QString &id)
{
    const auto a = find(id);
    if (!a)
        return;
    if (m_s.allowVideos)
        m_s.allowVideos(VideoLinks::videoLinks(a->videoIDs));
    if (m_s.startFocus)
        m_s.startFocus(a->title, m_minutes, !m_s.reduceMotion());
    m_selected.clear();
    emit selectionChanged();
    if (!m_rows.isEmpty())
        emit dataChanged(index(0), index(int(m_rows.size()) - 1), {SelectedRole});
}
