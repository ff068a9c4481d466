#include "AssistantHistoryStore.h"
#include "platform/Installed.h"

#include "account/CurrentAccount.h"
#include "foundation/DataFolder.h"
#include "foundation/DateText.h"
#include "foundation/Graphemes.h"
#include "foundation/JsonFile.h"
#include "foundation/LogCategories.h"
#include "foundation/TrimBlanks.h"
#include "platform/AtomicFile.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <algorithm>

namespace {
AssistantHistoryStore *g_shared = nullptr;

QString uuidText(const QUuid &id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

std::optional<QUuid> readUuid(const QJsonValue &v)
{
    static const QRegularExpression form(
        QStringLiteral("^[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}$"));
    if (!v.isString() || !form.match(v.toString()).hasMatch())
        return std::nullopt;
    const QUuid id = QUuid::fromString(v.toString());
    if (id.isNull() && v.toString() != QStringLiteral("00000000-0000-0000-0000-000000000000"))
        return std::nullopt;
    return id;
}

// A JSON string literal, quotes included.
QByteArray jsonString(const QString &s)
{
    const QByteArray array = QJsonDocument(QJsonArray{s}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

QDate dayIn(const QDateTime &t, const QTimeZone &zone)
{
    return t.toTimeZone(zone).date();
}
} // namespace

// --- Conversations

QString SavedConversation::title() const
{
    QString text;
    const auto student = std::find_if(messages.begin(), messages.end(), [](const StoredMessage &m) { return m.isStudent; });
    if (student != messages.end())
        text = student->text;
    else if (!messages.isEmpty())
        text = messages.first().text;

    // The first non-empty line, chosen before trimming.
    QString line = text;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        const bool end = i == text.size();
        if (end || isLineBreak(text[i])) {
            if (i > start) {
                line = text.mid(start, i - start);
                break;
            }
            // "\r\n" is one break.
            start = i + 1;
        }
    }
    line = trimSpacesAndTabs(line);
    if (line.isEmpty())
        return QStringLiteral("New chat");
    if (Graphemes::count(line) <= 48)
        return line;
    return trimSpacesAndTabs(Graphemes::left(line, 47)) + QChar(0x2026);
}

AssistantHistoryStore::AssistantHistoryStore(const CurrentAccount *account, QObject *parent) : QObject(parent), m_account(account)
{}

AssistantHistoryStore::~AssistantHistoryStore()
{
    if (g_shared == this)
        g_shared = nullptr;
}

AssistantHistoryStore *AssistantHistoryStore::shared()
{
    return installedInstance(g_shared, "AssistantHistoryStore");
}

void AssistantHistoryStore::setShared(AssistantHistoryStore *instance)
{
    g_shared = instance;
}

void AssistantHistoryStore::setConversations(const QList<SavedConversation> &conversations)
{
    if (m_conversations == conversations)
        return;
    m_conversations = conversations;
    ++m_generation;
    emit conversationsChanged();
}

void AssistantHistoryStore::record(const StoredMessage &message, const QUuid &conversation)
{
    const auto it = std::find_if(m_conversations.begin(), m_conversations.end(),
                                 [&](const SavedConversation &c) { return c.id == conversation; });
    if (it != m_conversations.end()) {
        it->messages.append(message);
    } else {
        m_conversations.prepend(SavedConversation{conversation, message.date, {message}});
        while (m_conversations.size() > kLimit)
            m_conversations.removeLast();
    }
    emit conversationsChanged();
    save();
}

void AssistantHistoryStore::remove(const QUuid &conversation)
{
    const auto n = m_conversations.removeIf([&](const SavedConversation &c) { return c.id == conversation; });
    if (n > 0)
        emit conversationsChanged();
    save();
}

void AssistantHistoryStore::removeDay(const QDateTime &day, const QTimeZone &zone)
{
    const QDate d = dayIn(day, zone);
    const auto n = m_conversations.removeIf([&](const SavedConversation &c) { return dayIn(c.startedAt, zone) == d; });
    if (n > 0)
        emit conversationsChanged();
    save();
}

// --- File

QString AssistantHistoryStore::filePath() const
{
    if (!m_account->userID())
        return {};
    return DataFolder::file(QStringLiteral("assistant-history") + m_account->suffix() + QStringLiteral(".json"));
}

QList<SavedConversation> AssistantHistoryStore::load()
{
    const QString path = filePath();
    m_unreadablePath.clear();
    if (path.isEmpty())
        return {};
    const JsonFile::ReadResult r = JsonFile::read(path);
    if (r.status == JsonFile::ReadStatus::Missing)
        return {};
    if (r.status == JsonFile::ReadStatus::Ok) {
        if (auto list = decode(r.bytes))
            return *list;
    }
    // What cannot be read is kept aside, never overwritten by the next save.
    if (JsonFile::setAsideUnreadable(path).isEmpty())
        m_unreadablePath = path;
    qCWarning(lcAssistant) << "the assistant history could not be read and was set aside";
    return {};
}

std::optional<QString> AssistantHistoryStore::save()
{
    const QString path = filePath();
    if (path.isEmpty())
        return std::nullopt;
    const std::optional<QString> failure = write(path);
    emit saveFinished(path, failure.value_or(QString()));
    return failure;
}

bool AssistantHistoryStore::saveAgain(const QString &path)
{
    if (path.isEmpty() || filePath() != path)
        return false;
    save();
    return true;
}

std::optional<QString> AssistantHistoryStore::write(const QString &path)
{
    if (m_unreadablePath == path) {
        if (JsonFile::setAsideUnreadable(path).isEmpty() && QFile::exists(path)) {
            const QString reason = QStringLiteral("the unreadable history file could not be set aside");
            qCWarning(lcAssistant) << "AssistantHistoryStore: couldn't save:" << reason;
            return reason;
        }
        m_unreadablePath.clear();
    }
    QString error;
    if (!AtomicFile::writePrivate(path, encode(m_conversations), &error)) {
        qCWarning(lcAssistant) << "AssistantHistoryStore: couldn't save:" << error;
        return error;
    }
    if (!QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        const QString reason = QStringLiteral("the file's permissions could not be set");
        qCWarning(lcAssistant) << "AssistantHistoryStore: couldn't save:" << reason;
        return reason;
    }
    return std::nullopt;
}

QString AssistantHistoryStore::dateText(const QDateTime &date)
{
    return date.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"));
}

std::optional<QDateTime> AssistantHistoryStore::readDate(const QString &text)
{
    // Whole seconds only: Qt's ISO reader would also take fractions and offsets.
    static const QRegularExpression form(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}Z$"));
    if (!form.match(text).hasMatch())
        return std::nullopt;
    const QDate d = QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd"));
    const QTime t = QTime::fromString(text.mid(11, 8), QStringLiteral("HH:mm:ss"));
    if (!d.isValid() || !t.isValid())
        return std::nullopt;
    return QDateTime(d, t, Qt::UTC);
}

QByteArray AssistantHistoryStore::encode(const QList<SavedConversation> &conversations)
{
    // Written by hand to keep the members in their order.
    QByteArray out = "[";
    for (qsizetype i = 0; i < conversations.size(); ++i) {
        const SavedConversation &c = conversations[i];
        if (i > 0)
            out += ',';
        out += "{\"id\":" + jsonString(uuidText(c.id)) + ",\"startedAt\":" + jsonString(dateText(c.startedAt)) + ",\"messages\":[";
        for (qsizetype j = 0; j < c.messages.size(); ++j) {
            const StoredMessage &m = c.messages[j];
            if (j > 0)
                out += ',';
            out += "{\"id\":" + jsonString(uuidText(m.id)) + ",\"isStudent\":" + (m.isStudent ? "true" : "false") +
                ",\"text\":" + jsonString(m.text) + ",\"date\":" + jsonString(dateText(m.date)) + "}";
        }
        out += "]}";
    }
    out += "]";
    return out;
}

std::optional<QList<SavedConversation>> AssistantHistoryStore::decode(const QByteArray &bytes)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray())
        return std::nullopt;
    QList<SavedConversation> list;
    for (const QJsonValue &cv : doc.array()) {
        if (!cv.isObject())
            return std::nullopt;
        const QJsonObject c = cv.toObject();
        const auto id = readUuid(c.value(QStringLiteral("id")));
        const QJsonValue started = c.value(QStringLiteral("startedAt"));
        const auto startedAt = started.isString() ? readDate(started.toString()) : std::nullopt;
        const QJsonValue messages = c.value(QStringLiteral("messages"));
        if (!id || !startedAt || !messages.isArray())
            return std::nullopt;
        SavedConversation conversation{*id, *startedAt, {}};
        for (const QJsonValue &mv : messages.toArray()) {
            if (!mv.isObject())
                return std::nullopt;
            const QJsonObject m = mv.toObject();
            const auto mid = readUuid(m.value(QStringLiteral("id")));
            const QJsonValue student = m.value(QStringLiteral("isStudent"));
            const QJsonValue text = m.value(QStringLiteral("text"));
            const QJsonValue date = m.value(QStringLiteral("date"));
            const auto when = date.isString() ? readDate(date.toString()) : std::nullopt;
            if (!mid || !student.isBool() || !text.isString() || !when)
                return std::nullopt;
            conversation.messages.append(StoredMessage{*mid, student.toBool(), text.toString(), *when});
        }
        list.append(conversation);
    }
    return list;
}

