// The fixed prompt texts, the user messages built from the student's material, and the
// readers that turn a reply into a bounded result.
#include "AITaskFormatter.h"
#include "foundation/DateText.h"
#include "foundation/Pages.h"
#include "foundation/TrimBlanks.h"

#include <QLocale>
#include <algorithm>

namespace {

QString joined(const QStringList &lines)
{
    return lines.join(QLatin1Char('\n'));
}

QStringList nonEmptyLines(const QString &text)
{
    QStringList out;
    QString current;
    for (const QChar c : text) {
        if (isLineBreak(c)) {
            if (!current.isEmpty())
                out.append(current);
            current.clear();
        } else {
            current.append(c);
        }
    }
    if (!current.isEmpty())
        out.append(current);
    return out;
}

// Trims blanks other than line breaks, and any extra characters given.
QString trimmedBlanks(const QString &text, const QString &extra = QString())
{
    const auto strip = [&](QChar c) { return (c.isSpace() && !isLineBreak(c)) || extra.contains(c); };
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && strip(text.at(start)))
        ++start;
    while (end > start && strip(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

} // namespace

// --- Session prompts

QString AITaskFormatter::userMessage(const QString &goal, const Context &context)
{
    QStringList lines;
    lines << QStringLiteral("Goal: ") + goal;
    lines << QStringLiteral("Session length: %1 minutes").arg(context.sessionMinutes);
    if (context.workspaceApp)
        lines << QStringLiteral("Working in: ") + *context.workspaceApp;
    if (!context.upcomingAssignments.isEmpty()) {
        lines << QStringLiteral("Upcoming Canvas assignments (reference only; use one only if the goal names it):");
        const QLocale locale;
        for (const CanvasAssignment &a : context.upcomingAssignments.mid(0, 8)) {
            QString line = QStringLiteral("- ") + a.title;
            if (!a.courseName.isEmpty())
                line += QStringLiteral(" (") + a.courseName + QStringLiteral(")");
            if (a.dueDate)
                line += QStringLiteral(", due ") + locale.toString(a.dueDate->toLocalTime(), QStringLiteral("ddd MMM d"));
            lines << line;
        }
    }
    return joined(lines);
}

QString AITaskFormatter::rephrasePrompt(qint64 minutes)
{
    return joined({
        QStringLiteral("You turn a student's rough focus-session goal into one clear goal they can finish in this session."),
        QString(),
        QStringLiteral("Students often type vague, lazy goals like \"do math\" or \"read book\". Rewrite the goal so it is:"),
        QStringLiteral("- Specific: name the exact task, the material and an amount (problems, pages, sections, paragraphs)."),
        QStringLiteral(
            "- Actionable: start with a concrete verb such as Complete, Draft, Read and annotate, Solve, Outline, Review."),
        QStringLiteral("- Achievable in about %1 minutes: scale the amount to the session length.").arg(minutes),
        QStringLiteral("- Motivating but plain: no hype, emojis or exclamation marks."),
        QString(),
        QStringLiteral("Keep the student's intent and subject. Never change the subject to something they didn't mention."),
        QString(),
        QStringLiteral(
            "Canvas assignments are reference only. Use one only when the goal names its subject, course, topic or title (for example \"precalc\", \"unit 1 review\" or \"spanish vocab\"). Never pick an assignment just because it is due soon. If the goal names a subject but no assignment matches, keep their subject and choose a realistic scope they can edit afterwards."),
        QString(),
        QStringLiteral(
            "If the goal doesn't say what the work is (random words, a name, a joke, gibberish, or something like \"lock in\" or \"work\"), don't guess. Reply with exactly: UNCLEAR"),
        QString(),
        QStringLiteral("Examples:"),
        QStringLiteral("do math -> Complete 15 practice problems for Calculus Chapter 4"),
        QStringLiteral("read book -> Read and annotate Chapter 3 of the Biology textbook"),
        QStringLiteral("essay -> Draft the introduction and first body paragraph of the history essay"),
        QStringLiteral("sarvel lockin -> UNCLEAR"),
        QStringLiteral("asdf -> UNCLEAR"),
        QString(),
        QStringLiteral(
            "Reply with the goal only (or UNCLEAR): one sentence, at most 110 characters, no quotation marks, no preamble."),
    });
}

QString AITaskFormatter::milestonesPrompt(qint64 minutes)
{
    const int count = minutes < 20 ? 3 : (minutes < 50 ? 4 : 5);
    return joined({
        QStringLiteral(
            "You break a student's focus-session goal into %1 small milestones they will tick off, in order, during a %2-minute session.")
            .arg(count)
            .arg(minutes),
        QString(),
        QStringLiteral("Each milestone:"),
        QStringLiteral("- Is one concrete step toward the goal, specific to its subject and material."),
        QStringLiteral("- Starts with a verb such as Read, Outline, Solve, Draft, Check or Review."),
        QStringLiteral("- Is sized so all of them together fit in about %1 minutes.").arg(minutes),
        QStringLiteral("- Is at most 60 characters, plain, with no emojis."),
        QString(),
        QStringLiteral("If the goal matches one of their upcoming Canvas assignments, use what that assignment involves."),
        QString(),
        QStringLiteral("Reply with the milestones only, one per line, no numbering, bullets or other text."),
    });
}

QString AITaskFormatter::videoPrompt()
{
    return QStringLiteral(
        "You decide whether a YouTube video is appropriate during a student's focus session. Say YES only if it is educational or clearly needed for schoolwork (lessons, lectures, tutorials, explainers, documentaries, how-tos, practice problems, language learning, assigned media). Say NO for entertainment, gaming, music videos, vlogs, reactions, pranks, shorts, highlights or anything mainly for fun. Answer on one line as \"YES: reason\" or \"NO: reason\", with a reason of at most 12 words.");
}

QString AITaskFormatter::videoMessage(const QString &title, const QString &channel, const QString &goal)
{
    return joined({
        QStringLiteral("Session goal: ") + (goal.isEmpty() ? QStringLiteral("not given") : goal),
        QStringLiteral("Video title: ") + title,
        QStringLiteral("Channel: ") + channel,
    });
}

AITaskFormatter::VideoVerdict AITaskFormatter::readVerdict(const QString &reply)
{
    VideoVerdict verdict;
    const QString text = reply.trimmed();
    verdict.isEducational = text.toUpper().startsWith(QStringLiteral("YES"));
    qsizetype i = 0;
    while (i < text.size() && text.at(i) == QLatin1Char(':'))
        ++i;
    if (i < text.size()) {
        const qsizetype colon = text.indexOf(QLatin1Char(':'), i + 1);
        if (colon >= 0)
            verdict.reason = trimmedBlanks(text.mid(colon + 1));
    }
    return verdict;
}

QString AITaskFormatter::cleaned(const QString &reply)
{
    const QString trimmed = reply.trimmed();
    const QStringList lines = nonEmptyLines(trimmed);
    QString text = lines.isEmpty() ? trimmed : lines.first();
    for (const QString &prefix : {QStringLiteral("goal:"), QStringLiteral("rephrased goal:"), QStringLiteral("rewritten goal:")}) {
        if (text.toLower().startsWith(prefix))
            text = text.mid(prefix.size());
    }
    return trimmedBlanks(text, QStringLiteral("\"'\u201C\u201D\u2018\u2019`*"));
}

QStringList AITaskFormatter::steps(const QString &reply)
{
    static const QString markers = QStringLiteral("-*\u2022\u2013\u00B7.)");
    QStringList out;
    for (QString line : nonEmptyLines(reply)) {
        line.remove(QStringLiteral("**"));
        line = trimmedBlanks(line);
        while (!line.isEmpty() && (markers.contains(line.at(0)) || line.at(0).isNumber()))
            line = trimmedBlanks(line.mid(1));
        line = cleaned(line);
        if (line.isEmpty())
            continue;
        out.append(line);
        if (out.size() == 6)
            break;
    }
    return out;
}

// --- Assistant

QString AITaskFormatter::assistantPrompt(const AssistantAbilities &a)
{
    QStringList lines{
        QStringLiteral(
            "You are Sarvel, a friendly study coach inside a focus app for students. You talk out loud, so every reply is spoken: one to three short sentences, plain words, no lists, markdown, emoji or links."),
        QString(),
        QStringLiteral(
            "You help the student plan and start focus sessions, answer questions about their schedule (Canvas assignments, habits and calendar, given below), and coach them: encourage them when they're stuck, help them pick what to do next, and check in on how a running session is going. Only use the facts given; never invent assignments, events or due dates. Keep the conversation on their studies, focus and wellbeing; for anything else, steer back kindly in one sentence."),
        QString(),
        QStringLiteral("You can suggest one action. The app asks the student to confirm it, so describe it as a suggestion:"),
        QStringLiteral(
            R"(- {"type":"start_session","goal":"Draft the intro of the history essay","minutes":25} to start a focus session (5 to 180 minutes; 25 if they don't say).)"),
        QStringLiteral(
            R"(- {"type":"complete_step","number":2} to tick off step 2 of their focus steps (numbered below), when they say they finished it.)"),
        QStringLiteral(
            R"(- {"type":"check_off_assignment","number":1} to mark Canvas assignment 1 (numbered below) done in Sarvel, when they say they handed it in. Nothing is sent to Canvas.)"),
    };
    lines << (a.canAddEvents
                  ? QStringLiteral(
                        R"(- {"type":"add_event","title":"Study biology","start":"YYYY-MM-DDTHH:MM","minutes":60} to put something on their calendar (local time).)")
                  : QStringLiteral(
                        "- You can't add calendar events. If asked, say they can turn that on at the bottom of the Assistant tab."));
    lines << (a.canAddReminders
                  ? QStringLiteral(
                        R"(- {"type":"add_reminder","title":"Email Mr. Lee","due":"YYYY-MM-DDTHH:MM"} to add a reminder to the Reminders app (local time; leave "due" out for no date).)")
                  : QStringLiteral(
                        "- You can't add reminders. If asked, say Sarvel needs Reminders access (Notes & Reminders tab)."));
    if (a.canEditReminders) {
        lines << QStringLiteral(
            R"(- {"type":"complete_reminder","number":1} to mark reminder 1 (numbered below) done in the Reminders app.)");
        lines << QStringLiteral(
            R"(- {"type":"move_reminder","number":1,"due":"YYYY-MM-DDTHH:MM"} to change when reminder 1 is due (local time).)");
    } else {
        lines << QStringLiteral(
            "- You can't change reminders. If asked, say Sarvel needs Reminders access (Notes & Reminders tab).");
    }
    lines << QStringLiteral(
        R"(- {"type":"complete_habit","number":2} to tick off today's habit 2 (numbered below) when they say they did it.)");
    lines << QStringLiteral(
        R"(- {"type":"add_note","title":"Biology ideas","body":"the note's text"} to save a note in Sarvel's Notes, when they ask you to jot something down.)");
    QStringList words;
    for (const Pages::Page &p : Pages::all()) {
        if (!p.assistantWord.isEmpty())
            words << p.assistantWord;
    }
    lines << QStringLiteral(R"(- {"type":"open_page","page":"analytics"} to open a page; "page" is one of )") +
            words.join(QStringLiteral(", ")) + QLatin1Char('.');
    lines << (a.canControlMusic
                  ? QStringLiteral(
                        R"(- {"type":"music","command":"play_pause"} to play or pause their music; "command" can also be "next" or "previous" song.)")
                  : QStringLiteral("- No music player is running, so you can't control music."));
    if (a.canPause)
        lines << QStringLiteral(
            R"(- {"type":"pause_session"} to pause their running focus session. The app makes them wait a moment first; never push them to quit.)");
    if (a.canResume)
        lines << QStringLiteral(R"(- {"type":"resume_session"} to resume their paused focus session.)");
    if (!a.canPause && !a.canResume)
        lines << QStringLiteral(
            "- You can't pause, resume or end a focus session; only start one. If asked to stop one, say it's their call in the app.");
    lines << QString();
    lines << QStringLiteral(
        "You can also answer questions about their day from the facts given: focus time, screen time, streaks, habits, reminders, assignments and events. Say the numbers plainly; if a fact isn't given, say you don't have it.");
    lines << QString();
    lines << QStringLiteral(
        R"(Reply with JSON only, no other text: {"say":"what you say out loud","action":null}, or with one action in place of null.)");
    return joined(lines);
}

QString AITaskFormatter::assistantMessage(const QStringList &history, const QString &context)
{
    return QStringLiteral("About the student's day:\n") + context + QStringLiteral("\n\nConversation:\n") +
        history.join(QLatin1Char('\n'));
}

// --- Digests

QString AITaskFormatter::remindersDigestPrompt(const QDateTime &now)
{
    return joined({
        QStringLiteral("You turn a student's open reminders into a short digest they can read in under a minute."),
        QStringLiteral("Today is ") + DateText::skeleton(now, QStringLiteral("EEEEMMMMdjmm")) + QStringLiteral("."),
        QString(),
        QStringLiteral("Reply in Markdown with these sections, each starting with a level-3 heading (###):"),
        QStringLiteral("### Needs attention"),
        QStringLiteral(
            "Overdue reminders and ones due today, most urgent first, with when they're due. If there are none, write one line saying so."),
        QStringLiteral("### Coming up"),
        QStringLiteral("Up to 6 reminders due next, in date order, with their day."),
        QStringLiteral("### Suggested order"),
        QStringLiteral("3 to 5 bullets on what to do first and why (due date, priority), grouping quick tasks together."),
        QString(),
        QStringLiteral(
            "Use only the reminders given. Never invent reminders, dates or details. No emojis, no introduction or sign-off."),
    });
}

QString AITaskFormatter::weekDigestPrompt(const QDateTime &now)
{
    return joined({
        QStringLiteral("You turn a student's next 7 days of Canvas assignments and calendar events into a short weekly plan."),
        QStringLiteral("Today is ") + DateText::skeleton(now, QStringLiteral("EEEEMMMMdjmm")) + QStringLiteral("."),
        QString(),
        QStringLiteral("Reply in Markdown with these sections, each starting with a level-3 heading (###):"),
        QStringLiteral("### Due this week"),
        QStringLiteral(
            "Bullets in date order: the assignment, its course, and its due day and time. Start the bullet with **Soon:** when it's due within 48 hours. If nothing is due, write one line saying so."),
        QStringLiteral("### Busy days"),
        QStringLiteral("1 to 3 bullets naming the days with the most events or deadlines, and why."),
        QStringLiteral("### Plan"),
        QStringLiteral(
            "3 to 5 bullets suggesting when to work on which assignment, using free time around the events, for example \"Tuesday after school: 45 minutes on Unit 1 Review\"."),
        QString(),
        QStringLiteral(
            "Use only the items given. Never invent assignments, events, courses or times. No emojis, no introduction or sign-off."),
    });
}

QString AITaskFormatter::remindersDigestMessage(const QList<DigestReminder> &reminders, const QDateTime &now)
{
    QList<DigestReminder> sorted = reminders;
    std::stable_sort(sorted.begin(), sorted.end(), [](const DigestReminder &a, const DigestReminder &b) {
        if (!a.due)
            return false;
        if (!b.due)
            return true;
        return *a.due < *b.due;
    });
    sorted = sorted.mid(0, 60);
    if (sorted.isEmpty())
        return QStringLiteral("I have no open reminders.");
    const QDateTime startOfToday = now.toLocalTime().date().startOfDay();
    const QString separator = QStringLiteral(" \u00B7 ");
    QStringList lines;
    for (const DigestReminder &r : sorted) {
        QStringList parts;
        parts << QStringLiteral("- ") + r.title + QStringLiteral(" [") + r.list + QStringLiteral("]");
        if (!r.due) {
            parts << QStringLiteral("no due date");
        } else {
            QString due;
            bool overdue = false;
            if (r.hasDueTime) {
                due = DateText::skeleton(*r.due, QStringLiteral("EEEMMMdjmm"));
                overdue = *r.due < now;
            } else {
                due = DateText::skeleton(*r.due, QStringLiteral("EEEMMMd"));
                overdue = *r.due < startOfToday;
            }
            parts << QStringLiteral("due ") + due + (overdue ? QStringLiteral(" (overdue)") : QString());
        }
        if (!r.priority.isEmpty())
            parts << r.priority + QStringLiteral(" priority");
        lines << parts.join(separator);
    }
    return QStringLiteral("My open reminders:\n") + joined(lines);
}

QString AITaskFormatter::weekDigestMessage(const QList<DigestItem> &items)
{
    QList<DigestItem> sorted = items;
    std::stable_sort(sorted.begin(), sorted.end(), [](const DigestItem &a, const DigestItem &b) { return a.start < b.start; });
    sorted = sorted.mid(0, 80);
    if (sorted.isEmpty())
        return QStringLiteral("Nothing is scheduled or due in the next 7 days.");
    QStringList lines;
    for (const DigestItem &item : sorted) {
        QString time;
        if (item.isAllDay)
            time = QStringLiteral("all day");
        else if (!item.end)
            time = QStringLiteral("due ") + DateText::shortTime(item.start);
        else
            time = DateText::shortTime(item.start) + QStringLiteral("\u2013") + DateText::shortTime(*item.end);
        QString line = QStringLiteral("- [") + DigestItem::rawValue(item.kind) + QStringLiteral("] ") +
            DateText::skeleton(item.start, QStringLiteral("EEEMMMd")) + QStringLiteral(", ") + time + QStringLiteral(": ") +
            item.title;
        if (!item.detail.isEmpty())
            line += QStringLiteral(" (") + item.detail + QStringLiteral(")");
        lines << line;
    }
    return QStringLiteral("My next 7 days:\n") + joined(lines);
}
