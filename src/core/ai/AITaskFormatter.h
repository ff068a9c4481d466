#pragma once

#include "coursework/CanvasAPIManager.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <variant>

// The one gateway to the user's own AI key.
class AITaskFormatter : public QObject
{
    Q_OBJECT
public:
    enum class Provider { Claude, OpenAI, Gemini };

    struct FormatterError
    {
        enum Kind {
            InvalidKey, KeyBlocked, ModelUnavailable, RateLimited, Server, Network,
            Disabled, AgeUnknown, AgeRestricted, MissingAPIKey, UnrecognizedKey,
            EmptyResponse, UnclearGoal, TimedOut
        };
        Kind kind = MissingAPIKey;
        Provider provider = Provider::Claude;
        int status = 0;
        QString message; // KeyBlocked and Server: the provider's message; Network: the description

        // The one sentence shown to the user for this failure.
        std::optional<QString> errorDescription() const;
    };

    struct Context
    {
        qint64 sessionMinutes = 0;
        std::optional<QString> workspaceApp;
        QList<CanvasAssignment> upcomingAssignments;
    };

    using MilestonesResult = std::variant<QStringList, FormatterError>;

    explicit AITaskFormatter(QObject *parent = nullptr);

    static AITaskFormatter *shared();
    static void setShared(AITaskFormatter *instance);

    static QString providerName(Provider p);

    // The provider of the stored key; none while no usable key is stored.
    std::optional<Provider> provider() const { return m_provider; }
    // The AI switch, preference "ai.rephraseEnabled" (on when absent).
    bool isEnabled() const;

    // Asks for the steps of a session; `done` runs later on the main thread, never inside
    // this call.
    virtual void milestones(const QString &goal, const Context &context,
                            std::function<void(const MilestonesResult &)> done);

signals:
    void providerChanged();

protected:
    std::optional<Provider> m_provider;
};
