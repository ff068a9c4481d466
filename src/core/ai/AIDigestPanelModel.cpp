#include "AIDigestPanelModel.h"

#include "coursework/CanvasAPIManager.h"
#include "foundation/Clock.h"
#include "foundation/DateText.h"

// --- Blocks

AIDigestBlockModel::AIDigestBlockModel(QObject *parent) : QAbstractListModel(parent)
{}

int AIDigestBlockModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_blocks.size());
}

namespace {
AIDigestBlockModel::BlockKind blockKind(LegalMarkdown::Block::Kind kind)
{
    using K = LegalMarkdown::Block::Kind;
    using B = AIDigestBlockModel::BlockKind;
    switch (kind) {
    case K::Heading:
        return B::Heading;
    case K::Paragraph:
        return B::Paragraph;
    case K::Bullet:
        return B::Bullet;
    case K::Numbered:
        return B::Numbered;
    case K::Quote:
        return B::Quote;
    case K::Table:
        return B::Table;
    case K::Rule:
        return B::Rule;
    }
    return B::Paragraph;
}

QVariantList richCells(const QStringList &cells)
{
    QVariantList out;
    for (const QString &c : cells)
        out.append(LegalMarkdown::inlineRichText(c));
    return out;
}
} // namespace

QVariant AIDigestBlockModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const LegalMarkdown::Block &b = m_blocks.at(index.row());
    switch (role) {
    case KindRole:
        return int(blockKind(b.kind));
    case LevelRole:
        return b.level;
    case MarkerRole:
        return b.marker;
    case RichTextRole:
        return LegalMarkdown::inlineRichText(b.text);
    case HeaderRole:
        return richCells(b.header);
    case RowsRole: {
        QVariantList rows;
        for (const QStringList &r : b.rows)
            rows.append(QVariant(richCells(r)));
        return rows;
    }
    default:
        return {};
    }
}

QHash<int, QByteArray> AIDigestBlockModel::roleNames() const
{
    return {
        {KindRole, "kind"},         {LevelRole, "level"},   {MarkerRole, "marker"},
        {RichTextRole, "richText"}, {HeaderRole, "header"}, {RowsRole, "rows"},
    };
}

void AIDigestBlockModel::setText(const QString &markdown)
{
    if (markdown == m_text && !m_blocks.isEmpty())
        return;
    beginResetModel();
    m_text = markdown;
    m_blocks = markdown.isEmpty() ? QList<LegalMarkdown::Block>() : LegalMarkdown::parse(markdown);
    endResetModel();
}

// --- Panel

AIDigestPanelModel::AIDigestPanelModel(AITaskFormatter *formatter, AIDigestStore *store, Clock *clock, QObject *parent)
    : QObject(parent), m_formatter(formatter), m_store(store), m_clock(clock), m_blocks(this)
{
    m_sources.openReminders = [] { return QList<AppleReminder>(); };
    m_sources.assignments = [] { return QList<CanvasAssignment>(); };
    m_sources.upcomingEvents = [] { return QList<AppleCalendarEvent>(); };

    connect(m_formatter.data(), &AITaskFormatter::providerChanged, this, &AIDigestPanelModel::textsChanged);
    connect(m_store.data(), &AIDigestStore::remindersChanged, this, [this] {
        if (m_kind == Kind::Reminders)
            refreshDigest();
    });
    connect(m_store.data(), &AIDigestStore::weekChanged, this, [this] {
        if (m_kind == Kind::Week)
            refreshDigest();
    });
    refreshDigest();
}

void AIDigestPanelModel::setKind(Kind kind)
{
    if (m_kind == kind)
        return;
    m_kind = kind;
    emit kindChanged();
    refreshDigest();
}

std::optional<AIDigestStore::Digest> AIDigestPanelModel::digest() const
{
    if (!m_store)
        return std::nullopt;
    return m_kind == Kind::Reminders ? m_store->reminders() : m_store->week();
}

void AIDigestPanelModel::refreshDigest()
{
    const auto d = digest();
    m_blocks.setText(d ? d->text : QString());
    emit digestChanged();
    emit textsChanged();
    emit stateChanged();
}

QString AIDigestPanelModel::title() const
{
    return m_kind == Kind::Reminders ? QStringLiteral("Reminders digest") : QStringLiteral("Week digest");
}

QString AIDigestPanelModel::disclosure() const
{
    const auto provider = m_formatter ? m_formatter->provider() : std::nullopt;
    const QString service = provider ? AITaskFormatter::providerName(*provider) : QStringLiteral("your AI service");
    if (m_kind == Kind::Reminders)
        return QStringLiteral("Sends your open reminders' titles, due dates, lists and priority (never their notes) to ") +
            service + QStringLiteral(" to sort out what to do first.");
    return QStringLiteral("Sends the titles and times of this week's Canvas assignments and calendar events to ") + service +
        QStringLiteral(" to plan your week.");
}

QString AIDigestPanelModel::buttonTitle() const
{
    if (hasDigest())
        return QStringLiteral("Write Again");
    return m_kind == Kind::Reminders ? QStringLiteral("Write Digest") : QStringLiteral("Plan My Week");
}

