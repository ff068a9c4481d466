#include "AssistantHistoryPanelModel.h"

#include "VoiceAssistant.h"
#include "foundation/Clock.h"
#include "foundation/DateText.h"

#include <algorithm>

namespace {

QString idText(const QUuid &id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

const QString kRemovedFromThisComputer = QStringLiteral(" will be removed from this computer. This can't be undone.");

} // namespace

AssistantHistoryPanelModel::AssistantHistoryPanelModel(const Services &services, QObject *parent)
    : QAbstractListModel(parent), m_s(services)
{
    Q_ASSERT(m_s.store && m_s.clock);
    m_midnight.setSingleShot(true);
    m_midnight.setTimerType(Qt::CoarseTimer);
    connect(&m_midnight, &QTimer::timeout, this, &AssistantHistoryPanelModel::refresh);
    connect(m_s.store, &AssistantHistoryStore::conversationsChanged, this, &AssistantHistoryPanelModel::onStoreChanged);
    if (m_s.assistant) {
        connect(m_s.assistant, &VoiceAssistant::currentConversationIDChanged, this, &AssistantHistoryPanelModel::updateSelection);
        connect(m_s.assistant, &VoiceAssistant::phaseChanged, this, &AssistantHistoryPanelModel::closesOnEscapeChanged);
    }
    refresh();
}

AssistantHistoryPanelModel::~AssistantHistoryPanelModel() = default;

int AssistantHistoryPanelModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant AssistantHistoryPanelModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Row &r = m_rows[index.row()];
    switch (role) {
    case IdRole:
        return idText(r.id);
    case TitleRole:
        return r.title;
    case TimeTextRole:
        return r.timeText;
    case DetailRole:
        return r.detail;
    case MessageCountRole:
        return r.messageCount;
    case IsSelectedRole:
        return r.isSelected;
    case DayKeyRole:
        return r.dayKey;
    case AccessibleNameRole:
        return r.title + QStringLiteral(", ") + r.timeText;
    case DeleteLabelRole:
        return QStringLiteral("Delete conversation ") + r.title;
    default:
        return {};
    }
}

QHash<int, QByteArray> AssistantHistoryPanelModel::roleNames() const
{
    return {{IdRole, "conversationID"},
            {TitleRole, "title"},
            {TimeTextRole, "timeText"},
            {DetailRole, "detail"},
            {MessageCountRole, "messageCount"},
            {IsSelectedRole, "isSelected"},
            {DayKeyRole, "dayKey"},
            {AccessibleNameRole, "accessibleName"},
            {DeleteLabelRole, "deleteLabel"}};
}

// --- Texts

QString AssistantHistoryPanelModel::messageCountText(int count)
{
    return QString::number(count) + (count == 1 ? QStringLiteral(" message") : QStringLiteral(" messages"));
}

QString AssistantHistoryPanelModel::detailText(const SavedConversation &c, const QTimeZone &zone)
{
    return DateText::shortTime(c.startedAt, zone) + QStringLiteral(" \u00B7 ") + messageCountText(int(c.messages.size()));
}

QString AssistantHistoryPanelModel::dayKey(const QDateTime &dayStart)
{
    // Seconds since 1970 as a decimal number with a fraction, as the day's identity is written.
    return QStringLiteral("d-") + QString::number(dayStart.toSecsSinceEpoch()) + QStringLiteral(".0");
}

QString AssistantHistoryPanelModel::emptyTitle(const QString &query)
{
    const QString q = query.trimmed();
    if (q.isEmpty())
        return QStringLiteral("No conversations yet");
    return QStringLiteral("Nothing matches \u201C") + q + QStringLiteral("\u201D");
}

QString AssistantHistoryPanelModel::emptyText(const QString &query)
{
    if (query.trimmed().isEmpty())
        return QStringLiteral("Talk or type to Sarvel and your conversations are saved here, by day, on this computer.");
    return QStringLiteral("Try another word.");
}

QString AssistantHistoryPanelModel::conversationConfirmMessage(const SavedConversation &c)
{
    return QStringLiteral("\u201C") + c.title() + QStringLiteral("\u201D and its ") + messageCountText(int(c.messages.size())) +
        kRemovedFromThisComputer;
}

QString AssistantHistoryPanelModel::dayConfirmMessage(int conversations, const QString &label)
{
    return QString::number(conversations) +
        (conversations == 1 ? QStringLiteral(" conversation") : QStringLiteral(" conversations")) + QStringLiteral(" from ") +
        label + kRemovedFromThisComputer;
}

// --- Search and listing

void AssistantHistoryPanelModel::setQuery(const QString &query)
{
    if (m_query == query)
        return;
    m_query = query;
    emit queryChanged();
    refresh();
}

