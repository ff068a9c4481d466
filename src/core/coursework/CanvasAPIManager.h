#pragma once

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>

// One upcoming assignment, whatever its source.
struct CanvasAssignment
{
    QString id;
    QString title;
    QString courseName;
    std::optional<QDateTime> dueDate;
    std::optional<QString> link;
    QStringList videoIDs;
    QString details;
    std::optional<double> points;
};

// The upcoming assignments of the linked coursework source.
class CanvasAPIManager : public QObject
{
    Q_OBJECT
public:
    explicit CanvasAPIManager(QObject *parent = nullptr);

    static CanvasAPIManager *shared();
    static void setShared(CanvasAPIManager *instance);

    // As last fetched and not checked off; reading starts no fetch.
    QList<CanvasAssignment> assignments() const { return m_assignments; }

    // Forgets the activated account's assignments source: its keyring items, host and link
    // method, and the fetched assignments. Called while the account is still in scope.
    void unlink();

signals:
    void assignmentsChanged();

protected:
    QList<CanvasAssignment> m_assignments;
};