QString AIDigestPanelModel::state() const
{
    if (m_isWriting)
        return QStringLiteral("writing");
    if (m_error)
        return QStringLiteral("failed");
    return hasDigest() ? QStringLiteral("written") : QStringLiteral("idle");
}

QString AIDigestPanelModel::errorText() const
{
    return m_error ? m_error->errorDescription().value_or(QString()) : QString();
}

bool AIDigestPanelModel::opensSettings(AITaskFormatter::FormatterError::Kind kind)
{
    using FE = AITaskFormatter::FormatterError;
    return kind == FE::InvalidKey || kind == FE::Disabled || kind == FE::AgeUnknown || kind == FE::MissingAPIKey ||
        kind == FE::UnrecognizedKey;
}

bool AIDigestPanelModel::showsOpenSettings() const
{
    return m_error && opensSettings(m_error->kind);
}

QString AIDigestPanelModel::footerText() const
{
    const auto d = digest();
    if (!d)
        return QString();
    const auto provider = m_formatter ? m_formatter->provider() : std::nullopt;
    const QString name = provider ? AITaskFormatter::providerName(*provider) : QStringLiteral("AI");
    return QStringLiteral("Written by ") + name + QLatin1Char(' ') + DateText::relative(d->written, m_clock->now()) +
        QStringLiteral(". Check anything important against the original.");
}

void AIDigestPanelModel::setIsWriting(bool on)
{
    if (m_isWriting == on)
        return;
    m_isWriting = on;
    emit isWritingChanged();
    emit stateChanged();
}

void AIDigestPanelModel::setError(std::optional<AITaskFormatter::FormatterError> error)
{
    if (m_error == error)
        return;
    m_error = error;
    emit errorChanged();
    emit stateChanged();
}

void AIDigestPanelModel::run()
{
    if (m_isWriting || !m_formatter || !m_store)
        return;
    setIsWriting(true);
    setError(std::nullopt);

    // The request outlives the panel: a digest that arrives after the panel left the screen
    // still goes into the store, unless another account was activated meanwhile.
    const quint64 generation = m_store->generation();
    const Kind kind = m_kind;
    QPointer<AIDigestStore> store = m_store;
    QPointer<AIDigestPanelModel> self(this);
    Clock *clock = m_clock;
    auto done = [self, store, generation, kind, clock](const AITaskFormatter::TextResult &result) {
        const bool current = store && store->generation() == generation;
        if (current) {
            if (const auto *text = std::get_if<QString>(&result)) {
                const AIDigestStore::Digest d{*text, clock->now()};
                if (kind == Kind::Reminders)
                    store->setReminders(d);
                else
                    store->setWeek(d);
            }
        }
        if (!self)
            return;
        if (current) {
            if (const auto *e = std::get_if<AITaskFormatter::FormatterError>(&result))
                self->setError(*e);
        }
        self->setIsWriting(false);
    };
    const QDateTime now = m_clock->now();
    if (kind == Kind::Reminders)
        m_formatter->remindersDigest(digestReminders(m_sources.openReminders()), now, done);
    else
        m_formatter->weekDigest(weekItems(m_sources.assignments(), m_sources.upcomingEvents(), now), now, done);
}

void AIDigestPanelModel::openSettings()
{
    if (m_sources.selectTab)
        m_sources.selectTab(QStringLiteral("customize"));
}

bool AIDigestPanelModel::openLink(const QString &address)
{
    const QUrl url(address, QUrl::StrictMode);
    if (!LegalMarkdown::mayOpenExternally(url))
        return false;
    emit linkActivated(url);
    return true;
}

QList<AITaskFormatter::DigestReminder> AIDigestPanelModel::digestReminders(const QList<AppleReminder> &reminders)
{
    QList<AITaskFormatter::DigestReminder> out;
    for (const AppleReminder &r : reminders) {
        AITaskFormatter::DigestReminder d;
        d.title = r.title;
        d.due = r.due;
        d.hasDueTime = r.hasDueTime;
        d.list = r.listTitle;
        d.priority = r.priority == ReminderPriority::None ? QString() : r.priorityText().toLower();
        out.append(d);
    }
    return out;
}

QList<AITaskFormatter::DigestItem> AIDigestPanelModel::weekItems(const QList<CanvasAssignment> &assignments,
                                                                 const QList<AppleCalendarEvent> &events, const QDateTime &now)
{
    using Item = AITaskFormatter::DigestItem;
    const QDate today = now.toLocalTime().date();
    const QDateTime start = today.startOfDay();
    const QDate last = today.addDays(7);
    const QDateTime end = last.isValid() ? last.startOfDay() : start;
    QList<Item> out;
    for (const CanvasAssignment &a : assignments) {
        if (!a.dueDate || *a.dueDate < start || *a.dueDate >= end)
            continue;
        Item item;
        item.kind = Item::Kind::Canvas;
        item.start = *a.dueDate;
        item.title = a.title;
        item.detail = a.courseName;
        out.append(item);
    }
    for (const AppleCalendarEvent &e : events) {
        if (!(e.end > start && e.start < end))
            continue;
        Item item;
        item.kind = Item::Kind::Calendar;
        item.start = e.start;
        item.end = e.end;
        item.isAllDay = e.isAllDay;
        item.title = e.title;
        out.append(item);
    }
    return out;
}