bool AssistantHistoryPanelModel::isSearching() const
{
    return !m_query.trimmed().isEmpty();
}

bool AssistantHistoryPanelModel::closesOnEscape() const
{
    if (!m_s.assistant)
        return true;
    const auto phase = m_s.assistant->phase();
    return phase != VoiceAssistant::Phase::thinking && phase != VoiceAssistant::Phase::speaking;
}

QTimeZone AssistantHistoryPanelModel::currentZone() const
{
    QTimeZone zone = m_s.zone ? m_s.zone() : QTimeZone::systemTimeZone();
    return zone.isValid() ? zone : QTimeZone::utc();
}

void AssistantHistoryPanelModel::refresh()
{
    m_zone = currentZone();
    const QDateTime now = m_s.clock->now();
    const auto current = m_s.assistant ? m_s.assistant->currentConversationID() : std::nullopt;
    const QList<HistoryDay> grouped = AssistantHistoryStore::grouped(m_s.store->conversations(), m_query, now, m_zone);

    QList<Row> rows;
    QVariantMap days;
    for (const HistoryDay &day : grouped) {
        const QString key = dayKey(day.day);
        days.insert(key,
                    QVariantMap{{QStringLiteral("label"), day.label},
                                {QStringLiteral("deleteLabel"), QStringLiteral("Delete all of ") + day.label},
                                {QStringLiteral("isFirst"), rows.isEmpty()}});
        for (const SavedConversation &c : day.conversations) {
            rows.append(Row{c.id, c.title(), DateText::shortTime(c.startedAt, m_zone), detailText(c, m_zone),
                            int(c.messages.size()), current && *current == c.id, key});
        }
    }
    // The headings first, so a heading made for a new row finds its day.
    if (days != m_days) {
        m_days = days;
        emit daysChanged();
    }
    applyRows(rows);
    // The confirmation's texts follow the store (a count, a label after midnight).
    if (m_pending)
        emit pendingChanged();
    armMidnight();
}

void AssistantHistoryPanelModel::applyRows(const QList<Row> &rows)
{
    const int before = int(m_rows.size());
    // A row is the same row while it keeps its conversation and its day; one that changes day
    // goes and comes back, so the view's day headings follow.
    auto sameRow = [](const Row &a, const Row &b) { return a.id == b.id && a.dayKey == b.dayKey; };

    for (int i = int(m_rows.size()) - 1; i >= 0; --i) {
        const bool kept = std::any_of(rows.begin(), rows.end(), [&](const Row &r) { return sameRow(r, m_rows[i]); });
        if (!kept) {
            beginRemoveRows({}, i, i);
            m_rows.removeAt(i);
            endRemoveRows();
        }
    }
    for (int i = 0; i < rows.size(); ++i) {
        const Row &want = rows[i];
        int at = -1;
        for (int j = i; j < m_rows.size(); ++j) {
            if (sameRow(m_rows[j], want)) {
                at = j;
                break;
            }
        }
        if (at < 0) {
            beginInsertRows({}, i, i);
            m_rows.insert(i, want);
            endInsertRows();
            continue;
        }
        if (at != i) {
            beginMoveRows({}, at, at, {}, i);
            m_rows.move(at, i);
            endMoveRows();
        }
        if (!(m_rows[i] == want)) {
            QList<int> roles;
            const Row &had = m_rows[i];
            if (had.title != want.title)
                roles << TitleRole << AccessibleNameRole << DeleteLabelRole;
            if (had.timeText != want.timeText)
                roles << TimeTextRole << AccessibleNameRole;
            if (had.detail != want.detail)
                roles << DetailRole;
            if (had.messageCount != want.messageCount)
                roles << MessageCountRole;
            if (had.isSelected != want.isSelected)
                roles << IsSelectedRole;
            m_rows[i] = want;
            emit dataChanged(index(i), index(i), roles);
        }
    }
    if (m_rows.size() != before)
        emit countChanged();
}

void AssistantHistoryPanelModel::updateSelection()
{
    const auto current = m_s.assistant ? m_s.assistant->currentConversationID() : std::nullopt;
    for (int i = 0; i < m_rows.size(); ++i) {
        const bool selected = current && *current == m_rows[i].id;
        if (m_rows[i].isSelected != selected) {
            m_rows[i].isSelected = selected;
            emit dataChanged(index(i), index(i), {IsSelectedRole});
        }
    }
}

void AssistantHistoryPanelModel::onStoreChanged()
{
    // A question asked of a list that is gone (another account's, or one already without the
    // conversation or day) no longer applies: the dialog closes.
    if (m_pending) {
        const Pending &p = *m_pending;
        const bool stale = p.generation != m_s.store->generation() ||
            (p.conversation ? !stored(p.conversation->id) : storedOnDay(p.day, p.zone).isEmpty());
        if (stale)
            setPending(std::nullopt);
    }
    refresh();
}

