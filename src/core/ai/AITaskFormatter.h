#pragma once

#include "ai/AIRequest.h"
#include "coursework/CanvasAPIManager.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <variant>

class Clock;
class WebScheduler;

// The one gateway to the student's own AI key: stores the key in the keyring per account,
// recognises its provider, gates every request, and talks to Claude, ChatGPT or Gemini.
class AITaskFormatter : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isEnabled READ isEnabled WRITE setIsEnabled NOTIFY isEnabledChanged)
    Q_PROPERTY(bool hasProvider READ hasProvider NOTIFY providerChanged)
    // The provider's name in texts ("Claude", "ChatGPT", "Gemini"); empty while none.
    Q_PROPERTY(QString providerName READ currentProviderName NOTIFY providerChanged)
    Q_PROPERTY(bool isPreparing READ isPreparing NOTIFY isPreparingChanged)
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
        QString message; // KeyBlocked: the whole sentence; Server: the provider's message; Network: the description

        static FormatterError of(Kind kind, Provider provider = Provider::Claude, int status = 0,
                                 const QString &message = {});

        // The one sentence shown to the user for this failure.
        std::optional<QString> errorDescription() const;
        bool operator==(const FormatterError &other) const;
    };

    struct Context
    {
        qint64 sessionMinutes = 0;
        std::optional<QString> workspaceApp;
        QList<CanvasAssignment> upcomingAssignments;
    };

    struct VideoVerdict
    {
        bool isEducational = false;
        QString reason;
        bool operator==(const VideoVerdict &) const = default;
    };

    struct AssistantAbilities
    {
        bool canAddEvents = false;
        bool canAddReminders = false;
        bool canEditReminders = false;
        bool canControlMusic = false;
        bool canPause = false;
        bool canResume = false;
    };

    struct DigestReminder
    {
        QString title;
        std::optional<QDateTime> due;
        bool hasDueTime = false;
        QString list;
        QString priority; // "low", "medium", "high" or empty
    };

    struct DigestItem
    {
        enum class Kind { Canvas, Calendar };
        Kind kind = Kind::Canvas;
        QDateTime start;
        std::optional<QDateTime> end;
        bool isAllDay = false;
        QString title;
        QString detail;
        static QString rawValue(Kind kind);
    };

    using TextResult = std::variant<QString, FormatterError>;
    using MilestonesResult = std::variant<QStringList, FormatterError>;
    using VerdictResult = std::variant<VideoVerdict, FormatterError>;
    using SaveResult = std::variant<Provider, FormatterError>;

    // `clock` and `scheduler` default to the system ones; tests pass stepped ones.
    explicit AITaskFormatter(QObject *parent = nullptr, Clock *clock = nullptr, WebScheduler *scheduler = nullptr);
    ~AITaskFormatter() override;

    static AITaskFormatter *shared();
    static void setShared(AITaskFormatter *instance);

    // --- Provider

    static QString providerName(Provider p);
    static QString rawValue(Provider p);
    static std::optional<Provider> providerFromRawValue(const QString &raw);
    // The provider a key belongs to, from its form alone; no trimming.
    static std::optional<Provider> detect(const QString &key);

    // The ChatGPT models in the order one request tries them.
    static const QStringList &openAIModels();

    // The provider of the stored key; none while no usable key is stored.
    std::optional<Provider> provider() const { return m_provider; }
    bool hasProvider() const { return m_provider.has_value(); }
    QString currentProviderName() const { return m_provider ? providerName(*m_provider) : QString(); }

    // The AI switch, preference "ai.rephraseEnabled" (on when absent or not a Boolean); read
    // once, written on every set.
    bool isEnabled() const { return m_isEnabled; }
    void setIsEnabled(bool on);

    bool isPreparing() const { return m_isPreparing; }
    // Gemini models the key may use, none until discovered.
    std::optional<QStringList> geminiModels() const { return m_geminiModels; }
    // Gemini models resting after a failure, with the moment their rest ends.
    QHash<QString, QDateTime> cooldowns() const { return m_cooldowns; }

    // --- Key

    // Trims the key, recognises it and stores it in the keyring. `done` gets the provider or
    // the error; it runs later on the main thread.
    void saveAPIKey(const QString &key, std::function<void(const SaveResult &)> done = {});
    // Forgets the signed-in account's key; `isEnabled` is kept.
    void removeAPIKey(std::function<void()> done = {});
    // Loads the key of the account that has just become the signed-in one.
    void activateAccount(std::function<void()> done = {});
    // A video judgement may be asked for now.
    bool canJudgeVideos() const;

    // --- Requests. `done` runs later on the main thread, never inside the call, and never
    // after the returned request was cancelled.

    virtual AIRequest rephrase(const QString &goal, const Context &context,
                               std::function<void(const TextResult &)> done);
    virtual AIRequest milestones(const QString &goal, const Context &context,
                                 std::function<void(const MilestonesResult &)> done);
    virtual AIRequest judgeVideo(const QString &title, const QString &channel, const QString &goal,
                                 std::function<void(const VerdictResult &)> done);
    virtual AIRequest assistantReply(const QStringList &history, const QString &context,
                                     const AssistantAbilities &abilities,
                                     std::function<void(const TextResult &)> done);
    virtual AIRequest remindersDigest(const QList<DigestReminder> &reminders, const QDateTime &now,
                                      std::function<void(const TextResult &)> done);
    virtual AIRequest weekDigest(const QList<DigestItem> &items, const QDateTime &now,
                                 std::function<void(const TextResult &)> done);
    // Discovers the Gemini key's models ahead of the first assistant request.
    void prepare();

signals:
    void providerChanged();
    void isEnabledChanged();
    void isPreparingChanged();

protected:
    // The ask entry: redaction, gates, then the provider of the stored key.
    AIRequest ask(const QString &system, const QString &user, int maxTokens, bool quick,
                  std::function<void(const TextResult &)> done);

    std::optional<Provider> m_provider;
    bool m_isEnabled = true;
    bool m_isPreparing = false;
    std::optional<QStringList> m_geminiModels;
    QHash<QString, QDateTime> m_cooldowns;
    Clock *m_clock = nullptr;
    WebScheduler *m_scheduler = nullptr;
};
