#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <optional>

// The last reminders digest and week digest, in memory only, until another account is
// activated or the application quits.
class AIDigestStore : public QObject
{
    Q_OBJECT
public:
    struct Digest
    {
        QString text;
        QDateTime written;
        bool operator==(const Digest &) const = default;
    };

    explicit AIDigestStore(QObject *parent = nullptr);
    static AIDigestStore *shared();
    static void setShared(AIDigestStore *store);

    std::optional<Digest> reminders() const { return m_reminders; }
    std::optional<Digest> week() const { return m_week; }
    void setReminders(const Digest &digest);
    void setWeek(const Digest &digest);

    // Clears both digests. Answers asked for before a reset belong to the earlier account and
    // are dropped: compare generation() taken when asking.
    void reset();
    quint64 generation() const { return m_generation; }

signals:
    void remindersChanged();
    void weekChanged();

private:
    std::optional<Digest> m_reminders;
    std::optional<Digest> m_week;
    quint64 m_generation = 0;
};