void AssistantHistoryPanelModel::armMidnight()
{
    const qint64 ms = std::max<qint64>(1, m_s.clock->now().msecsTo(nextDayStart()));
    // A day is far below the timer's limit; a late wake-up (sleep) fires at once.
    m_midnight.start(int(std::min<qint64>(ms, 25LL * 3600 * 1000)));
}

QDateTime AssistantHistoryPanelModel::nextDayStart() const
{
    return m_s.clock->now().toTimeZone(m_zone).date().addDays(1).startOfDay(m_zone);
}

// --- Actions

std::optional<SavedConversation> AssistantHistoryPanelModel::stored(const QUuid &id) const
{
    for (const SavedConversation &c : m_s.store->conversations()) {
        if (c.id == id)
            return c;
    }
    return std::nullopt;
}

QList<SavedConversation> AssistantHistoryPanelModel::storedOnDay(const QDateTime &day, const QTimeZone &zone) const
{
    const QDate d = day.toTimeZone(zone).date();
    QList<SavedConversation> out;
    for (const SavedConversation &c : m_s.store->conversations()) {
        if (c.startedAt.toTimeZone(zone).date() == d)
            out.append(c);
    }
    return out;
}

void AssistantHistoryPanelModel::open(const QString &id)
{
    const auto c = stored(QUuid::fromString(id));
    if (c && m_s.assistant)
        m_s.assistant->open(*c);
}

void AssistantHistoryPanelModel::newChat()
{
    if (m_s.assistant)
        m_s.assistant->reset();
}

void AssistantHistoryPanelModel::askDeleteConversation(const QString &id)
{
    const auto c = stored(QUuid::fromString(id));
    if (!c)
        return;
    setPending(Pending{c, {}, m_zone, m_s.store->generation()});
}

void AssistantHistoryPanelModel::askDeleteDay(const QString &key)
{
    for (const Row &r : std::as_const(m_rows)) {
        if (r.dayKey != key)
            continue;
        const auto c = stored(r.id);
        if (!c)
            return;
        const QDateTime start = c->startedAt.toTimeZone(m_zone).date().startOfDay(m_zone);
        setPending(Pending{std::nullopt, start, m_zone, m_s.store->generation()});
        return;
    }
}

void AssistantHistoryPanelModel::confirmDelete()
{
    if (!m_pending)
        return;
    const Pending p = *m_pending;
    setPending(std::nullopt);
    // The list was replaced since the question was asked: the yes was not given to this list.
    if (p.generation != m_s.store->generation())
        return;
    const auto current = m_s.assistant ? m_s.assistant->currentConversationID() : std::nullopt;
    if (p.conversation) {
        m_s.store->remove(p.conversation->id);
        if (current && *current == p.conversation->id)
            m_s.assistant->reset();
        return;
    }
    // The whole day goes, the conversations a search hides too, so all of them are checked.
    QList<QUuid> ids;
    for (const SavedConversation &c : storedOnDay(p.day, p.zone))
        ids << c.id;
    m_s.store->removeDay(p.day, p.zone);
    if (current && ids.contains(*current))
        m_s.assistant->reset();
}

void AssistantHistoryPanelModel::dismissDelete()
{
    setPending(std::nullopt);
}

void AssistantHistoryPanelModel::setPending(std::optional<Pending> pending)
{
    if (!pending && !m_pending)
        return;
    m_pending = std::move(pending);
    emit pendingChanged();
}

QString AssistantHistoryPanelModel::pendingID() const
{
    if (!m_pending)
        return {};
    if (m_pending->conversation)
        return QStringLiteral("c-") + idText(m_pending->conversation->id);
    return dayKey(m_pending->day);
}

QString AssistantHistoryPanelModel::confirmTitle() const
{
    if (!m_pending)
        return {};
    if (m_pending->conversation)
        return QStringLiteral("Delete this conversation?");
    return QStringLiteral("Delete all of ") + AssistantHistoryStore::dayLabel(m_pending->day, m_s.clock->now(), m_pending->zone) +
        QStringLiteral("?");
}

QString AssistantHistoryPanelModel::confirmMessage() const
{
    if (!m_pending)
        return {};
    if (m_pending->conversation)
        return conversationConfirmMessage(stored(m_pending->conversation->id).value_or(*m_pending->conversation));
    return dayConfirmMessage(int(storedOnDay(m_pending->day, m_pending->zone).size()),
                             AssistantHistoryStore::dayLabel(m_pending->day, m_s.clock->now(), m_pending->zone));
}
