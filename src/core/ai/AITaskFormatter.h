#pragma once

#include "ai/AIKeyStore.h"
#include "ai/AIProviders.h"
#include "ai/AIRequest.h"
#include "coursework/CanvasAPIManager.h"

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

class AIAskPipeline;
class AIProvider;
class AITransport;
class AgeGate;
class Clock;
class CurrentAccount;
class GeminiProvider;
class KeychainStore;
class Preferences;
class WebScheduler;

// The one gateway to the student's own AI key: stores the key in the keyring per account,
// recognises its provider, gates every request, and talks to Claude, ChatGPT or Gemini. The
// key store (AIKeyStore), the ask pipeline (AIAskPipeline) and the providers (AIProvider) do
// the work; this face keeps the published state and hands each call on.
class AITaskFormatter : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isEnabled READ isEnabled WRITE setIsEnabled NOTIFY isEnabledChanged)
    Q_PROPERTY(bool hasProvider READ hasProvider NOTIFY providerChanged)
    // The provider's name in texts ("Claude", "ChatGPT", "Gemini"); empty while none.
    Q_PROPERTY(QString providerName READ currentProviderName NOTIFY providerChanged)
    Q_PROPERTY(bool isPreparing READ isPreparing NOTIFY isPreparingChanged)
public:
    using Provider = AIProviders::Provider;

    struct FormatterError
    {
        enum Kind {
            InvalidKey,
            KeyBlocked,
            ModelUnavailable,
            RateLimited,
            Server,
            Network,
            Disabled,
            AgeUnknown,
            AgeRestricted,
            MissingAPIKey,
            UnrecognizedKey,
            EmptyResponse,
            UnclearGoal,
            TimedOut,
            KeyringWrite // the keyring refused to store a pasted key
        };
        Kind kind = MissingAPIKey;
        Provider provider = Provider::Claude;
        int status = 0;
        QString message; // KeyBlocked: the whole sentence; Server: the provider's message; Network: the description

        static FormatterError of(Kind kind, Provider provider = Provider::Claude, int status = 0, const QString &message = {});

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

    // What the client uses; none may be null. The age gate decides who may ask.
    struct Services
    {
        Preferences *prefs = nullptr;
        Clock *clock = nullptr;
        WebScheduler *scheduler = nullptr;
        AgeGate *ageGate = nullptr;
        KeychainStore &keychain;
        const CurrentAccount &account; // whose key is in use
    };

    explicit AITaskFormatter(const Services &services, QObject *parent = nullptr);
    ~AITaskFormatter() override;

    // The app's instance, set at launch.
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
    // The published key prefixes of Anthropic and OpenAI.
    static QString anthropicKeyPrefix() { return AIProviders::of(Provider::Claude).keyPrefix; }
    static QString openAIKeyPrefix() { return AIProviders::of(Provider::OpenAI).keyPrefix; }

    // The provider's base address: its https host, or an override that is https or plain http
    // on this machine.
    static QUrl providerBase(Provider provider);

    // Where the key lives: one keyring item per account.
    static QString keyService();
    QString keyAccount() const; // "llm.apiKey" and the account suffix

    // Replaces e-mail addresses, links and phone numbers in text sent to a provider.
    static QString redact(const QString &text);

    // Time-outs in seconds.
    static double requestTimeout(int maxTokens, bool quick);
    static double geminiTimeout(int maxTokens, bool quick);
    static int geminiOutputTokens(int maxTokens);

    // --- Gemini model list

    static const QStringList &defaultGeminiModels();
    static QStringList rankedGeminiModels(const QStringList &names);
    static QStringList quickGeminiOrder(const QStringList &names, const std::optional<QString> &preferred);
    // Up to four models to try now, without those resting.
    QStringList geminiCandidates(bool quick) const;
    void forgetFastModel(const QString &model);
    static FormatterError geminiError(int status, const std::optional<QJsonObject> &json);
    static QJsonObject geminiBody(const QString &system, const QString &user, int maxTokens, bool thinking);
    // Records what a failed model means for the next request; true when the next candidate
    // may be tried.
    bool noteFailure(const FormatterError &error, const QString &model, bool quick);

    // --- Prompts and readers

    static QString userMessage(const QString &goal, const Context &context);
    static QString rephrasePrompt(qint64 sessionMinutes);
    static QString milestonesPrompt(qint64 sessionMinutes);
    static QString videoPrompt();
    static QString videoMessage(const QString &title, const QString &channel, const QString &goal);
    static VideoVerdict readVerdict(const QString &reply);
    static QString cleaned(const QString &reply);
    static QStringList steps(const QString &reply);
    static QString assistantPrompt(const AssistantAbilities &abilities);
    static QString assistantMessage(const QStringList &history, const QString &context);
    static QString remindersDigestPrompt(const QDateTime &now);
    static QString weekDigestPrompt(const QDateTime &now);
    static QString remindersDigestMessage(const QList<DigestReminder> &reminders, const QDateTime &now);
    static QString weekDigestMessage(const QList<DigestItem> &items);

    // The provider of the stored key; none while no usable key is stored.
    std::optional<Provider> provider() const { return m_provider; }
    bool hasProvider() const { return m_provider.has_value(); }
    QString currentProviderName() const { return m_provider ? providerName(*m_provider) : QString(); }

    // The AI switch, preference "ai.rephraseEnabled" (on when absent or not a Boolean); read
    // once, written on every set.
    bool isEnabled() const { return m_isEnabled; }
    void setIsEnabled(bool on);
    // A key that requests can use: one is stored and the switch is on. The pages that host a
    // digest panel offer it only then (told by isEnabledChanged and providerChanged).
    bool hasUsableKey() const { return m_isEnabled && m_provider.has_value(); }

    bool isPreparing() const { return m_isPreparing; }
    // Gemini models the key may use, none until discovered.
    std::optional<QStringList> geminiModels() const;
    // Gemini models resting after a failure, with the moment their rest ends.
    QHash<QString, QDateTime> cooldowns() const;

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

    virtual AIRequest rephrase(const QString &goal, const Context &context, std::function<void(const TextResult &)> done);
    virtual AIRequest milestones(const QString &goal, const Context &context, std::function<void(const MilestonesResult &)> done);
    virtual AIRequest judgeVideo(const QString &title, const QString &channel, const QString &goal,
                                 std::function<void(const VerdictResult &)> done);
    virtual AIRequest assistantReply(const QStringList &history, const QString &context, const AssistantAbilities &abilities,
                                     std::function<void(const TextResult &)> done);
    virtual AIRequest remindersDigest(const QList<DigestReminder> &reminders, const QDateTime &now,
                                      std::function<void(const TextResult &)> done);
    virtual AIRequest weekDigest(const QList<DigestItem> &items, const QDateTime &now,
                                 std::function<void(const TextResult &)> done);
    // Discovers the Gemini key's models ahead of the first assistant request.
    void prepare();

    // Reads the stored key's provider (process start-up).
    void loadStoredProvider(std::function<void()> done = {});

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

private:
    void setProvider(std::optional<Provider> p);
    void setIsPreparing(bool on);

    Preferences *m_prefs = nullptr;
    AgeGate *m_ageGate = nullptr;
    const CurrentAccount *m_account = nullptr;
    AIKeyStore m_keys;
    std::unique_ptr<AITransport> m_transport;
    // By Provider; the Gemini one also by its own type, for its model list.
    std::array<std::unique_ptr<AIProvider>, AIProviders::count> m_providers;
    GeminiProvider *m_gemini = nullptr;
    std::unique_ptr<AIAskPipeline> m_pipeline;
};
