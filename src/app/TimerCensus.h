#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QString>

// Counts the timer events the GUI thread delivers, by receiver, so the benchmark can name every
// timer that fires while the application should be idle. Installed only for the benchmark.
class TimerCensus : public QObject
{
    Q_OBJECT
public:
    explicit TimerCensus(QObject *parent = nullptr);

    // Starts counting afresh.
    void reset();
    // One line per receiver, most frequent first: "<count> <receiver>".
    QStringList report() const;
    // Writes the report to standard error under `title`, for the benchmark to read.
    void print(const QString &title) const;

    // How a receiver is named in the report: its class, its object name, a timer's interval,
    // and the class of its parent (which usually tells whose timer it is).
    static QString describe(const QObject *receiver);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QHash<QString, int> m_counts;
    QElapsedTimer m_since;
};
