#pragma once

#include "CanvasAssignment.h"
#include "design/SpringMotion.h"

#include <QObject>
#include <functional>

class CanvasAPIManager;
class Clock;

// The assignment detail card of the calendar page: its facts and texts, and its three actions.
class AssignmentDetailModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString courseLine READ courseLine CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString dueText READ dueText NOTIFY textsChanged)
    Q_PROPERTY(QString timeLeft READ timeLeft NOTIFY textsChanged)
    Q_PROPERTY(QString pointsText READ pointsText CONSTANT)
    Q_PROPERTY(QString videosText READ videosText CONSTANT)
    Q_PROPERTY(QString detailsText READ detailsText CONSTANT)
    Q_PROPERTY(bool hasDetails READ hasDetails CONSTANT)
    Q_PROPERTY(bool showsOpenInCanvas READ showsOpenInCanvas CONSTANT)
    Q_PROPERTY(QString url READ url CONSTANT)
    // The spring the card comes in with (0.36 s response, damping fraction 0.9).
    Q_PROPERTY(double appearSpring READ appearSpring CONSTANT)
    Q_PROPERTY(double appearSpringDamping READ appearSpringDamping CONSTANT)

public:
    static inline const QString noDescriptionText = QStringLiteral("Canvas didn't send a description for this one.");

    struct Services
    {
        CanvasAPIManager *canvas = nullptr;
        Clock *clock = nullptr;
        std::function<void(const QString &goal, int minutes, bool playIntro)> startFocus;
        std::function<bool()> reduceMotion;
    };

    AssignmentDetailModel(CanvasAssignment assignment, Services services, QObject *parent = nullptr);

    const CanvasAssignment &assignment() const { return m_a; }
    QString courseLine() const { return m_a.courseName.toUpper(); }
    QString title() const { return m_a.title; }
    QString dueText() const;
    QString timeLeft() const; // empty without a due date
    QString pointsText() const;
    QString videosText() const;
    QString detailsText() const { return m_a.details.isEmpty() ? noDescriptionText : m_a.details; }
    bool hasDetails() const { return !m_a.details.isEmpty(); }
    bool showsOpenInCanvas() const;
    QString url() const { return m_a.htmlURL.value_or(QString()); }
    double appearSpring() const { return SpringMotion::forResponse(0.36, 0.9).spring; }
    double appearSpringDamping() const { return SpringMotion::forResponse(0.36, 0.9).damping; }

    static QString pointsText(double points);

    // Closes, then starts a 25-minute session on the title.
    Q_INVOKABLE void start();
    // Checks it off here only, then closes.
    Q_INVOKABLE void markDone();
    Q_INVOKABLE void close() { emit closeRequested(); }

signals:
    void closeRequested();
    void textsChanged();

private:
    CanvasAssignment m_a;
    Services m_s;
};
