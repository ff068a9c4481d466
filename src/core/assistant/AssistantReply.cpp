#include "AssistantReply.h"

#include "foundation/Graphemes.h"
#include "foundation/Pages.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <cctype>
#include <cmath>

// --- Proposals

AssistantProposal AssistantProposal::startSession(const QString &goal, int minutes)
{
    AssistantProposal p;
    p.kind = Kind::startSession;
    p.title = goal;
    p.minutes = minutes;
    return p;
}

AssistantProposal AssistantProposal::addEvent(const QString &title, const QDateTime &start, int minutes)
{
    AssistantProposal p;
    p.kind = Kind::addEvent;
    p.title = title;
    p.date = start;
    p.minutes = minutes;
    return p;
}

AssistantProposal AssistantProposal::completeStep(const QUuid &id, const QString &text)
{
    AssistantProposal p;
    p.kind = Kind::completeStep;
    p.id = id.toString(QUuid::WithoutBraces);
    p.title = text;
    return p;
}

AssistantProposal AssistantProposal::checkOffAssignment(const QString &id, const QString &title)
{
    AssistantProposal p;
    p.kind = Kind::checkOffAssignment;
    p.id = id;
    p.title = title;
    return p;
}

AssistantProposal AssistantProposal::addReminder(const QString &title, std::optional<QDateTime> due)
{
    AssistantProposal p;
    p.kind = Kind::addReminder;
    p.title = title;
    p.date = std::move(due);
    return p;
}

AssistantProposal AssistantProposal::completeHabit(const QUuid &id, const QString &name)
{
    AssistantProposal p;
    p.kind = Kind::completeHabit;
    p.id = id.toString(QUuid::WithoutBraces);
    p.title = name;
    return p;
}

AssistantProposal AssistantProposal::completeReminder(const QString &id, const QString &title)
{
    AssistantProposal p;
    p.kind = Kind::completeReminder;
    p.id = id;
    p.title = title;
    return p;
}

AssistantProposal AssistantProposal::moveReminder(const QString &id, const QString &title, const QDateTime &due)
{
    AssistantProposal p;
    p.kind = Kind::moveReminder;
    p.id = id;
    p.title = title;
    p.date = due;
    return p;
}

AssistantProposal AssistantProposal::addNote(const QString &title, const QString &body)
{
    AssistantProposal p;
    p.kind = Kind::addNote;
    p.title = title;
    p.body = body;
    return p;
}

AssistantProposal AssistantProposal::openPage(const QString &tab, const QString &name)
{
    AssistantProposal p;
    p.kind = Kind::openPage;
    p.body = tab;
    p.title = name;
    return p;
}

AssistantProposal AssistantProposal::musicCommand(MusicCommand command)
{
    AssistantProposal p;
    p.kind = Kind::music;
    p.music = command;
    return p;
}

AssistantProposal AssistantProposal::pause()
{
    AssistantProposal p;
    p.kind = Kind::pauseSession;
    return p;
}

AssistantProposal AssistantProposal::resume()
{
    AssistantProposal p;
    p.kind = Kind::resumeSession;
    return p;
}

