/*
 * Holds the step list of a session's goal and fills it from the AI or from a plan by time.
 * create() empties the list and starts a numbered request, and land() takes an answer only while
 * its number is still the current one. cancelRequest(), which load() and clear() call first,
 * resets that number so a late answer is dropped. Edits replace the whole list through
 * setMilestones(), which announces it, and are then saved.
 */
#include "FocusSteps.h"

#include "ai/AITaskFormatter.h"
#include "coursework/CanvasAPIManager.h"
#include "foundation/Graphemes.h"
#include "session/SessionFiles.h"

#include <QPointer>

namespace {
const QString kKind = QStringLiteral("milestones");
}

FocusSteps::FocusSteps(const SessionFiles *files, AITaskFormatter *ai, const CanvasAPIManager *coursework, QObject *parent)
    : QObject(parent), m_files(files), m_ai(ai), m_coursework(coursework)
{}

FocusSteps::~FocusSteps() = default;

void FocusSteps::setMilestones(const QList<MeboMilestone> &list)
{
    m_milestones = list;
    emit milestonesChanged();
}

void FocusSteps::setIsCreating(bool on)
{
    if (on == m_isCreating)
        return;
    m_isCreating = on;
    emit isCreatingChanged();
}

void FocusSteps::setNote(const QString &note)
{
    // Qt treats a null and an empty string as equal, so the null check is needed to announce a
    // change between the two.
    if (note == m_note && note.isNull() == m_note.isNull())
        return;
    m_note = note;
    emit noteChanged();
}

QVariantList FocusSteps::forViews() const
{
    return SessionFiles::listForViews(m_milestones);
}

void FocusSteps::save() const
{
    m_files->save(SessionFiles::listJson(m_milestones), kKind);
}

QStringList FocusSteps::planned(const QString &goal, qint64 minutes)
{
    QString shortGoal = goal;
    // A goal of 40 graphemes stays whole; one of 41 is cut to 38, trimmed and given an ellipsis.
    // Counting graphemes keeps a combined character from being split.
    if (Graphemes::count(goal) > 40) {
        QString cut = Graphemes::left(goal, 38);
        // Trim white space but keep line breaks.
        auto isBlank = [](QChar c) {
            return c.isSpace() && c != QLatin1Char('\n') && c != QLatin1Char('\r') && c != QChar(0x2028) && c != QChar(0x2029) &&
                c != QChar(0x0B) && c != QChar(0x0C) && c != QChar(0x85);
        };
        int start = 0;
        int end = cut.size();
        while (start < end && isBlank(cut.at(start)))
            ++start;
        while (end > start && isBlank(cut.at(end - 1)))
            --end;
        shortGoal = cut.mid(start, end - start) + QChar(0x2026);
    }
    // A tenth of the session, but 2 minutes below 20: 25 minutes give 2, 60 give 6. A 60-minute
    // session therefore gets five steps, with the halfway mark at 30, while one under 50 minutes
    // gets three.
    const qint64 block = minutes < 20 ? 2 : minutes / 10;
    const QString plan = QStringLiteral("Plan (first %1 min): decide what done looks like").arg(block);
    const QString work = QStringLiteral("Work on ") + shortGoal;
    const QString wrap = QStringLiteral("Wrap up (last %1 min): check your work, note next steps").arg(block);
    if (minutes < 50)
        return {plan, work, wrap};
    return {plan, work, QStringLiteral("Halfway (%1 min): check progress, adjust the plan").arg(minutes / 2),
            QStringLiteral("Keep going on ") + shortGoal, wrap};
}

void FocusSteps::cancelRequest()
{
    // Cancelling alone is not relied on: with m_request at 0, land() also refuses an answer that
    // still arrives, because request numbers start at 1.
    if (m_handle)
        m_handle->cancel();
    m_handle.reset();
    m_request = 0;
}

void FocusSteps::create(const QString &goal, qint64 minutes, const std::optional<QString> &workspaceApp)
{
    // Shared by all instances and counted up for each request, so an answer to an earlier create()
    // cannot match a later one.
    static quint64 generation = 0;
    cancelRequest();
    setMilestones({});
    setIsCreating(true);
    AITaskFormatter::Context context;
    if (m_coursework)
        context.upcomingAssignments = m_coursework->assignments();
    context.sessionMinutes = minutes;
    context.workspaceApp = workspaceApp;
    setNote(QString());

    const quint64 request = ++generation;
    m_request = request;
    // With no AI to ask, the steps are planned by time at once.
    if (!m_ai) {
        land(request, planned(goal, minutes), QString());
        return;
    }
    // The answer may come after either object is gone. Without this object it is dropped; without
    // the formatter the steps still land, just with no note on who wrote them.
    QPointer<FocusSteps> self(this);
    QPointer<AITaskFormatter> ai(m_ai);
    m_handle = m_ai->milestones(goal, context, [self, ai, request, goal, minutes](const AITaskFormatter::MilestonesResult &result) {
        if (!self)
            return;
        QStringList texts;
        QString note;
        if (const auto *steps = std::get_if<QStringList>(&result)) {
            texts = *steps;
            if (const auto p = ai ? ai->provider() : std::nullopt)
                note = QStringLiteral("Written by ") + AITaskFormatter::providerName(*p) + QStringLiteral(" for your goal.");
        } else {
            const auto &error = std::get<AITaskFormatter::FormatterError>(result);
            texts = planned(goal, minutes);
            // When the AI is disabled the plan by time appears without a note; other errors add
            // their description, if they have one.
            if (error.kind != AITaskFormatter::FormatterError::Disabled) {
                if (const auto d = error.errorDescription())
                    note = QStringLiteral("Planned by time. ") + *d;
            }
        }
        self->land(request, texts, note);
    });
}

void FocusSteps::land(quint64 request, const QStringList &texts, const QString &note)
{
    // A newer request (or an account change) has taken over.
    if (m_request != request)
        return;
    // Note and steps are set before the creating flag goes off, so whoever hears isCreatingChanged
    // finds the new steps in place.
    setNote(note);
    QList<MeboMilestone> steps;
    for (const QString &t : texts) {
        MeboMilestone m;
        m.text = t;
        steps.append(m);
    }
    setMilestones(steps + m_milestones);
    setIsCreating(false);
    m_request = 0;
    m_handle.reset();
    save();
}

void FocusSteps::load()
{
    // The dropped request will not reach land(), which would have ended the creating state, so it
    // is ended here.
    cancelRequest();
    setIsCreating(false);
    setMilestones(m_files->readList<MeboMilestone>(kKind));
}

void FocusSteps::clear()
{
    // Does not save, so emptying the list leaves the file as it is.
    cancelRequest();
    setMilestones({});
}

void FocusSteps::toggle(const QUuid &id)
{
    // An unknown id changes nothing: no signal and no write.
    for (int i = 0; i < m_milestones.size(); ++i) {
        if (m_milestones[i].id != id)
            continue;
        QList<MeboMilestone> list = m_milestones;
        list[i].isDone = !list[i].isDone;
        setMilestones(list);
        save();
        return;
    }
}

void FocusSteps::add(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return;
    MeboMilestone m;
    m.text = trimmed;
    setMilestones(m_milestones + QList<MeboMilestone>{m});
    save();
}

void FocusSteps::remove(const QUuid &id)
{
    QList<MeboMilestone> list = m_milestones;
    // Unlike toggle(), the list is announced and saved even when no step had this id.
    list.removeIf([&](const MeboMilestone &m) { return m.id == id; });
    setMilestones(list);
    save();
}
