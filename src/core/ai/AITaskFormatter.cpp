#include "AITaskFormatter.h"

#include "account/AccountScope.h"
#include "foundation/Preferences.h"
#include "foundation/WebScheduler.h"
#include "signin/AgeGate.h"

#include <QPointer>
#include <QRegularExpression>
#include <QTextBoundaryFinder>
#include <QTimer>

namespace {
AITaskFormatter *g_shared = nullptr;

using FE = AITaskFormatter::FormatterError;
} // namespace

AITaskFormatter::AITaskFormatter(const Services &services, QObject *parent)
    : QObject(parent),
      m_prefs(services.prefs),
      m_clock(services.clock),
      m_scheduler(services.scheduler),
      m_ageGate(services.ageGate)
{
    Q_ASSERT(m_prefs && m_clock && m_scheduler && m_ageGate);
    const QVariant v = m_prefs->value(QStringLiteral("ai.rephraseEnabled"));
    m_isEnabled = v.typeId() == QMetaType::Bool ? v.toBool() : true;
}

AITaskFormatter::~AITaskFormatter() = default;

AITaskFormatter *AITaskFormatter::shared()
{
    Q_ASSERT_X(g_shared, "AITaskFormatter::shared", "the app sets its instance at launch");
    return g_shared;
}

void AITaskFormatter::setShared(AITaskFormatter *instance)
{
    g_shared = instance;
}

// --- Provider

QString AITaskFormatter::providerName(Provider p)
{
    switch (p) {
    case Provider::Claude:
        return QStringLiteral("Claude");
    case Provider::OpenAI:
        return QStringLiteral("ChatGPT");
    case Provider::Gemini:
        return QStringLiteral("Gemini");
    }
    return {};
}

QString AITaskFormatter::rawValue(Provider p)
{
    switch (p) {
    case Provider::Claude:
        return QStringLiteral("claude");
    case Provider::OpenAI:
        return QStringLiteral("openAI");
    case Provider::Gemini:
        return QStringLiteral("gemini");
    }
    return {};
}

std::optional<AITaskFormatter::Provider> AITaskFormatter::providerFromRawValue(const QString &raw)
{
    for (Provider p : {Provider::Claude, Provider::OpenAI, Provider::Gemini}) {
        if (rawValue(p) == raw)
            return p;
    }
    return std::nullopt;
}

namespace {
// Characters as people see them.
int graphemeCount(const QString &text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (finder.toNextBoundary() > 0)
        ++count;
    return count;
}
} // namespace

std::optional<AITaskFormatter::Provider> AITaskFormatter::detect(const QString &key)
{
    if (key.startsWith(anthropicKeyPrefix()))
        return Provider::Claude;
    if (graphemeCount(key) < 20)
        return std::nullopt;
    for (const QChar c : key) {
        if (c.isSpace())
            return std::nullopt;
    }
    if (key.startsWith(openAIKeyPrefix()))
        return Provider::OpenAI;
    return Provider::Gemini;
}

const QStringList &AITaskFormatter::openAIModels()
{
    static const QStringList models{QStringLiteral("gpt-4.1-mini"), QStringLiteral("gpt-4o-mini")};
    return models;
}

QString AITaskFormatter::keyService()
{
    return AIKeyStore::service();
}

QString AITaskFormatter::keyAccount()
{
    return AIKeyStore::account();
}

void AITaskFormatter::setIsEnabled(bool on)
{
    const bool changed = m_isEnabled != on;
    m_isEnabled = on;
    m_prefs->setValue(QStringLiteral("ai.rephraseEnabled"), on);
    if (changed)
        emit isEnabledChanged();
}

void AITaskFormatter::setProvider(std::optional<Provider> p)
{
    if (m_provider == p)
        return;
    m_provider = p;
    emit providerChanged();
}

void AITaskFormatter::forgetGeminiState()
{
    m_geminiModels.reset();
    m_cooldowns.clear();
}

void AITaskFormatter::setIsPreparing(bool on)
{
    if (m_isPreparing == on)
        return;
    m_isPreparing = on;
    emit isPreparingChanged();
}

// --- Key

void AITaskFormatter::loadStoredProvider(std::function<void()> done)
{
    const quint64 generation = m_keyGeneration;
    m_keys.read([this, generation, done = std::move(done)](std::optional<QString> key) {
        if (generation == m_keyGeneration)
            setProvider(key && !key->isEmpty() ? detect(*key) : std::nullopt);
        if (done)
            done();
    });
}

