#include "AITaskFormatter.h"
#include "platform/Installed.h"

#include "AIAskPipeline.h"
#include "AITransport.h"
#include "GeminiProvider.h"

#include "account/AgeGate.h"
#include "account/CurrentAccount.h"
#include "foundation/Preferences.h"
#include "foundation/LogCategories.h"

#include <QRegularExpression>
#include <QTimer>

namespace {
AITaskFormatter *g_shared = nullptr;

using FE = AITaskFormatter::FormatterError;
} // namespace

AITaskFormatter::AITaskFormatter(const Services &services, QObject *parent)
    : QObject(parent),
      m_prefs(services.prefs),
      m_ageGate(services.ageGate),
      m_account(&services.account),
      m_keys(this, services.keychain, &services.account),
      m_transport(std::make_unique<AITransport>(services.scheduler, this))
{
    Q_ASSERT(services.prefs && services.clock && services.scheduler && services.ageGate);
    std::array<AIProvider *, AIProviders::count> providers{};
    for (const AIProviders::Description &d : AIProviders::all()) {
        auto &made = m_providers.at(size_t(d.provider));
        made = d.make({m_transport.get(), &m_keys, services.prefs, services.clock});
        providers.at(size_t(d.provider)) = made.get();
    }
    m_gemini = static_cast<GeminiProvider *>(m_providers.at(size_t(Provider::Gemini)).get());
    m_pipeline = std::make_unique<AIAskPipeline>(AIAskPipeline::Services{m_ageGate, &m_keys, services.scheduler, this, providers});
    const QVariant v = m_prefs->value(QStringLiteral("ai.rephraseEnabled"));
    m_isEnabled = v.typeId() == QMetaType::Bool ? v.toBool() : true;
}

AITaskFormatter::~AITaskFormatter() = default;

AITaskFormatter *AITaskFormatter::shared()
{
    return installedInstance(g_shared, "AITaskFormatter");
}

void AITaskFormatter::setShared(AITaskFormatter *instance)
{
    g_shared = instance;
}

// --- Provider

QString AITaskFormatter::providerName(Provider p)
{
    return AIProviders::of(p).name;
}

QString AITaskFormatter::rawValue(Provider p)
{
    return AIProviders::of(p).rawValue;
}

std::optional<AITaskFormatter::Provider> AITaskFormatter::providerFromRawValue(const QString &raw)
{
    return AIProviders::fromRawValue(raw);
}

std::optional<AITaskFormatter::Provider> AITaskFormatter::detect(const QString &key)
{
    return AIProviders::detect(key);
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

QString AITaskFormatter::keyAccount() const
{
    return m_keys.account();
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
    const quint64 generation = m_keys.generation();
    m_keys.read([this, generation, done = std::move(done)](std::optional<QString> key) {
        if (generation == m_keys.generation())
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
            qCWarning(lcAI, "AITaskFormatter: the keyring did not store the key");
            if (done)
                done(FormatterError::of(FormatterError::KeyringWrite));
            return;
        }
        m_keys.renew();
        setProvider(provider);
        m_gemini->forget();
        if (done)
            done(*provider);
    });
}

void AITaskFormatter::removeAPIKey(std::function<void()> done)
{
    m_keys.renew();
    setProvider(std::nullopt);
    m_gemini->forget();
    m_keys.remove([done = std::move(done)](bool) {
        if (done)
            done();
    });
}

