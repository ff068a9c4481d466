#pragma once

#include "design/NumericRoll.h"

#include <QObject>
#include <QPointer>
#include <functional>

class MeboAppStateManager;

// The own-goal card: a typed goal and a time limit that start a session at once.
class FocusOwnGoalModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString goal READ goal WRITE setGoal NOTIFY goalChanged)
    Q_PROPERTY(int focusMinutes READ focusMinutes NOTIFY focusMinutesChanged)
    Q_PROPERTY(bool showsTimeLimit READ showsTimeLimit NOTIFY showsTimeLimitChanged)
    Q_PROPERTY(bool isVisible READ isVisible NOTIFY isVisibleChanged)
    Q_PROPERTY(QString valueText READ valueText NOTIFY focusMinutesChanged)
    Q_PROPERTY(QString startTitle READ startTitle NOTIFY focusMinutesChanged)
    Q_PROPERTY(QString startAccessibleLabel READ startAccessibleLabel NOTIFY focusMinutesChanged)
    Q_PROPERTY(QString sliderAccessibleValue READ sliderAccessibleValue NOTIFY focusMinutesChanged)
    // The time limit's digits roll as the set-up card's minutes do.
    Q_PROPERTY(double durationRollSpring READ durationRollSpring CONSTANT)
    Q_PROPERTY(double durationRollDamping READ durationRollDamping CONSTANT)

public:
    FocusOwnGoalModel(MeboAppStateManager *state, std::function<bool()> reduceMotion, QObject *parent = nullptr);

    QString goal() const { return m_goal; }
    void setGoal(const QString &goal);
    int focusMinutes() const { return m_minutes; }
    // The slider's value: its whole part, kept within 5 to 180.
    Q_INVOKABLE void setMinutesFromSlider(double value);
    bool showsTimeLimit() const;
    bool isVisible() const;
    QString valueText() const { return QStringLiteral("%1 min").arg(m_minutes); }
    QString startTitle() const { return QStringLiteral("Start %1 min focus").arg(m_minutes); }
    QString startAccessibleLabel() const { return QStringLiteral("Start %1 minute focus on your goal").arg(m_minutes); }
    QString sliderAccessibleValue() const { return QStringLiteral("%1 minutes").arg(m_minutes); }
    double durationRollSpring() const { return NumericRoll::spring().spring; }
    double durationRollDamping() const { return NumericRoll::spring().damping; }
    Q_INVOKABLE static QString digitAt(int number, int place) { return NumericRoll::digitAt(number, place); }

    Q_INVOKABLE void start();

signals:
    void goalChanged();
    void focusMinutesChanged();
    void showsTimeLimitChanged();
    void isVisibleChanged();

private:
    QPointer<MeboAppStateManager> m_state;
    std::function<bool()> m_reduceMotion;
    QString m_goal;
    int m_minutes = 25;
};
