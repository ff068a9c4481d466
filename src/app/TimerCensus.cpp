/*
 * Tallies timer events in a hash keyed by a readable description of the receiver, next to a clock
 * that started with the tally. The event filter fills the hash, the report sorts it into lines,
 * and printing writes those lines with the seconds elapsed. Receivers with the same description
 * share one count.
 */
#include "TimerCensus.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <algorithm>
#include <cstdio>

TimerCensus::TimerCensus(QObject *parent) : QObject(parent)
{
    // A filter on the application object sees events for every object in the main thread, so the
    // application must exist before this is built.
    QCoreApplication::instance()->installEventFilter(this);
    m_since.start();
}

void TimerCensus::reset()
{
    m_counts.clear();
    // Clock and counts restart together, so the printed seconds cover exactly the counted events.
    m_since.restart();
}

QString TimerCensus::describe(const QObject *receiver)
{
    QString name = QString::fromLatin1(receiver->metaObject()->className());
    if (!receiver->objectName().isEmpty())
        name += QLatin1Char('"') + receiver->objectName() + QLatin1Char('"');
    if (const auto *timer = qobject_cast<const QTimer *>(receiver))
        name += QStringLiteral(" every %1 ms").arg(timer->interval());
    if (const QObject *parent = receiver->parent())
        name += QStringLiteral(" in ") + QString::fromLatin1(parent->metaObject()->className());
    return name;
}

bool TimerCensus::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Timer)
        ++m_counts[describe(watched)];
    // False lets the event go on to its receiver; true would stop the timers being counted.
    return false;
}

QStringList TimerCensus::report() const
{
    QList<std::pair<int, QString>> rows;
    for (auto it = m_counts.cbegin(); it != m_counts.cend(); ++it)
        rows.append({it.value(), it.key()});
    // Ties are ordered by name because hash order varies: (5, B), (9, C), (5, A) becomes C, A, B.
    std::sort(rows.begin(), rows.end(),
              [](const auto &a, const auto &b) { return a.first != b.first ? a.first > b.first : a.second < b.second; });
    QStringList lines;
    for (const auto &[count, name] : rows)
        lines << QStringLiteral("%1 %2").arg(count).arg(name);
    return lines;
}

void TimerCensus::print(const QString &title) const
{
    const QStringList lines = report();
    std::fprintf(stderr, "sarvel-bench: timers %s (%lld s): %d\n", qPrintable(title),
                 static_cast<long long>(m_since.elapsed() / 1000), int(lines.size()));
    for (const QString &line : lines)
        std::fprintf(stderr, "sarvel-bench:   %s\n", qPrintable(line));
    std::fflush(stderr);
}
