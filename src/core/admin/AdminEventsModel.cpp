#include "AdminEventsModel.h"

#include "AdminEvents.h"
#include "AdminRows.h"

#include <algorithm>

// --- Rows

AdminEventListModel::Row AdminEventListModel::rowOf(const AdminData::Event &event)
{
    // The same rules as every event row of the console, with the full date.
    Row row;
    row.id = event.id;
    row.kindLabel = AdminEvents::kindLabel(event.kind);
    row.email = AdminRows::emailText(event);
    row.tone = AdminRows::kindTone(event.kind);
    row.detail = AdminRows::detailText(event).value_or(QString());
    row.date = AdminRows::timeText(event, false, QDateTime());
    return row;
}

int AdminEventListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant AdminEventListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row &r = m_rows[index.row()];
    switch (role) {
    case IdRole:
        return r.id;
    case KindLabelRole:
        return r.kindLabel;
    case ToneRole:
        return int(r.tone);
    case EmailRole:
        return r.email;
    case DetailRole:
        return r.detail;
    case DateRole:
        return r.date;
    default:
        return {};
    }
}

QHash<int, QByteArray> AdminEventListModel::roleNames() const
{
    return {{IdRole, "eventId"},  {KindLabelRole, "kindLabel"}, {ToneRole, "tone"},
            {EmailRole, "email"}, {DetailRole, "detail"},       {DateRole, "dateText"}};
}

void AdminEventListModel::setRows(const QList<Row> &rows)
{
    const auto byId = [](const Row &a, const Row &b) { return a.id < b.id; };
    if (!std::is_sorted(m_rows.cbegin(), m_rows.cend(), byId) || !std::is_sorted(rows.cbegin(), rows.cend(), byId)) {
        // Ids follow the reply's order; without it there is nothing to walk side by side.
        beginResetModel();
        m_rows = rows;
        endResetModel();
        return;
    }
    // Both lists ascend by id: walk them together, removing, inserting and updating in place.
    qsizetype at = 0, next = 0;
    while (at < m_rows.size() || next < rows.size()) {
        if (next >= rows.size() || (at < m_rows.size() && m_rows[at].id < rows[next].id)) {
            qsizetype end = at + 1;
            while (end < m_rows.size() && (next >= rows.size() || m_rows[end].id < rows[next].id))
                ++end;
            beginRemoveRows({}, int(at), int(end - 1));
            m_rows.remove(at, end - at);
            endRemoveRows();
        } else if (at >= m_rows.size() || rows[next].id < m_rows[at].id) {
            qsizetype end = next + 1;
            while (end < rows.size() && (at >= m_rows.size() || rows[end].id < m_rows[at].id))
                ++end;
            beginInsertRows({}, int(at), int(at + (end - next) - 1));
            for (qsizetype i = next; i < end; ++i)
                m_rows.insert(at + (i - next), rows[i]);
            endInsertRows();
            at += end - next;
            next = end;
        } else {
            if (!(m_rows[at] == rows[next])) {
                m_rows[at] = rows[next];
                emit dataChanged(index(int(at)), index(int(at)));
            }
            ++at;
            ++next;
        }
    }
}

// --- Page

AdminEventsModel::AdminEventsModel(AdminSnapshot *snapshot, QObject *parent)
    : AdminPageModel(snapshot, parent), m_rows(new AdminEventListModel(this))
{
    update();
}

QStringList AdminEventsModel::kindLabels() const
{
    QStringList out;
    for (AdminData::Event::Kind k : AdminData::Event::allKinds())
        out.append(AdminEvents::kindLabel(k));
    return out;
}

int AdminEventsModel::kindIndex() const
{
    return m_kind ? int(AdminData::Event::allKinds().indexOf(*m_kind)) : -1;
}

void AdminEventsModel::setKindIndex(int index)
{
    const QList<AdminData::Event::Kind> kinds = AdminData::Event::allKinds();
    const std::optional<AdminData::Event::Kind> kind = index >= 0 && index < kinds.size() ? std::optional(kinds[index])
                                                                                          : std::nullopt;
    if (kind == m_kind)
        return;
    m_kind = kind;
    emit kindIndexChanged();
    update();
}

QString AdminEventsModel::filterLabel() const
{
    return AdminEvents::filterLabel(m_kind);
}

void AdminEventsModel::setSearch(const QString &search)
{
    if (search == m_search)
        return;
    m_search = search;
    emit searchChanged();
    update();
}

void AdminEventsModel::update()
{
    const AdminData &d = data();
    const AdminRange r = range();

    QVariantList figures;
    for (AdminData::Event::Kind k : AdminData::Event::allKinds()) {
        figures.append(QVariantMap{{"label", AdminEvents::kindLabel(k)},
                                   {"value", QString::number(AdminEvents::count(d, r, k))},
                                   {"note", AdminRanges::windowText(r)}});
    }
    assign(m_figures, figures, &AdminEventsModel::figuresChanged);

    const QList<AdminData::Event> events = AdminEvents::rows(d, r, m_kind, m_search);
    QList<AdminEventListModel::Row> rows;
    rows.reserve(events.size());
    for (const AdminData::Event &e : events)
        rows.append(AdminEventListModel::rowOf(e));
    m_rows->setRows(rows);
    assign(m_countLine, AdminEvents::countLine(rows.size(), r), &AdminEventsModel::countLineChanged);
}
