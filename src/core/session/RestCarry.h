#pragma once

#include "ai/AIDigestStore.h"
#include "coursework/CanvasAssignment.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

// What the copy in the tray holds only in memory and would cost a request to rebuild, carried
// across its rest to the fresh image in a private file: the admin check, the coursework list and
// the AI digests of the signed-in account, and the time of the last update check. The fresh image reads it once, removes it, and uses each
// piece only when the same account is activated.
struct RestCarry
{
    // Empty when no account was signed in; the account pieces are then empty too.
    QString userID;
    // When the last update check ran, so the fresh image keeps the six-hour rhythm.
    std::optional<QDateTime> updateChecked;
    std::optional<bool> isAdmin;
    std::optional<QList<CanvasAssignment>> assignments;
    std::optional<QDateTime> assignmentsSynced;
    std::optional<AIDigestStore::Digest> remindersDigest;
    std::optional<AIDigestStore::Digest> weekDigest;

    QJsonObject toJson() const;
    // Nothing for a file that is not one of ours (damaged, another version's, hand-made).
    static std::optional<RestCarry> fromJson(const QJsonObject &json);

    // Written readable by this user only; false when it could not be.
    bool write(const QString &path) const;
    // Reads the file and removes it, whatever it held.
    static std::optional<RestCarry> take(const QString &path);

    // Each piece once, for the account it belongs to.
    std::optional<bool> takeAdmin(const QString &userID);
    bool takeAssignments(const QString &userID, QList<CanvasAssignment> *list, std::optional<QDateTime> *synced);
    bool takeDigests(const QString &userID, std::optional<AIDigestStore::Digest> *reminders,
                     std::optional<AIDigestStore::Digest> *week);

    bool operator==(const RestCarry &) const = default;
};