// --- History list

bool AssistantHistoryStore::matches(const QString &text, const QString &query)
{
    auto fold = [](const QString &s) {
        const QString decomposed = s.normalized(QString::NormalizationForm_KD);
        QString out;
        out.reserve(decomposed.size());
        for (QChar c : decomposed) {
            if (c.category() != QChar::Mark_NonSpacing)
                out += c;
        }
        return out.toCaseFolded();
    };
    return fold(text).contains(fold(query));
}

QList<HistoryDay> AssistantHistoryStore::grouped(const QList<SavedConversation> &conversations, const QString &query,
                                                 const QDateTime &now, const QTimeZone &zone)
{
    const QString q = query.trimmed();
    QList<SavedConversation> kept;
    for (const auto &c : conversations) {
        if (q.isEmpty() ||
            std::any_of(c.messages.begin(), c.messages.end(), [&](const StoredMessage &m) { return matches(m.text, q); }))
            kept.append(c);
    }
    QList<QDate> days;
    for (const auto &c : kept) {
        const QDate d = dayIn(c.startedAt, zone);
        if (!days.contains(d))
            days.append(d);
    }
    std::sort(days.begin(), days.end(), std::greater<QDate>());
    QList<HistoryDay> out;
    for (const QDate &d : days) {
        QList<SavedConversation> ofDay;
        for (const auto &c : kept) {
            if (dayIn(c.startedAt, zone) == d)
                ofDay.append(c);
        }
        std::stable_sort(ofDay.begin(), ofDay.end(),
                         [](const SavedConversation &a, const SavedConversation &b) { return a.startedAt > b.startedAt; });
        const QDateTime start = d.startOfDay(zone);
        out.append(HistoryDay{start, dayLabel(start, now, zone), ofDay});
    }
    return out;
}

QString AssistantHistoryStore::dayLabel(const QDateTime &day, const QDateTime &now, const QTimeZone &zone)
{
    const QDate d = dayIn(day, zone);
    const QDate today = dayIn(now, zone);
    if (d == today)
        return QStringLiteral("Today");
    if (d == today.addDays(-1))
        return QStringLiteral("Yesterday");
    // Written in the zone the day was counted in, which need not be the process's.
    return DateText::skeleton(day, d.year() == today.year() ? QStringLiteral("EEEEMMMMd") : QStringLiteral("EEEEMMMMdy"), zone);
}
