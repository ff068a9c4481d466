#include "AdminUsersPageModel.h"

#include "AdminFormat.h"
#include "AdminSnapshot.h"
#include "AdminUserDetailModel.h"
#include "foundation/DateText.h"

#include <QSet>
#include <QVariantMap>

// --- Rows

AdminUsersListModel::AdminUsersListModel(QObject *parent) : QAbstractListModel(parent)
{}

int AdminUsersListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant AdminUsersListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_rows.size())
        return {};
    const Row &r = m_rows.at(index.row());
    switch (role) {
    case IdRole:
        return r.id;
    case EmailRole:
        return r.email;
    case MarkersRole:
        return r.markers;
    case SignInRole:
        return r.signIn;
    case SignInToneRole:
        return int(r.signInTone);
    case BuildRole:
        return r.build;
    case BuildToneRole:
        return int(r.buildTone);
    case DaysRole:
        return r.days;
    case JoinedRole:
        return r.joined;
    case LastSeenRole:
        return r.lastSeen;
    case LastSeenToneRole:
        return int(r.lastSeenTone);
    case SelectedRole:
        return r.selected;
    default:
        return {};
    }
}

QHash<int, QByteArray> AdminUsersListModel::roleNames() const
{
    return {{IdRole, "userId"},
            {EmailRole, "email"},
            {MarkersRole, "markers"},
            {SignInRole, "signIn"},
            {SignInToneRole, "signInTone"},
            {BuildRole, "build"},
            {BuildToneRole, "buildTone"},
            {DaysRole, "days"},
            {JoinedRole, "joined"},
            {LastSeenRole, "lastSeen"},
            {LastSeenToneRole, "lastSeenTone"},
            {SelectedRole, "selected"}};
}

AdminTone::Tone AdminUsersListModel::toneOf(AdminUsers::Tone tone)
{
    using T = AdminTone::Tone;
    switch (tone) {
    case AdminUsers::Tone::Text:
        return T::Text;
    case AdminUsers::Tone::Muted:
        return T::Muted;
    case AdminUsers::Tone::Teal:
        return T::Teal;
    case AdminUsers::Tone::Amber:
        return T::Amber;
    case AdminUsers::Tone::Red:
        return T::Red;
    }
    return T::Text;
}

AdminUsersListModel::Row AdminUsersListModel::row(const AdminData::User &user, const std::optional<qint64> &liveBuild,
                                                  const QDateTime &now, bool selected)
{
    Row r;
    r.id = user.id;
    r.email = AdminFormat::oneLine(user.email);
    for (const AdminUsers::Marker &m : AdminUsers::markers(user))
        r.markers.append(QVariantMap{{QStringLiteral("text"), m.text}, {QStringLiteral("tone"), int(toneOf(m.tone))}});
    r.signIn = AdminFormat::oneLine(AdminUsers::signInLabel(user.provider));
    r.signInTone = toneOf(AdminUsers::signInTone(user.provider));
    r.build = AdminFormat::oneLine(AdminUsers::buildText(user));
    r.buildTone = toneOf(AdminUsers::buildTone(user.usage ? user.usage->build : std::nullopt, liveBuild));
    r.days = user.usage ? user.usage->activeDays : 0;
    r.joined = user.created ? DateText::skeleton(*user.created, QStringLiteral("yMMMd")) : QString();
    r.lastSeen = AdminFormat::relative(user.lastSeen, now);
    // Muted for "never", white at 85 % otherwise.
    r.lastSeenTone = user.lastSeen ? AdminTone::Tone::Soft : AdminTone::Tone::Muted;
    r.selected = selected;
    return r;
}

void AdminUsersListModel::setRows(const QList<Row> &rows)
{
    const int before = int(m_rows.size());
    if (m_rows.isEmpty() || rows.isEmpty()) {
        if (!m_rows.isEmpty()) {
            beginRemoveRows({}, 0, int(m_rows.size()) - 1);
            m_rows.clear();
            endRemoveRows();
        }
        if (!rows.isEmpty()) {
            beginInsertRows({}, 0, int(rows.size()) - 1);
            m_rows = rows;
            endInsertRows();
        }
        if (before != m_rows.size())
            emit countChanged();
        return;
    }

    // Accounts no longer listed leave first, in runs.
    QSet<QString> wanted;
    for (const Row &r : rows)
        wanted.insert(r.id);
    for (int i = int(m_rows.size()) - 1; i >= 0;) {
        if (wanted.contains(m_rows[i].id)) {
            --i;
            continue;
        }
        int first = i;
        while (first > 0 && !wanted.contains(m_rows[first - 1].id))
            --first;
        beginRemoveRows({}, first, i);
        m_rows.remove(first, i - first + 1);
        endRemoveRows();
        i = first - 1;
    }

    // The accounts that stay: how far their order moved decides between moves and one reset.
    QSet<QString> present;
    for (const Row &r : std::as_const(m_rows))
        present.insert(r.id);
    int misplaced = 0;
    {
        int k = 0;
        for (const Row &r : rows) {
            if (!present.contains(r.id))
                continue;
            if (k >= m_rows.size() || m_rows[k].id != r.id)
                ++misplaced;
            ++k;
        }
    }
    if (misplaced > kMostMoves) {
        beginResetModel();
        m_rows = rows;
        endResetModel();
        if (before != m_rows.size())
            emit countChanged();
        return;
    }

    for (int i = 0; i < rows.size(); ++i) {
        const Row &want = rows[i];
        // A reply can list one id twice: a later copy that has no row left is inserted.
        int from = i;
        if (present.contains(want.id)) {
            while (from < m_rows.size() && m_rows[from].id != want.id)
                ++from;
        } else {
            from = int(m_rows.size());
        }
        if (from < m_rows.size() && from != i) {
            beginMoveRows({}, from, from, {}, i);
            m_rows.move(from, i);
            endMoveRows();
        } else if (from >= m_rows.size()) {
            beginInsertRows({}, i, i);
            m_rows.insert(i, want);
            endInsertRows();
            continue;
        }
        if (!(m_rows[i] == want)) {
            m_rows[i] = want;
            emit dataChanged(index(i), index(i));
        }
    }
    // Copies of a twice-listed id that the new list no longer holds.
    if (m_rows.size() > rows.size()) {
        beginRemoveRows({}, int(rows.size()), int(m_rows.size()) - 1);
        m_rows.resize(rows.size());
        endRemoveRows();
    }
    if (before != m_rows.size())
        emit countChanged();
}