void AITaskFormatter::saveAPIKey(const QString &key, std::function<void(const SaveResult &)> done)
{
    const QString trimmed = key.trimmed();
    const auto provider = detect(trimmed);
    if (!provider) {
        QTimer::singleShot(0, this, [done = std::move(done)] {
            if (done)
                done(FormatterError::of(FormatterError::UnrecognizedKey));
        });
        return;
    }
    m_keys.store(trimmed, [this, provider, done = std::move(done)](bool stored) {
        if (!stored) {
            // Nothing changed: the earlier key, if any, is still the one in use.
            qWarning("AITaskFormatter: the keyring did not store the key");
            if (done)
                done(FormatterError::of(FormatterError::KeyringWrite));
            return;
        }
        ++m_keyGeneration;
        setProvider(provider);
        forgetGeminiState();
        if (done)
            done(*provider);
    });
}

void AITaskFormatter::removeAPIKey(std::function<void()> done)
{
    ++m_keyGeneration;
    setProvider(std::nullopt);
    forgetGeminiState();
    m_keys.remove([done = std::move(done)](bool) {
        if (done)
            done();
    });
}

void AITaskFormatter::activateAccount(std::function<void()> done)
{
    const bool signedIn = AccountScope::userID().has_value();
    const quint64 generation = ++m_keyGeneration;
    forgetGeminiState();
    m_keys.readForAccount(signedIn, [this, generation, done = std::move(done)](std::optional<QString> key) {
        if (generation == m_keyGeneration) {
            setProvider(key && !key->isEmpty() ? detect(*key) : std::nullopt);
            forgetGeminiState();
        }
        if (done)
            done();
    });
}

bool AITaskFormatter::canJudgeVideos() const
{
    if (!m_isEnabled || !m_provider)
        return false;
    return m_ageGate->meetsAIMinimum().value_or(false);
}

void AITaskFormatter::prepare()
{
    if (!m_isEnabled || m_provider != Provider::Gemini || m_geminiModels || m_isPreparing)
        return;
    if (!m_ageGate->meetsAIMinimum().value_or(false))
        return;
    setIsPreparing(true);
    const quint64 generation = m_keyGeneration;
    m_keys.read([this, generation](std::optional<QString> key) {
        if (!key || key->isEmpty()) {
            setIsPreparing(false);
            return;
        }
        auto handle = std::make_shared<AIRequestHandle>();
        availableGeminiModels(*key, handle, [this, generation, handle](const QStringList &found) {
            if (generation == m_keyGeneration && !m_geminiModels)
                m_geminiModels = found;
            setIsPreparing(false);
        });
    });
}

// --- Errors

AITaskFormatter::FormatterError AITaskFormatter::FormatterError::of(Kind kind, Provider provider, int status,
                                                                    const QString &message)
{
    FormatterError e;
    e.kind = kind;
    e.provider = provider;
    e.status = status;
    e.message = message;
    return e;
}

bool AITaskFormatter::FormatterError::operator==(const FormatterError &o) const
{
    return kind == o.kind && provider == o.provider && status == o.status && message == o.message;
}

std::optional<QString> AITaskFormatter::FormatterError::errorDescription() const
{
    const QString name = providerName(provider);
    switch (kind) {
    case InvalidKey:
        return name + QStringLiteral(" rejected the API key. Check it in Settings.");
    case KeyBlocked:
        return message;
    case ModelUnavailable:
        return name + QStringLiteral(" didn't allow this key to use any of its models. Check the key in Google AI Studio, or create a new one there.");
    case RateLimited:
        return name + QStringLiteral(" is limiting requests right now. Try again in a minute.");
    case Server:
        if (status == 502 || status == 503 || status == 504 || status == 529)
            return name + QStringLiteral(" is busy right now (error %1). Try again in a moment.").arg(status);
        return name + QStringLiteral(" had a problem (error %1). Try again in a moment.").arg(status);
    case Network:
        return QStringLiteral("Couldn't reach the AI service: ") + message;
    case Disabled:
        return QStringLiteral("Intelligent Rephrase is turned off in Settings.");
    case AgeUnknown:
        return QStringLiteral("Enter your date of birth in Settings to use AI features.");
    case AgeRestricted:
        return QStringLiteral("AI features are for people 18 and older.");
    case MissingAPIKey:
        return QStringLiteral("Add a Claude, ChatGPT or Gemini API key in Settings to use Intelligent Rephrase.");
    case UnrecognizedKey:
        return QStringLiteral("That doesn't look like a Claude (") + anthropicKeyPrefix()
            + QStringLiteral("\u2026), ChatGPT (") + openAIKeyPrefix()
            + QStringLiteral("\u2026) or Gemini (Google AI Studio) key.");
    case EmptyResponse:
        return QStringLiteral("The AI sent back an empty answer. Try again.");
    case UnclearGoal:
        return QStringLiteral("Couldn't tell what that goal is about. Add the subject or task, like \u201Cmath homework\u201D or \u201Chistory essay\u201D.");
    case TimedOut:
        return QStringLiteral("That took too long. Try again in a moment.");
    case KeyringWrite:
        return QStringLiteral("Couldn't save the key in this computer's keyring. Try again.");
    }
    return std::nullopt;
}

