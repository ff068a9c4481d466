#pragma once

#include "CanvasAssignment.h"
#include "design/NumericRoll.h"
#include "design/SpringMotion.h"

#include <QAbstractListModel>
#include <QDateTime>
#include <functional>

class CanvasAPIManager;
class Clock;

// The assignments card of the focus page: the rows of the linked source's upcoming assignments,
// the one expanded row, the time limit, the status and undo lines, and turning an assignment
// into a focus session. Everything it shows and decides is here; the view only lays it out.
class AssignmentsCardModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(bool isLinked READ isLinked NOTIFY stateChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY stateChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY stateChanged)
    Q_PROPERTY(QString statusText READ statusText NOTIFY stateChanged)
    Q_PROPERTY(Footer footer READ footer NOTIFY stateChanged)
    Q_PROPERTY(QString undoText READ undoText NOTIFY stateChanged)
    Q_PROPERTY(QString undoAccessibleName READ undoAccessibleName NOTIFY stateChanged)
    Q_PROPERTY(QString countText READ countText NOTIFY stateChanged)
    Q_PROPERTY(QString selectedAssignmentID READ selectedAssignmentID NOTIFY selectionChanged)
    Q_PROPERTY(int focusMinutes READ focusMinutes WRITE setFocusMinutes NOTIFY focusMinutesChanged)
    Q_PROPERTY(QString minutesText READ minutesText NOTIFY focusMinutesChanged)
    Q_PROPERTY(QString sliderAccessibleValue READ sliderAccessibleValue NOTIFY focusMinutesChanged)
    Q_PROPERTY(QString startText READ startText NOTIFY focusMinutesChanged)
    // The spring a row opens and closes with (0.3 s response, damping fraction 0.8).
    Q_PROPERTY(double rowSpring READ rowSpring CONSTANT)
    Q_PROPERTY(double rowSpringDamping READ rowSpringDamping CONSTANT)
    // The time limit's digits roll as the set-up card's minutes do.
    Q_PROPERTY(double durationRollSpring READ durationRollSpring CONSTANT)
    Q_PROPERTY(double durationRollDamping READ durationRollDamping CONSTANT)

public:
    // The line under the rows: nothing, the undo of the last check-off, or the count of them.
    enum class Footer { Empty, Undo, Count };
    Q_ENUM(Footer)

    enum Role {
        AssignmentIDRole = Qt::UserRole + 1,
        TitleRole,
        DetailRole,
        AccessibleLabelRole,
        SelectedRole,
        MarkDoneAccessibleNameRole,
        StartAccessibleNameRole,
    };

    static inline const QString title = QStringLiteral("CANVAS ASSIGNMENTS");
    static inline const QString loadingText = QStringLiteral("Loading assignments…");
    static inline const QString emptyText = QStringLiteral("No upcoming assignments.");

    struct Services
    {
        CanvasAPIManager *canvas = nullptr;
        Clock *clock = nullptr;
        // Starts (or retargets) a focus session.
        std::function<void(const QString &goal, int minutes, bool playIntro)> startFocus;
        // Hands video links to the Shield's allow list.
        std::function<void(const QString &links)> allowVideos;
        std::function<bool()> reduceMotion;
    };

    explicit AssignmentsCardModel(Services services, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    bool isLinked() const;
    bool isLoading() const;
    QString errorText() const;
    // Empty while rows are shown.
    QString statusText() const;
    Footer footer() const;
    QString undoText() const;
    QString undoAccessibleName() const;
    QString countText() const;
    QString selectedAssignmentID() const { return m_selected; }
    int focusMinutes() const { return m_minutes; }
    void setFocusMinutes(int minutes);
    QString minutesText() const;
    double rowSpring() const { return SpringMotion::forResponse(0.3, 0.8).spring; }
    double rowSpringDamping() const { return SpringMotion::forResponse(0.3, 0.8).damping; }
    double durationRollSpring() const { return NumericRoll::spring().spring; }
    double durationRollDamping() const { return NumericRoll::spring().damping; }
    Q_INVOKABLE static QString digitAt(int number, int place) { return NumericRoll::digitAt(number, place); }
    QString sliderAccessibleValue() const;
    QString startText() const;

    // "Course • Due Tue, Mar 4, 3:00 PM", "Was due …" before now, "No due date" without one.
    static QString detailLine(const CanvasAssignment &a, const QDateTime &now);

    // The card came on screen: loads once when linked and nothing has loaded yet.
    Q_INVOKABLE void appear();
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void unlink();
    Q_INVOKABLE void toggle(const QString &id);
    Q_INVOKABLE void setMinutesFromSlider(double value);
    Q_INVOKABLE void markDone(const QString &id);
    Q_INVOKABLE void undo();
    Q_INVOKABLE void showAgain();
    Q_INVOKABLE void start(const QString &id);

signals:
    void stateChanged();
    void selectionChanged();
    void focusMinutesChanged();

private:
    void reloadRows();
    std::optional<CanvasAssignment> find(const QString &id) const;

    Services m_s;
    QList<CanvasAssignment> m_rows;
    QString m_selected;
    int m_minutes = 25;
};