namespace AssistantReader {

namespace {
constexpr int kSayLimit = 600;

// A text the AI supplied: only a JSON string counts; trimmed, then cut.
QString aiText(const QJsonObject &o, const QString &key, int limit)
{
    const QJsonValue v = o.value(key);
    return v.isString() ? Graphemes::left(v.toString().trimmed(), limit) : QString();
}

// The 0-based index a "number" names in a list of `size`, compared as a double before any
// conversion so 1e20 or -3 never reach an int.
std::optional<qsizetype> indexOf(const QJsonObject &o, qsizetype size)
{
    const QJsonValue v = o.value(QStringLiteral("number"));
    if (!v.isDouble())
        return std::nullopt;
    const double n = std::trunc(v.toDouble());
    if (!(n >= 1.0) || n > double(size))
        return std::nullopt;
    return qsizetype(n) - 1;
}

std::optional<AssistantProposal> readAction(const QJsonObject &a, const QDateTime &now, const AssistantTurnLists &lists,
                                            const Flags &flags)
{
    const QJsonValue typeValue = a.value(QStringLiteral("type"));
    if (!typeValue.isString())
        return std::nullopt;
    const QString type = typeValue.toString();

    int minutes = 25;
    const QJsonValue m = a.value(QStringLiteral("minutes"));
    if (m.isDouble()) {
        const double whole = std::trunc(m.toDouble());
        if (!(whole >= 5.0 && whole <= 180.0))
            return std::nullopt;
        minutes = int(whole);
    }

    using P = AssistantProposal;
    if (type == QLatin1String("start_session")) {
        const QString goal = aiText(a, QStringLiteral("goal"), 110);
        if (goal.isEmpty())
            return std::nullopt;
        return P::startSession(goal, minutes);
    }
    if (type == QLatin1String("add_event")) {
        const QString title = aiText(a, QStringLiteral("title"), 100);
        const auto start = AssistantTurn::localTime(a.value(QStringLiteral("start")), now);
        if (title.isEmpty() || !start)
            return std::nullopt;
        return P::addEvent(title, *start, minutes);
    }
    if (type == QLatin1String("add_reminder")) {
        const QString title = aiText(a, QStringLiteral("title"), 100);
        if (title.isEmpty())
            return std::nullopt;
        const QJsonValue due = a.value(QStringLiteral("due"));
        if (due.isUndefined() || due.isNull())
            return P::addReminder(title, std::nullopt);
        const auto date = AssistantTurn::localTime(due, now);
        if (!date)
            return std::nullopt;
        return P::addReminder(title, date);
    }
    if (type == QLatin1String("complete_step")) {
        const auto i = indexOf(a, lists.steps.size());
        if (!i || lists.steps[*i].isDone)
            return std::nullopt;
        return P::completeStep(lists.steps[*i].id, Graphemes::left(lists.steps[*i].text, 110));
    }
    if (type == QLatin1String("check_off_assignment")) {
        const auto i = indexOf(a, lists.assignments.size());
        if (!i)
            return std::nullopt;
        return P::checkOffAssignment(lists.assignments[*i].id, Graphemes::left(lists.assignments[*i].title, 110));
    }
    if (type == QLatin1String("complete_habit")) {
        const auto i = indexOf(a, lists.habits.size());
        if (!i)
            return std::nullopt;
        return P::completeHabit(lists.habits[*i].id, Graphemes::left(lists.habits[*i].name, 80));
    }
    if (type == QLatin1String("complete_reminder")) {
        const auto i = indexOf(a, lists.reminders.size());
        if (!i)
            return std::nullopt;
        return P::completeReminder(lists.reminders[*i].id, Graphemes::left(lists.reminders[*i].title, 100));
    }
    if (type == QLatin1String("move_reminder")) {
        const auto i = indexOf(a, lists.reminders.size());
        if (!i)
            return std::nullopt;
        const auto due = AssistantTurn::localTime(a.value(QStringLiteral("due")), now);
        if (!due)
            return std::nullopt;
        return P::moveReminder(lists.reminders[*i].id, Graphemes::left(lists.reminders[*i].title, 100), *due);
    }
    if (type == QLatin1String("add_note")) {
        const QString title = aiText(a, QStringLiteral("title"), 80);
        const QString body = aiText(a, QStringLiteral("body"), 2000);
        if (title.isEmpty() && body.isEmpty())
            return std::nullopt;
        return P::addNote(title, body);
    }
    if (type == QLatin1String("open_page")) {
        const QJsonValue page = a.value(QStringLiteral("page"));
        if (!page.isString())
            return std::nullopt;
        const auto entry = openablePage(page.toString().toLower());
        if (!entry)
            return std::nullopt;
        return P::openPage(entry->tab, entry->name);
    }
    if (type == QLatin1String("music")) {
        const QJsonValue c = a.value(QStringLiteral("command"));
        if (!flags.canControlMusic || !c.isString())
            return std::nullopt;
        const QString command = c.toString();
        if (command == QLatin1String("play_pause"))
            return P::musicCommand(P::MusicCommand::playPause);
        if (command == QLatin1String("next"))
            return P::musicCommand(P::MusicCommand::next);
        if (command == QLatin1String("previous"))
            return P::musicCommand(P::MusicCommand::previous);
        return std::nullopt;
    }
    if (type == QLatin1String("pause_session"))
        return flags.canPause ? std::optional(P::pause()) : std::nullopt;
    if (type == QLatin1String("resume_session"))
        return flags.canResume ? std::optional(P::resume()) : std::nullopt;
    return std::nullopt;
}
// Qt's reader lets unknown escapes through ("\\q" reads as "q"); JSON allows only these.
bool escapesAreValid(const QString &body)
{
    for (qsizetype i = 0; i < body.size(); ++i) {
        if (body[i] != QLatin1Char('\\'))
            continue;
        if (++i >= body.size())
            return false;
        const QChar c = body[i];
        if (c == QLatin1Char('u')) {
            for (int k = 1; k <= 4; ++k) {
                if (i + k >= body.size() || !isxdigit(body[i + k].toLatin1()))
                    return false;
            }
            i += 4;
        } else if (!QStringLiteral("\"\\/bfnrt").contains(c)) {
            return false;
        }
    }
    return true;
}
} // namespace

std::optional<Page> openablePage(const QString &word)
{
    for (const Pages::Page &p : Pages::all()) {
        if (!p.assistantWord.isEmpty() && p.assistantWord == word)
            return Page{p.id, p.spokenTitle};
    }
    return std::nullopt;
}

AssistantReply parseReply(const QString &reply, const QDateTime &now, const AssistantTurnLists &lists, const Flags &flags)
{
    const QString text = reply.trimmed();
    const qsizetype open = text.indexOf(QLatin1Char('{'));
    const qsizetype close = text.lastIndexOf(QLatin1Char('}'));
    if (open < 0 || close < 0 || close <= open)
        return {plainSpeech(text), std::nullopt};

    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text.mid(open, close - open + 1).toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return {plainSpeech(text), std::nullopt};

    const QJsonObject o = doc.object();
    AssistantReply out;
    out.say = aiText(o, QStringLiteral("say"), kSayLimit);
    const QJsonValue action = o.value(QStringLiteral("action"));
    if (action.isObject())
        out.proposal = readAction(action.toObject(), now, lists, flags);
    return out;
}

QString plainSpeech(const QString &text)
{
    static const QRegularExpression sayKey(QStringLiteral("\"say\"\\s*:\\s*\""));
    const QRegularExpressionMatch match = sayKey.match(text);
    if (!match.hasMatch()) {
        QString rest = text;
        rest.remove(QStringLiteral("```json"));
        rest.remove(QStringLiteral("```"));
        rest = rest.trimmed();
        if (rest.startsWith(QLatin1Char('{')) || rest.startsWith(QLatin1Char('[')))
            return kApology;
        return Graphemes::left(rest, kSayLimit);
    }

    QString body;
    bool closed = false;
    for (qsizetype i = match.capturedEnd(); i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('\\')) {
            body += c;
            if (i + 1 < text.size())
                body += text[++i];
            continue;
        }
        if (c == QLatin1Char('"')) {
            closed = true;
            break;
        }
        body += c;
    }