void AITaskFormatter::activateAccount(std::function<void()> done)
{
    const bool signedIn = m_account->userID().has_value();
    const quint64 generation = m_keys.renew();
    m_gemini->forget();
    m_keys.readForAccount(signedIn, [this, generation, done = std::move(done)](std::optional<QString> key) {
        if (generation == m_keys.generation()) {
            setProvider(key && !key->isEmpty() ? detect(*key) : std::nullopt);
            m_gemini->forget();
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
    if (!m_isEnabled || m_provider != Provider::Gemini || m_gemini->models() || m_isPreparing)
        return;
    if (!m_ageGate->meetsAIMinimum().value_or(false))
        return;
    setIsPreparing(true);
    m_keys.read([this](std::optional<QString> key) {
        if (!key || key->isEmpty()) {
            setIsPreparing(false);
            return;
        }
        m_gemini->discover(*key, [this] { setIsPreparing(false); });
    });
}

// --- Errors

AITaskFormatter::FormatterError AITaskFormatter::FormatterError::of(Kind kind, Provider provider, int status, const QString &message)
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
        return name +
            QStringLiteral(
                   " didn't allow this key to use any of its models. Check the key in Google AI Studio, or create a new one there.");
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
        return QStringLiteral("That doesn't look like a Claude (") + anthropicKeyPrefix() + QStringLiteral("\u2026), ChatGPT (") +
            openAIKeyPrefix() + QStringLiteral("\u2026) or Gemini (Google AI Studio) key.");
    case EmptyResponse:
        return QStringLiteral("The AI sent back an empty answer. Try again.");
    case UnclearGoal:
        return QStringLiteral(
            "Couldn't tell what that goal is about. Add the subject or task, like \u201Cmath homework\u201D or \u201Chistory essay\u201D.");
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
    static const QRegularExpression email(QStringLiteral(R"([A-Za-z0-9._%+-]+@[A-Za-z0-9.-]+\.[A-Za-z]{2,})"),
                                          QRegularExpression::UseUnicodePropertiesOption);
    static const QRegularExpression link(QStringLiteral(R"((?:https?://|www\.)[^\s<>"']+)"),
                                         QRegularExpression::UseUnicodePropertiesOption);
    static const QRegularExpression phone(QStringLiteral(
                                              R"((?<![\w])(?:\+?\d{1,3}[\s.-]?)?(?:\(\d{3}\)|\d{3})[\s.-]?\d{3}[\s.-]?\d{4}(?![\w]))"),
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

AIRequest AITaskFormatter::ask(const QString &system, const QString &user, int maxTokens, bool quick,
                               std::function<void(const TextResult &)> done)
{
    return m_pipeline->ask(m_isEnabled, system, user, maxTokens, quick, std::move(done));
}

// Typed requests on top of the ask entry.

AIRequest AITaskFormatter::rephrase(const QString &goal, const Context &context, std::function<void(const TextResult &)> done)
{
    return m_pipeline->askFor<QString>(
        m_isEnabled, rephrasePrompt(context.sessionMinutes), userMessage(goal, context), 400, false,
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
    return m_pipeline->askFor<QStringList>(
        m_isEnabled, milestonesPrompt(context.sessionMinutes), userMessage(goal, context), 400, false,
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
    return m_pipeline->askFor<VideoVerdict>(
        m_isEnabled, videoPrompt(), videoMessage(title, channel, goal), 60, false,
        [](const QString &reply) -> VerdictResult { return readVerdict(reply); }, std::move(done));
}

AIRequest AITaskFormatter::assistantReply(const QStringList &history, const QString &context, const AssistantAbilities &abilities,
                                          std::function<void(const TextResult &)> done)
{
    return m_pipeline->askFor<QString>(
        m_isEnabled, assistantPrompt(abilities), assistantMessage(history, context), 400, true,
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
    return m_pipeline->askFor<QString>(m_isEnabled, remindersDigestPrompt(now), remindersDigestMessage(reminders, now), 900,
                                       false, trimmedDigest, std::move(done));
}

AIRequest AITaskFormatter::weekDigest(const QList<DigestItem> &items, const QDateTime &now,
                                      std::function<void(const TextResult &)> done)
{
    return m_pipeline->askFor<QString>(m_isEnabled, weekDigestPrompt(now), weekDigestMessage(items), 900, false, trimmedDigest,
                                       std::move(done));
}

QString AITaskFormatter::DigestItem::rawValue(Kind kind)
{
    return kind == Kind::Canvas ? QStringLiteral("Canvas") : QStringLiteral("Calendar");
}

// --- The providers' rules and the Gemini state, as the providers keep them

QUrl AITaskFormatter::providerBase(Provider provider)
{
    return AITransport::base(provider);
}

double AITaskFormatter::geminiTimeout(int maxTokens, bool quick)
{
    return GeminiProvider::timeout(maxTokens, quick);
}

int AITaskFormatter::geminiOutputTokens(int maxTokens)
{
    return GeminiProvider::outputTokens(maxTokens);
}

const QStringList &AITaskFormatter::defaultGeminiModels()
{
    return GeminiProvider::defaultModels();
}

QStringList AITaskFormatter::rankedGeminiModels(const QStringList &names)
{
    return GeminiProvider::rankedModels(names);
}

QStringList AITaskFormatter::quickGeminiOrder(const QStringList &names, const std::optional<QString> &preferred)
{
    return GeminiProvider::quickOrder(names, preferred);
}

AITaskFormatter::FormatterError AITaskFormatter::geminiError(int status, const std::optional<QJsonObject> &json)
{
    return GeminiProvider::error(status, json);
}

QJsonObject AITaskFormatter::geminiBody(const QString &system, const QString &user, int maxTokens, bool thinking)
{
    return GeminiProvider::body(system, user, maxTokens, thinking);
}

QStringList AITaskFormatter::geminiCandidates(bool quick) const
{
    return m_gemini->candidates(quick);
}

void AITaskFormatter::forgetFastModel(const QString &model)
{
    m_gemini->forgetFastModel(model);
}

bool AITaskFormatter::noteFailure(const FormatterError &error, const QString &model, bool quick)
{
    return m_gemini->noteFailure(error, model, quick, m_keys.generation());
}

std::optional<QStringList> AITaskFormatter::geminiModels() const
{
    return m_gemini->models();
}

QHash<QString, QDateTime> AITaskFormatter::cooldowns() const
{
    return m_gemini->cooldowns();
}
