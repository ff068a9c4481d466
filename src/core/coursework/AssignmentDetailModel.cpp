/*
 * Supplies the texts and actions of a detail view for one assignment. Missing points, videos or
 * time left give an empty text, while `dueText` says in words that there is no date. `start` and
 * `markDone` act through the services passed in and ask for the view to close with
 * `closeRequested`.
 */
#include "AssignmentDetailModel.h"

#include "CanvasAPIManager.h"

#include "foundation/Clock.h"
#include "foundation/DateText.h"
#include "foundation/PrintfFigure.h"

#include <cmath>

AssignmentDetailModel::AssignmentDetailModel(CanvasAssignment assignment, Services services, QObject *parent)
    : QObject(parent), m_a(std::move(assignment)), m_s(std::move(services))
{
    // `start` calls this without a check, so an absent one is replaced here.
    if (!m_s.reduceMotion)
        m_s.reduceMotion = [] { return false; };
}

QString AssignmentDetailModel::dueText() const
{
    if (!m_a.dueDate)
        return QStringLiteral("No due date");
    return DateText::skeleton(*m_a.dueDate, QStringLiteral("EEEEMMMMdjmm"));
}

QString AssignmentDetailModel::timeLeft() const
{
    if (!m_a.dueDate)
        return QString();
    const QDateTime now = m_s.clock->now();
    if (*m_a.dueDate < now)
        return QStringLiteral("Past due");
    return DateText::relativeNumeric(*m_a.dueDate, now);
}

QString AssignmentDetailModel::pointsText(double points)
{
    // 10.0 gives "10" and 2.5 gives "2.5". The bound below stays just under 2^63 (about 9.22e18),
    // beyond which the cast is undefined.
    if (points == std::trunc(points)) {
        // A whole number outside the 64-bit range is written without a fraction all the same.
        if (std::fabs(points) < 9.2e18)
            return QString::number(qint64(points));
        return printfFixed(points, 0);
    }
    return printfFixed(points, 1);
}

QString AssignmentDetailModel::pointsText() const
{
    return m_a.points ? pointsText(*m_a.points) : QString();
}

QString AssignmentDetailModel::videosText() const
{
    if (m_a.videoIDs.isEmpty())
        return QString();
    return QString::number(m_a.videoIDs.size()) + QStringLiteral(" linked (they stay open in a session)");
}

bool AssignmentDetailModel::showsOpenInCanvas() const
{
    // The scheme exactly as written: "https" only.
    return m_a.htmlURL && m_a.htmlURL->startsWith(QLatin1String("https:"));
}

void AssignmentDetailModel::start()
{
    // After the signal only these locals are used, because a handler of `closeRequested` may
    // delete this model.
    const QString goal = m_a.title;
    const bool intro = !m_s.reduceMotion();
    auto startFocus = m_s.startFocus;
    emit closeRequested();
    if (startFocus)
        startFocus(goal, 25, intro);
}

void AssignmentDetailModel::markDone()
{
    m_s.canvas->checkOff(m_a);
    emit closeRequested();
}