// --- Page

AdminUsersPageModel::AdminUsersPageModel(Services services, QObject *parent)
    : QObject(parent),
      m_snapshot(services.snapshot),
      m_rows(new AdminUsersListModel(this)),
      m_detail(new AdminUserDetailModel(std::move(services.setBan), services.admin, this))
{
    if (m_snapshot)
        connect(m_snapshot, &AdminSnapshot::changed, this, &AdminUsersPageModel::update);
    update();
}

const AdminData &AdminUsersPageModel::data() const
{
    static const AdminData empty;
    return m_snapshot ? m_snapshot->data() : empty;
}

void AdminUsersPageModel::setSearch(const QString &search)
{
    if (m_search == search)
        return;
    m_search = search;
    emit searchChanged();
    update();
}

void AdminUsersPageModel::setFilterIndex(int index)
{
    if (index < 0 || index >= AdminUsers::filters().size() || index == m_filter)
        return;
    m_filter = index;
    emit filterChanged();
    update();
}

void AdminUsersPageModel::setSortIndex(int index)
{
    if (index < 0 || index >= AdminUsers::sorts().size() || index == m_sort)
        return;
    m_sort = index;
    emit sortChanged();
    update();
}

QStringList AdminUsersPageModel::filterTitles()
{
    QStringList out;
    for (AdminUsers::Filter f : AdminUsers::filters())
        out.append(AdminUsers::title(f));
    return out;
}

QStringList AdminUsersPageModel::sortTitles()
{
    QStringList out;
    for (AdminUsers::Sort s : AdminUsers::sorts())
        out.append(AdminUsers::title(s));
    return out;
}

QString AdminUsersPageModel::filterTitle() const
{
    return AdminUsers::title(AdminUsers::filters().at(m_filter));
}

QString AdminUsersPageModel::sortLabel() const
{
    return QStringLiteral("Sort: ") + AdminUsers::title(AdminUsers::sorts().at(m_sort));
}

QString AdminUsersPageModel::countLine() const
{
    return AdminUsers::countLine(m_rows->count());
}

QVariantList AdminUsersPageModel::figures() const
{
    return m_figures;
}

void AdminUsersPageModel::clickRow(const QString &id)
{
    if (m_selectedId == id)
        m_selectedId.reset();
    else
        m_selectedId = id;
    update();
}

void AdminUsersPageModel::closeDetail()
{
    if (!m_selectedId)
        return;
    m_selectedId.reset();
    update();
}

void AdminUsersPageModel::update()
{
    const AdminData &d = data();
    const QDateTime now = d.now();

    QList<AdminUsersListModel::Row> rows;
    const QList<AdminData::User> users = AdminUsers::rows(d, m_search, AdminUsers::filters().at(m_filter),
                                                          AdminUsers::sorts().at(m_sort));
    rows.reserve(users.size());
    for (const AdminData::User &u : users)
        rows.append(AdminUsersListModel::row(u, d.liveBuild, now, m_selectedId && *m_selectedId == u.id));
    const int countBefore = m_rows->count();
    m_rows->setRows(rows);
    if (countBefore != m_rows->count())
        emit rowsChanged();

    QVariantList figures;
    for (const AdminUsers::Figure &f : AdminUsers::figures(d)) {
        figures.append(
            QVariantMap{{QStringLiteral("label"), f.label}, {QStringLiteral("value"), f.value}, {QStringLiteral("note"), f.note}});
    }
    if (figures != m_figures) {
        m_figures = figures;
        emit figuresChanged();
    }

    // The panel follows the selected account through the whole snapshot, not the rows.
    const std::optional<AdminData::User> selected = AdminUsers::selected(d, m_selectedId);
    if (selected)
        m_detail->show(*selected, d.liveBuild, now, d.zone());
    else
        m_detail->close();
    const bool open = selected.has_value();
    const QString id = m_selectedId.value_or(QString());
    if (open != m_detailOpen || id != m_lastSelectedId) {
        m_detailOpen = open;
        m_lastSelectedId = id;
        emit selectionChanged();
    }
}
