#include "AssignmentPickerModel.h"

#include "SessionSetupModel.h"
#include "SetupText.h"

AssignmentPickerModel::AssignmentPickerModel(QObject *parent) : QAbstractListModel(parent)
{}

QList<CanvasAssignment> AssignmentPickerModel::filtered(const QList<CanvasAssignment> &all, const QString &query)
{
    const QString q = SetupText::trimmedGoal(query);
    if (q.isEmpty())
        return all;
    QList<CanvasAssignment> out;
    for (const CanvasAssignment &a : all) {
        if (SetupText::containsText(a.title, q) || SetupText::containsText(a.courseName, q))
            out.append(a);
    }
    return out;
}

QString AssignmentPickerModel::emptyMessage(bool isLoading, bool hasAssignments, const QString &query)
{
    if (isLoading)
        return QStringLiteral("Loading your assignments\u2026");
    if (hasAssignments)
        return QStringLiteral("No assignments match \u201C") + query + QStringLiteral("\u201D.");
    return QStringLiteral("No upcoming assignments. Switch to My Own Goal to type one instead.");
}

QString AssignmentPickerModel::emptyMessage() const
{
    return emptyMessage(m_isLoading, !m_all.isEmpty(), m_query);
}

int AssignmentPickerModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant AssignmentPickerModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const CanvasAssignment &a = m_rows.at(index.row());
    switch (role) {
    case IdRole:
        return a.id;
    case TitleRole:
    case Qt::DisplayRole:
        return a.title;
    case SubtitleRole:
        return SessionSetupModel::subtitle(a, m_locale, m_zone);
    case IsSelectedRole:
        return !m_selectedID.isNull() && a.id == m_selectedID;
    case IsHoveredRole:
        return !m_hoveredID.isNull() && a.id == m_hoveredID;
    }
    return {};
}

QHash<int, QByteArray> AssignmentPickerModel::roleNames() const
{
    return {{IdRole, "assignmentID"},
            {TitleRole, "title"},
            {SubtitleRole, "subtitle"},
            {IsSelectedRole, "isSelected"},
            {IsHoveredRole, "isHovered"}};
}

void AssignmentPickerModel::setAssignments(const QList<CanvasAssignment> &assignments)
{
    const bool hadAny = !m_all.isEmpty();
    m_all = assignments;
    refilter();
    if (hadAny != !m_all.isEmpty())
        emit emptyMessageChanged();
}

void AssignmentPickerModel::follow(CanvasAPIManager *source)
{
    if (!source)
        return;
    auto pull = [this, source] {
        setAssignments(source->assignments());
        setIsLoading(source->isLoading());
        setErrorMessage(source->errorMessageText());
    };
    connect(source, &CanvasAPIManager::assignmentsChanged, this, pull);
    connect(source, &CanvasAPIManager::isLoadingChanged, this, pull);
    connect(source, &CanvasAPIManager::errorMessageChanged, this, pull);
    pull();
}

void AssignmentPickerModel::refilter()
{
    const QList<CanvasAssignment> rows = filtered(m_all, m_query);
    const bool countChanges = rows.size() != m_rows.size();
    beginResetModel();
    m_rows = rows;
    endResetModel();
    if (countChanges)
        emit countChanged();
}

void AssignmentPickerModel::setQuery(const QString &query)
{
    if (query == m_query)
        return;
    m_query = query;
    emit queryChanged();
    emit emptyMessageChanged();
    refilter();
}

void AssignmentPickerModel::setIsLoading(bool on)
{
    if (on == m_isLoading)
        return;
    m_isLoading = on;
    emit isLoadingChanged();
    emit emptyMessageChanged();
}

void AssignmentPickerModel::setErrorMessage(const QString &text)
{
    if (text == m_errorMessage)
        return;
    m_errorMessage = text;
    emit errorMessageChanged();
}

void AssignmentPickerModel::setSelectedID(const QString &id)
{
    if (id == m_selectedID)
        return;
    m_selectedID = id;
    emit selectedIDChanged();
    flagsChanged(IsSelectedRole);
}

void AssignmentPickerModel::setLocale(const QLocale &locale, const QTimeZone &zone)
{
    m_locale = locale;
    m_zone = zone;
    if (!m_rows.isEmpty())
        emit dataChanged(index(0), index(int(m_rows.size()) - 1), {SubtitleRole});
}

void AssignmentPickerModel::hoverEntered(const QString &id)
{
    m_hoveredID = id;
    flagsChanged(IsHoveredRole);
}

void AssignmentPickerModel::hoverLeft(const QString &id)
{
    // A quick move may enter the next row before this one reports leaving.
    if (m_hoveredID != id)
        return;
    m_hoveredID.clear();
    flagsChanged(IsHoveredRole);
}

QString AssignmentPickerModel::submit() const
{
    return m_rows.isEmpty() ? QString() : m_rows.first().id;
}

void AssignmentPickerModel::flagsChanged(int role)
{
    if (!m_rows.isEmpty())
        emit dataChanged(index(0), index(int(m_rows.size()) - 1), {role});
}
