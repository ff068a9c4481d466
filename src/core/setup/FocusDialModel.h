#pragma once

#include "design/Color.h"
#include "design/SpringMotion.h"

#include <QObject>
#include <QPointer>
#include <QVariantMap>

class MeboAppStateManager;

// The focus dial's figures from the time left R and the session length T, in whole seconds.
class FocusDialModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(double ringDiameter READ ringDiameter WRITE setRingDiameter NOTIFY ringDiameterChanged)
    Q_PROPERTY(bool reduceMotion READ reduceMotion WRITE setReduceMotion NOTIFY figuresChanged)
    Q_PROPERTY(double progress READ progress NOTIFY figuresChanged)
    Q_PROPERTY(double secondHandAngle READ secondHandAngle NOTIFY figuresChanged)
    Q_PROPERTY(bool isComplete READ isComplete NOTIFY figuresChanged)
    Q_PROPERTY(bool ringGlides READ ringGlides NOTIFY figuresChanged)
    // The dot's step to the next tick: response 0.25 s, damping fraction 0.6.
    Q_PROPERTY(double dotSpring READ dotSpring CONSTANT)
    Q_PROPERTY(double dotSpringDamping READ dotSpringDamping CONSTANT)
    Q_PROPERTY(QString goal READ goal NOTIFY figuresChanged)
    Q_PROPERTY(QString accessibleLabel READ accessibleLabel NOTIFY figuresChanged)
    // What the time page is given; changes only when the text does.
    Q_PROPERTY(QVariantMap timeProps READ timeProps NOTIFY timePropsChanged)

public:
    static double progressFor(qint64 remaining, qint64 total);
    static double secondHandAngleFor(qint64 remaining, qint64 total);
    static QString timeTextFor(qint64 remaining);
    static double ringStepFor(double diameter, qint64 total);
    // The ring glides through a second when it moves far enough in one.
    static bool glides(double diameter, qint64 total, bool reduceMotion);
    static QString accessibleLabelFor(qint64 remaining, const QString &goal);
    // The fitting choice of the timer card: the 300 dial when it fits the width, else the 230 one.
    static double diameterFitting(double width);

    FocusDialModel(MeboAppStateManager *state, QObject *parent = nullptr);

    double ringDiameter() const { return m_diameter; }
    void setRingDiameter(double d);
    bool reduceMotion() const { return m_reduceMotion; }
    void setReduceMotion(bool on);
    void setAccent(const Color &accent);

    double progress() const;
    double secondHandAngle() const;
    bool isComplete() const;
    bool ringGlides() const;
    double dotSpring() const { return SpringMotion::forResponse(0.25, 0.6).spring; }
    double dotSpringDamping() const { return SpringMotion::forResponse(0.25, 0.6).damping; }
    QString goal() const;
    QString accessibleLabel() const;
    QVariantMap timeProps() const { return m_timeProps; }

signals:
    void ringDiameterChanged();
    void figuresChanged();
    void timePropsChanged();

private:
    void refresh();

    QPointer<MeboAppStateManager> m_state;
    double m_diameter = 300;
    bool m_reduceMotion = false;
    Color m_accent;
    QVariantMap m_timeProps;
};