    QString value = body;
    const QJsonDocument decoded = QJsonDocument::fromJson(QStringLiteral("[\"%1\"]").arg(body).toUtf8());
    if (escapesAreValid(body) && decoded.isArray() && decoded.array().size() == 1 && decoded.array().at(0).isString())
        value = decoded.array().at(0).toString();
    value = value.trimmed();

    if (!closed && !value.isEmpty()) {
        qsizetype last = -1;
        for (QChar end : {QLatin1Char('.'), QLatin1Char('!'), QLatin1Char('?')})
            last = std::max(last, value.lastIndexOf(end));
        if (last >= 0)
            value = value.left(last + 1);
    }
    return Graphemes::left(value, kSayLimit);
}

std::optional<bool> confirmation(const QString &utterance)
{
    static const QSet<QString> noWords{QStringLiteral("no"),   QStringLiteral("nope"),  QStringLiteral("nah"),
                                       QStringLiteral("not"),  QStringLiteral("dont"),  QStringLiteral("cancel"),
                                       QStringLiteral("skip"), QStringLiteral("never"), QStringLiteral("stop")};
    static const QSet<QString> yesWords{QStringLiteral("yes"),     QStringLiteral("yeah"),   QStringLiteral("yep"),
                                        QStringLiteral("sure"),    QStringLiteral("ok"),     QStringLiteral("okay"),
                                        QStringLiteral("start"),   QStringLiteral("go"),     QStringLiteral("add"),
                                        QStringLiteral("confirm"), QStringLiteral("please"), QStringLiteral("do")};
    QString text = utterance.toLower();
    text.remove(QChar(0x0027));
    text.remove(QChar(0x2019));

    QStringList words;
    QString word;
    for (QChar c : text) {
        if (c.isLetter()) {
            word += c;
        } else if (!word.isEmpty()) {
            words.append(word);
            word.clear();
        }
    }
    if (!word.isEmpty())
        words.append(word);

    if (words.isEmpty() || words.size() > 5)
        return std::nullopt;
    for (const QString &w : words) {
        if (noWords.contains(w))
            return false;
    }
    for (const QString &w : words) {
        if (yesWords.contains(w))
            return true;
    }
    return std::nullopt;
}

} // namespace AssistantReader
