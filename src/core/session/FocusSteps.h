#pragma once

#include "session/SessionRecords.h"

#include <QObject>
#include <memory>
#include <optional>

class AIRequestHandle;
class AITaskFormatter;
class CanvasAPIManager;
class SessionFiles;

// The steps of the session's goal: written by the AI for a new session (planned by time when
// it cannot), ticked off, added and removed by the student.
class FocusSteps : public QObject
{
    Q_OBJECT

public:
    // The steps are asked of `ai` (none plans them by time), with the assignments `coursework`
    // knows as context.
    FocusSteps(const SessionFiles *files, AITaskFormatter *ai, const CanvasAPIManager *coursework, QObject *parent = nullptr);
    ~FocusSteps() override;

    const QList<MeboMilestone> &list() const { return m_milestones; }
    bool isCreating() const { return m_isCreating; }
    QString note() const { return m_note; }
    QVariantList forViews() const;

    // Clears the steps and asks for new ones; the answer goes before any step added meanwhile.
    void create(const QString &goal, qint64 minutes, const std::optional<QString> &workspaceApp);
    // Drops the request in flight: its answer will not land.
    void cancelRequest();
    // The account's file (or none), with no request in flight.
    void load();
    void clear();
    // Writes the account's file whole.
    void save() const;

    void toggle(const QUuid &id);
    void add(const QString &text);
    void remove(const QUuid &id);

    static QStringList planned(const QString &goal, qint64 minutes);

signals:
    void milestonesChanged();
    void isCreatingChanged();
    void noteChanged();

private:
    void setMilestones(const QList<MeboMilestone> &list);
    void setIsCreating(bool on);
    void setNote(const QString &note);
    void land(quint64 request, const QStringList &texts, const QString &note);

    const SessionFiles *m_files;
    AITaskFormatter *m_ai;
    const CanvasAPIManager *m_coursework;
    QList<MeboMilestone> m_milestones;
    bool m_isCreating = false;
    QString m_note;
    quint64 m_request = 0; // generation of the running request; 0 for none
    std::shared_ptr<AIRequestHandle> m_handle; // the request in flight
};