// --- Redaction

QString AITaskFormatter::redact(const QString &text)
{
    static const QRegularExpression email(
        QStringLiteral(R"([A-Za-z0-9._%+-]+@[A-Za-z0-9.-]+\.[A-Za-z]{2,})"),
        QRegularExpression::UseUnicodePropertiesOption);
    static const QRegularExpression link(
        QStringLiteral(R"((?:https?://|www\.)[^\s<>"']+)"),
        QRegularExpression::UseUnicodePropertiesOption);
    static const QRegularExpression phone(
        QStringLiteral(R"((?<![\w])(?:\+?\d{1,3}[\s.-]?)?(?:\(\d{3}\)|\d{3})[\s.-]?\d{3}[\s.-]?\d{4}(?![\w]))"),
        QRegularExpression::UseUnicodePropertiesOption);
    QString out = text;
    if (email.isValid())
        out.replace(email, QStringLiteral("[email]"));
    if (link.isValid())
        out.replace(link, QStringLiteral("[link]"));
    if (phone.isValid())
        out.replace(phone, QStringLiteral("[phone]"));
    return out;
}

// --- The ask entry

double AITaskFormatter::requestTimeout(int maxTokens, bool quick)
{
    if (quick)
        return 15;
    return maxTokens >= 401 ? 60 : 30;
}

void AITaskFormatter::finishLater(QObject *context, const AIRequest &handle, TextDone done, TextResult result)
{
    AIRequest keep = handle; // held until the request ends
    QTimer::singleShot(0, context, [keep, done = std::move(done), result = std::move(result)] {
        const auto h = keep;
        if (!h || h->isCancelled() || !done)
            return;
        done(result);
    });
}

AIRequest AITaskFormatter::ask(const QString &system, const QString &user, int maxTokens, bool quick,
                               std::function<void(const TextResult &)> done)
{
    auto handle = std::make_shared<AIRequestHandle>();
    // Nothing reaches the caller after a cancel.
    TextDone guarded = [keep = handle, done = std::move(done)](const TextResult &r) {
        const auto h = keep;
        if (!h || h->isCancelled() || !done)
            return;
        done(r);
    };
    const QString redacted = redact(user);

    if (!m_isEnabled) {
        finishLater(this, handle, guarded, FormatterError::of(FormatterError::Disabled));
        return handle;
    }
    const auto adult = m_ageGate->meetsAIMinimum();
    if (!adult) {
        finishLater(this, handle, guarded, FormatterError::of(FormatterError::AgeUnknown));
        return handle;
    }
    if (!*adult) {
        finishLater(this, handle, guarded, FormatterError::of(FormatterError::AgeRestricted));
        return handle;
    }

    AIRequest keep = handle; // held until the request ends
    m_keys.read([this, keep, system, redacted, maxTokens, quick, guarded](std::optional<QString> key) {
        const AIRequest handle = keep;
        if (!handle || handle->isCancelled())
            return;
        if (!key || key->isEmpty()) {
            guarded(FormatterError::of(FormatterError::MissingAPIKey));
            return;
        }
        const auto provider = detect(*key);
        if (!provider) {
            guarded(FormatterError::of(FormatterError::UnrecognizedKey));
            return;
        }
        const QString k = *key;
        switch (*provider) {
        case Provider::Claude:
            retryingOnce([this, system, redacted, k, maxTokens, quick, handle](TextDone attemptDone) {
                askClaude(system, redacted, k, maxTokens, quick, handle, std::move(attemptDone));
            }, handle, guarded);
            break;
        case Provider::OpenAI:
            retryingOnce([this, system, redacted, k, maxTokens, quick, handle](TextDone attemptDone) {
                askOpenAI(system, redacted, k, maxTokens, quick, 0, handle, std::move(attemptDone));
            }, handle, guarded);
            break;
        case Provider::Gemini:
            geminiRoad(system, redacted, k, maxTokens, quick, handle, guarded);
            break;
        }
    });
    return handle;
}

namespace {
bool isRetried(const FE &e)
{
    switch (e.kind) {
    case FE::RateLimited:
    case FE::Network:
    case FE::EmptyResponse:
    case FE::TimedOut:
        return true;
    case FE::Server:
        return e.status == 408 || (e.status >= 500 && e.status <= 599);
    default:
        return false;
    }
}
} // namespace

void AITaskFormatter::retryingOnce(std::function<void(TextDone)> operation, const AIRequest &handle, TextDone done)
{
    QPointer<AITaskFormatter> self(this);
    AIRequest keep = handle; // held until the request ends
    operation([self, keep, operation, done](const TextResult &r) {
        const AIRequest h = keep;
        if (!self || !h || h->isCancelled())
            return;
        const auto *e = std::get_if<FormatterError>(&r);
        if (!e || !isRetried(*e)) {
            done(r);
            return;
        }
        auto cancelId = std::make_shared<int>(0);
        const WebScheduler::Handle timer = self->m_scheduler->after(1.0, self, [keep, operation, done, cancelId] {
            const AIRequest h = keep;
            if (!h || h->isCancelled())
                return;
            h->forget(*cancelId);
            operation(done);
        });
        *cancelId = h->onCancel([self, timer] {
            if (self)
                self->m_scheduler->cancel(timer);
        });
    });
}

// Typed requests on top of the ask entry.
template<class R>
AIRequest AITaskFormatter::askFor(const QString &system, const QString &user, int maxTokens, bool quick,
                                  std::function<std::variant<R, FormatterError>(const QString &)> read,
                                  std::function<void(const std::variant<R, FormatterError> &)> done)
{
    return ask(system, user, maxTokens, quick, [read = std::move(read), done = std::move(done)](const TextResult &r) {
        if (!done)
            return;
        if (const auto *e = std::get_if<FormatterError>(&r))
            done(*e);
        else
            done(read(std::get<QString>(r)));
    });
}

AIRequest AITaskFormatter::rephrase(const QString &goal, const Context &context,
                                    std::function<void(const TextResult &)> done)
{
    return askFor<QString>(rephrasePrompt(context.sessionMinutes), userMessage(goal, context), 400, false,
                           [](const QString &reply) -> TextResult {
                               const QString text = cleaned(reply);
                               if (text.isEmpty())
                                   return FormatterError::of(FormatterError::EmptyResponse);
                               if (text.toUpper().startsWith(QStringLiteral("UNCLEAR")))
                                   return FormatterError::of(FormatterError::UnclearGoal);
                               return text;
                           },
                           std::move(done));
}

AIRequest AITaskFormatter::milestones(const QString &goal, const Context &context,
                                      std::function<void(const MilestonesResult &)> done)
{
    return askFor<QStringList>(milestonesPrompt(context.sessionMinutes), userMessage(goal, context), 400, false,
                               [](const QString &reply) -> MilestonesResult {
                                   const QStringList list = steps(reply);
                                   if (list.isEmpty())
                                       return FormatterError::of(FormatterError::EmptyResponse);
                                   return list;
                               },
                               std::move(done));
}

AIRequest AITaskFormatter::judgeVideo(const QString &title, const QString &channel, const QString &goal,
                                      std::function<void(const VerdictResult &)> done)
{
    return askFor<VideoVerdict>(videoPrompt(), videoMessage(title, channel, goal), 60, false,
                                [](const QString &reply) -> VerdictResult { return readVerdict(reply); },
                                std::move(done));
}

AIRequest AITaskFormatter::assistantReply(const QStringList &history, const QString &context,
                                          const AssistantAbilities &abilities,
                                          std::function<void(const TextResult &)> done)
{
    return askFor<QString>(assistantPrompt(abilities), assistantMessage(history, context), 400, true,
                           [](const QString &reply) -> TextResult {
                               if (reply.trimmed().isEmpty())
                                   return FormatterError::of(FormatterError::EmptyResponse);
                               return reply;
                           },
                           std::move(done));
}

namespace {
AITaskFormatter::TextResult trimmedDigest(const QString &reply)
{
    const QString text = reply.trimmed();
    if (text.isEmpty())
        return FE::of(FE::EmptyResponse);
    return text;
}
} // namespace

AIRequest AITaskFormatter::remindersDigest(const QList<DigestReminder> &reminders, const QDateTime &now,
                                           std::function<void(const TextResult &)> done)
{
    return askFor<QString>(remindersDigestPrompt(now), remindersDigestMessage(reminders, now), 900, false,
                           trimmedDigest, std::move(done));
}

AIRequest AITaskFormatter::weekDigest(const QList<DigestItem> &items, const QDateTime &now,
                                      std::function<void(const TextResult &)> done)
{
    return askFor<QString>(weekDigestPrompt(now), weekDigestMessage(items), 900, false, trimmedDigest,
                           std::move(done));
}
