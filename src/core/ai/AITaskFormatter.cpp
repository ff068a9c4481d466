#include "AITaskFormatter.h"

#include "foundation/Preferences.h"

#include <QPointer>
#include <QTimer>

namespace {
AITaskFormatter *g_shared = nullptr;
}

AITaskFormatter::AITaskFormatter(QObject *parent) : QObject(parent) {}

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

bool AITaskFormatter::isEnabled() const
{
    const QVariant v = Preferences::standard()->value(QStringLiteral("ai.rephraseEnabled"));
    return v.typeId() == QMetaType::Bool ? v.toBool() : true;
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

void AITaskFormatter::milestones(const QString &, const Context &,
                                 std::function<void(const MilestonesResult &)> done)
{
    // No key can be stored yet, so every request stops at the gates before anything is sent.
    FormatterError error;
    error.kind = isEnabled() ? FormatterError::MissingAPIKey : FormatterError::Disabled;
    QTimer::singleShot(0, this, [done = std::move(done), error] {
        if (done)
            done(error);
    });
}
