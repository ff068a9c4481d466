#include "AITaskFormatter.h"

#include "foundation/Preferences.h"

#include <QPointer>
#include <QTimer>

namespace {
AITaskFormatter *g_shared = nullptr;
}

AITaskFormatter::AITaskFormatter(QObject *parent, Clock *clock, WebScheduler *scheduler)
    : QObject(parent), m_clock(clock), m_scheduler(scheduler)
{
    const QVariant v = Preferences::standard()->value(QStringLiteral("ai.rephraseEnabled"));
    m_isEnabled = v.typeId() == QMetaType::Bool ? v.toBool() : true;
}

AITaskFormatter::~AITaskFormatter() = default;

AITaskFormatter *AITaskFormatter::shared()
{
    if (!g_shared)
        g_shared = new AITaskFormatter();
    return g_shared;
}

void AITaskFormatter::setShared(AITaskFormatter *instance)
{
    g_shared = instance;
}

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

void AITaskFormatter::setIsEnabled(bool on)
{
    const bool changed = m_isEnabled != on;
    m_isEnabled = on;
    Preferences::standard()->setValue(QStringLiteral("ai.rephraseEnabled"), on);
    if (changed)
        emit isEnabledChanged();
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
        return QStringLiteral("That doesn't look like a Claude, ChatGPT or Gemini key.");
    case EmptyResponse:
        return QStringLiteral("The AI sent back an empty answer. Try again.");
    case UnclearGoal:
        return QStringLiteral("Couldn't tell what that goal is about. Add the subject or task, like \u201Cmath homework\u201D or \u201Chistory essay\u201D.");
    case TimedOut:
        return QStringLiteral("That took too long. Try again in a moment.");
    }
    return std::nullopt;
}

AIRequest AITaskFormatter::ask(const QString &, const QString &, int, bool,
                               std::function<void(const TextResult &)> done)
{
    auto request = std::make_shared<AIRequestHandle>();
    const FormatterError error = FormatterError::of(isEnabled() ? FormatterError::MissingAPIKey : FormatterError::Disabled);
    std::weak_ptr<AIRequestHandle> weak = request;
    QTimer::singleShot(0, this, [done = std::move(done), error, weak] {
        const auto r = weak.lock();
        if (r && r->isCancelled())
            return;
        if (done)
            done(error);
    });
    return request;
}

namespace {
template<class R>
std::function<void(const AITaskFormatter::TextResult &)> passError(std::function<void(const R &)> done,
                                                                     std::function<R(const QString &)> onText)
{
    return [done = std::move(done), onText = std::move(onText)](const AITaskFormatter::TextResult &r) {
        if (!done)
            return;
        if (const auto *e = std::get_if<AITaskFormatter::FormatterError>(&r))
            done(R(*e));
        else
            done(onText(std::get<QString>(r)));
    };
}
} // namespace

AIRequest AITaskFormatter::rephrase(const QString &, const Context &, std::function<void(const TextResult &)> done)
{
    return ask({}, {}, 400, false, std::move(done));
}

AIRequest AITaskFormatter::milestones(const QString &, const Context &, std::function<void(const MilestonesResult &)> done)
{
    return ask({}, {}, 400, false, passError<MilestonesResult>(std::move(done), [](const QString &t) {
        return MilestonesResult(QStringList{t});
    }));
}

AIRequest AITaskFormatter::judgeVideo(const QString &, const QString &, const QString &,
                                      std::function<void(const VerdictResult &)> done)
{
    return ask({}, {}, 60, false, passError<VerdictResult>(std::move(done), [](const QString &) {
        return VerdictResult(VideoVerdict{});
    }));
}

AIRequest AITaskFormatter::assistantReply(const QStringList &, const QString &, const AssistantAbilities &,
                                          std::function<void(const TextResult &)> done)
{
    return ask({}, {}, 400, true, std::move(done));
}

AIRequest AITaskFormatter::remindersDigest(const QList<DigestReminder> &, const QDateTime &,
                                           std::function<void(const TextResult &)> done)
{
    return ask({}, {}, 900, false, std::move(done));
}

AIRequest AITaskFormatter::weekDigest(const QList<DigestItem> &, const QDateTime &,
                                      std::function<void(const TextResult &)> done)
{
    return ask({}, {}, 900, false, std::move(done));
}

void AITaskFormatter::prepare() {}

void AITaskFormatter::saveAPIKey(const QString &key, std::function<void(const SaveResult &)> done)
{
    const auto p = detect(key.trimmed());
    QTimer::singleShot(0, this, [done = std::move(done), p] {
        if (done)
            done(p ? SaveResult(*p) : SaveResult(FormatterError::of(FormatterError::UnrecognizedKey)));
    });
}

void AITaskFormatter::removeAPIKey(std::function<void()> done)
{
    QTimer::singleShot(0, this, [done = std::move(done)] { if (done) done(); });
}

void AITaskFormatter::activateAccount(std::function<void()> done)
{
    QTimer::singleShot(0, this, [done = std::move(done)] { if (done) done(); });
}

bool AITaskFormatter::canJudgeVideos() const
{
    return false;
}

std::optional<AITaskFormatter::Provider> AITaskFormatter::detect(const QString &key)
{
    if (key.startsWith(QStringLiteral("sk-ant-")))
        return Provider::Claude;
    if (key.size() < 20)
        return std::nullopt;
    for (const QChar c : key) {
        if (c.isSpace())
            return std::nullopt;
    }
    if (key.startsWith(QStringLiteral("sk-")))
        return Provider::OpenAI;
    return Provider::Gemini;
}

QString AITaskFormatter::rawValue(Provider p)
{
    switch (p) {
    case Provider::Claude: return QStringLiteral("claude");
    case Provider::OpenAI: return QStringLiteral("openAI");
    case Provider::Gemini: return QStringLiteral("gemini");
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

const QStringList &AITaskFormatter::openAIModels()
{
    static const QStringList models{QStringLiteral("gpt-4.1-mini"), QStringLiteral("gpt-4o-mini")};
    return models;
}

QString AITaskFormatter::DigestItem::rawValue(Kind kind)
{
    return kind == Kind::Canvas ? QStringLiteral("Canvas") : QStringLiteral("Calendar");
}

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
