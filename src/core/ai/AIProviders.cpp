// The three providers' requests and replies, and the Gemini model list.
#include "AITaskFormatter.h"
#include "GeminiRace.h"

#include "foundation/Clock.h"
#include "foundation/Preferences.h"
#include "foundation/WebScheduler.h"
#include "network/Endpoints.h"
#include "network/HttpClient.h"

#include <QJsonArray>
#include <QLocale>
#include <QSet>
#include <QJsonDocument>
#include <QPointer>
#include <QRegularExpression>
#include <QUrlQuery>
#include <algorithm>
#include <limits>

namespace {
using FE = AITaskFormatter::FormatterError;
using Provider = AITaskFormatter::Provider;

const char *kFastModelKey = "assistant.fastGeminiModel";

std::optional<QJsonObject> parseObject(const QByteArray &body)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    return doc.object();
}

QString stringAt(const QJsonValue &v)
{
    return v.isString() ? v.toString() : QString();
}

bool isLoopbackHost(const QString &host)
{
    return host == QLatin1String("127.0.0.1") || host == QLatin1String("::1") || host == QLatin1String("localhost");
}

const QString kOpenAIPlatform = QStringLiteral("platform.openai.com");
const QString kAIStudioKeys = QStringLiteral("https://aistudio.google.com/apikey");
} // namespace

// --- Transport

QUrl AITaskFormatter::providerBase(const QString &name)
{
    QString fallback;
    if (name == QLatin1String("anthropic"))
        fallback = QStringLiteral("https://api.anthropic.com");
    else if (name == QLatin1String("openai"))
        fallback = QStringLiteral("https://api.openai.com");
    else
        fallback = QStringLiteral("https://generativelanguage.googleapis.com");
    QUrl base = Endpoints::base(name, fallback);
    // The key travels in a header: an override may only point at https or at this machine.
    const bool safe = base.isValid() && !base.host().isEmpty()
        && (base.scheme() == QLatin1String("https")
            || (base.scheme() == QLatin1String("http") && isLoopbackHost(base.host())));
    if (!safe) {
        qWarning("AITaskFormatter: ignoring an AI address that is neither https nor loopback");
        base = QUrl(fallback);
    }
    QString path = base.path();
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    base.setPath(path);
    base.setQuery(QString());
    base.setFragment(QString());
    return base;
}

QUrl AITaskFormatter::endpoint(const QString &name, const QString &path) const
{
    QUrl url = providerBase(name);
    url.setPath(url.path() + path);
    return url;
}

void AITaskFormatter::send(const QByteArray &verb, QNetworkRequest request, const QByteArray &body,
                           double timeoutSeconds, const AIRequest &handle,
                           std::function<void(const SendResult &)> done)
{
    if (handle->isCancelled())
        return;
    // The key goes only to the provider's host: a redirect to any other origin is not followed.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    auto cancelId = std::make_shared<int>(0);
    AIRequest keep = handle; // held until the request ends
    QNetworkReply *reply = HttpClient::send(
        verb, request, body, timeoutSeconds, m_scheduler, this,
        [keep, cancelId, done = std::move(done)](const HttpResult &r) {
            const AIRequest h = keep;
            if (!h || h->isCancelled())
                return;
            h->forget(*cancelId);
            if (r.timedOut) {
                done(FE::of(FE::TimedOut));
                return;
            }
            if (r.status <= 0) {
                done(FE::of(FE::Network, Provider::Claude, 0,
                            r.errorString.isEmpty() ? QStringLiteral("the request did not complete.") : r.errorString));
                return;
            }
            done(Reply{r.body, r.status});
        });
    QPointer<QNetworkReply> guard(reply);
    *cancelId = handle->onCancel([guard] {
        if (guard)
            guard->abort();
    });
}

// --- Claude and ChatGPT

void AITaskFormatter::askClaude(const QString &system, const QString &user, const QString &key, int maxTokens,
                                bool quick, const AIRequest &handle, TextDone done)
{
    QNetworkRequest request(endpoint(QStringLiteral("anthropic"), QStringLiteral("/v1/messages")));
    request.setRawHeader("x-api-key", key.toUtf8());
    request.setRawHeader("anthropic-version", "2023-06-01");
    request.setRawHeader("content-type", "application/json");
    const QJsonObject body{
        {QStringLiteral("model"), QStringLiteral("claude-sonnet-5")},
        {QStringLiteral("max_tokens"), maxTokens},
        {QStringLiteral("system"), system},
        {QStringLiteral("messages"),
         QJsonArray{QJsonObject{{QStringLiteral("role"), QStringLiteral("user")}, {QStringLiteral("content"), user}}}},
    };
    send("POST", request, QJsonDocument(body).toJson(QJsonDocument::Compact), requestTimeout(maxTokens, quick),
         handle, [done](const SendResult &result) {
             if (const auto *e = std::get_if<FormatterError>(&result)) {
                 done(*e);
                 return;
             }
             const Reply &reply = std::get<Reply>(result);
             const QJsonObject json = parseObject(reply.body).value_or(QJsonObject());
             if (reply.status == 200) {
                 QString text;
                 for (const QJsonValue &part : json.value(QStringLiteral("content")).toArray()) {
                     const QJsonObject o = part.toObject();
                     if (stringAt(o.value(QStringLiteral("type"))) == QLatin1String("text")
                         && o.value(QStringLiteral("text")).isString())
                         text += o.value(QStringLiteral("text")).toString();
                 }
                 if (text.trimmed().isEmpty())
                     done(FE::of(FE::EmptyResponse));
                 else
                     done(text);
                 return;
             }
             const QString message = stringAt(json.value(QStringLiteral("error")).toObject().value(QStringLiteral("message")));
             if (reply.status == 401 || reply.status == 403)
                 done(FE::of(FE::InvalidKey, Provider::Claude));
             else if (reply.status == 429)
                 done(FE::of(FE::RateLimited, Provider::Claude));
             else
                 done(FE::of(FE::Server, Provider::Claude, reply.status, message));
         });
}

void AITaskFormatter::askOpenAI(const QString &system, const QString &user, const QString &key, int maxTokens,
                                bool quick, int modelIndex, const AIRequest &handle, TextDone done)
{
    const QStringList &models = openAIModels();
    QNetworkRequest request(endpoint(QStringLiteral("openai"), QStringLiteral("/v1/chat/completions")));
    request.setRawHeader("authorization", "Bearer " + key.toUtf8());
    request.setRawHeader("content-type", "application/json");
    const QJsonObject body{
        {QStringLiteral("model"), models.at(modelIndex)},
        {QStringLiteral("max_completion_tokens"), maxTokens},
        {QStringLiteral("messages"),
         QJsonArray{QJsonObject{{QStringLiteral("role"), QStringLiteral("system")}, {QStringLiteral("content"), system}},
                    QJsonObject{{QStringLiteral("role"), QStringLiteral("user")}, {QStringLiteral("content"), user}}}},
    };
    QPointer<AITaskFormatter> self(this);
    AIRequest keep = handle; // held until the request ends
    send("POST", request, QJsonDocument(body).toJson(QJsonDocument::Compact), requestTimeout(maxTokens, quick),
         handle, [self, keep, system, user, key, maxTokens, quick, modelIndex, done](const SendResult &result) {
             if (const auto *e = std::get_if<FormatterError>(&result)) {
                 done(*e);
                 return;
             }
             const Reply &reply = std::get<Reply>(result);
             const QJsonObject json = parseObject(reply.body).value_or(QJsonObject());
             if (reply.status == 200) {
                 const QJsonArray choices = json.value(QStringLiteral("choices")).toArray();
                 const QString text = choices.isEmpty()
                     ? QString()
                     : stringAt(choices.at(0).toObject().value(QStringLiteral("message")).toObject().value(QStringLiteral("content")));
                 if (text.trimmed().isEmpty())
                     done(FE::of(FE::EmptyResponse));
                 else
                     done(text);
                 return;
             }
             const QJsonObject error = json.value(QStringLiteral("error")).toObject();
             const QString message = stringAt(error.value(QStringLiteral("message")));
             const QString code = stringAt(error.value(QStringLiteral("code")));
             const bool last = modelIndex + 1 >= openAIModels().size();
             switch (reply.status) {
             case 401:
                 done(FE::of(FE::InvalidKey, Provider::OpenAI));
                 return;
             case 403:
             case 404:
                 if (!last) {
                     const AIRequest h = keep;
                     if (self && h)
                         self->askOpenAI(system, user, key, maxTokens, quick, modelIndex + 1, h, done);
                     return;
                 }
                 if (reply.status == 403)
                     done(FE::of(FE::KeyBlocked, Provider::OpenAI, 0,
                                 QStringLiteral("ChatGPT didn't allow this key to use a model Sarvel can use. Check the key's project and permissions at ")
                                     + kOpenAIPlatform + QStringLiteral(", or create a new key there.")));
                 else
                     done(FE::of(FE::KeyBlocked, Provider::OpenAI, 0,
                                 QStringLiteral("ChatGPT has no model Sarvel can use for this key. Check the key's project at ")
                                     + kOpenAIPlatform + QStringLiteral(", or create a new key there.")));
                 return;
             case 429:
                 if (code == QLatin1String("insufficient_quota"))
                     done(FE::of(FE::KeyBlocked, Provider::OpenAI, 0,
                                 QStringLiteral("This ChatGPT key has no credit left. Add credit at ") + kOpenAIPlatform
                                     + QStringLiteral("/settings/organization/billing, or paste a different key. A ChatGPT Plus subscription doesn't include API credit.")));
                 else
                     done(FE::of(FE::RateLimited, Provider::OpenAI));
                 return;
             default:
                 done(FE::of(FE::Server, Provider::OpenAI, reply.status, message));
             }
         });
}

// --- Gemini model list

const QStringList &AITaskFormatter::defaultGeminiModels()
{
    static const QStringList models{
        QStringLiteral("gemini-3.5-flash"), QStringLiteral("gemini-3.6-flash"), QStringLiteral("gemini-3.7-flash"),
        QStringLiteral("gemini-3.8-flash"), QStringLiteral("gemini-3.5-flash-lite"),
        QStringLiteral("gemini-3.1-flash-lite"), QStringLiteral("gemini-2.5-flash"),
    };
    return models;
}

namespace {
// The number after "gemini-": the longest run of digits and dots; none when empty or unreadable.
std::optional<double> versionOf(const QString &name)
{
    const QString rest = name.mid(7);
    int n = 0;
    while (n < rest.size() && (rest.at(n).isDigit() || rest.at(n) == QLatin1Char('.')))
        ++n;
    if (n == 0)
        return std::nullopt;
    bool ok = false;
    const double v = QLocale::c().toDouble(rest.left(n), &ok);
    if (!ok)
        return std::nullopt;
    return v;
}
} // namespace

QStringList AITaskFormatter::rankedGeminiModels(const QStringList &names)
{
    static const QStringList excluded{
        QStringLiteral("image"), QStringLiteral("tts"), QStringLiteral("audio"), QStringLiteral("live"),
        QStringLiteral("embed"), QStringLiteral("computer-use"), QStringLiteral("robotics"), QStringLiteral("aqa"),
        QStringLiteral("learnlm"),
    };
    QStringList kept;
    for (const QString &name : names) {
        if (!name.startsWith(QLatin1String("gemini-")) || !name.contains(QLatin1String("flash")))
            continue;
        if (std::any_of(excluded.begin(), excluded.end(), [&](const QString &w) { return name.contains(w); }))
            continue;
        kept.append(name);
    }
    std::stable_sort(kept.begin(), kept.end(), [](const QString &a, const QString &b) {
        const auto unstable = [](const QString &n) { return n.contains(QLatin1String("preview")) || n.contains(QLatin1String("exp")); };
        if (unstable(a) != unstable(b))
            return !unstable(a);
        const bool liteA = a.contains(QLatin1String("lite"));
        const bool liteB = b.contains(QLatin1String("lite"));
        if (liteA != liteB)
            return !liteA;
        return versionOf(a).value_or(0) > versionOf(b).value_or(0);
    });
    return kept;
}

QStringList AITaskFormatter::quickGeminiOrder(const QStringList &names, const std::optional<QString> &preferred)
{
    const auto tier = [](const QString &n) {
        if (n.endsWith(QLatin1String("-latest")) || n.contains(QLatin1String("preview")) || n.contains(QLatin1String("exp")))
            return 2;
        if (n.contains(QLatin1String("lite")))
            return 1;
        return 0;
    };
    QStringList sorted = names;
    std::stable_sort(sorted.begin(), sorted.end(), [&](const QString &a, const QString &b) {
        if (tier(a) != tier(b))
            return tier(a) < tier(b);
        return versionOf(a).value_or(std::numeric_limits<double>::max())
            < versionOf(b).value_or(std::numeric_limits<double>::max());
    });
    if (preferred && sorted.contains(*preferred)) {
        QStringList out{*preferred};
        for (const QString &n : sorted) {
            if (n != *preferred)
                out.append(n);
        }
        return out;
    }
    return sorted;
}

QStringList AITaskFormatter::candidatesFrom(const QStringList &models, bool quick) const
{
    const QDateTime now = m_clock->now();
    const QHash<QString, QDateTime> &cooldowns = m_cooldowns;
    QStringList list = models;
    if (quick) {
        const QString fast = m_prefs->stringValue(QString::fromLatin1(kFastModelKey));
        list = quickGeminiOrder(list, fast.isEmpty() ? std::nullopt : std::optional<QString>(fast));
    }
    QStringList free;
    for (const QString &name : list) {
        const auto it = cooldowns.constFind(name);
        if (it == cooldowns.constEnd() || *it <= now)
            free.append(name);
    }
    if (free.isEmpty())
        free = list;
    return free.mid(0, 4);
}

QStringList AITaskFormatter::geminiCandidates(bool quick) const
{
    return candidatesFrom(m_geminiModels.value_or(defaultGeminiModels()), quick);
}

void AITaskFormatter::forgetFastModel(const QString &model)
{
    const QVariant v = m_prefs->value(QString::fromLatin1(kFastModelKey));
    if (v.typeId() == QMetaType::QString && v.toString() == model)
        m_prefs->remove(QString::fromLatin1(kFastModelKey));
}

void AITaskFormatter::availableGeminiModels(const QString &key, const AIRequest &handle,
                                            std::function<void(const QStringList &)> done)
{
    QUrl url = endpoint(QStringLiteral("gemini"), QStringLiteral("/v1beta/models"));
    url.setQuery(QStringLiteral("pageSize=200"));
    QNetworkRequest request(url);
    request.setRawHeader("x-goog-api-key", key.toUtf8());
    send("GET", request, {}, 5, handle, [done](const SendResult &result) {
        const auto *reply = std::get_if<Reply>(&result);
        if (!reply || reply->status != 200) {
            done(defaultGeminiModels());
            return;
        }
        const auto json = parseObject(reply->body);
        if (!json || !json->value(QStringLiteral("models")).isArray()) {
            done(defaultGeminiModels());
            return;
        }
        // Names become part of a request path: keep only plain model names.
        static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9._-]+$"));
        QStringList names;
        for (const QJsonValue &v : json->value(QStringLiteral("models")).toArray()) {
            if (!v.isObject()) {
                done(defaultGeminiModels());
                return;
            }
            const QJsonObject m = v.toObject();
            if (!m.value(QStringLiteral("name")).isString())
                continue;
            const QJsonValue methods = m.value(QStringLiteral("supportedGenerationMethods"));
            if (!methods.isArray())
                continue;
            bool generates = false;
            for (const QJsonValue &method : methods.toArray()) {
                if (method.isString() && method.toString() == QLatin1String("generateContent"))
                    generates = true;
            }
            if (!generates)
                continue;
            QString name = m.value(QStringLiteral("name")).toString();
            if (name.startsWith(QLatin1String("models/")))
                name = name.mid(7);
            if (!plain.match(name).hasMatch())
                continue;
            names.append(name);
        }
        const QStringList ranked = rankedGeminiModels(names);
        done(ranked.isEmpty() ? defaultGeminiModels() : ranked);
    });
}

// --- Gemini requests

double AITaskFormatter::geminiTimeout(int maxTokens, bool quick)
{
    if (quick)
        return 7;
    return maxTokens >= 401 ? 60 : 30;
}

int AITaskFormatter::geminiOutputTokens(int maxTokens)
{
    return std::max(1024, maxTokens * 2);
}

QJsonObject AITaskFormatter::geminiBody(const QString &system, const QString &user, int maxTokens, bool thinking)
{
    QJsonObject generation{{QStringLiteral("maxOutputTokens"), geminiOutputTokens(maxTokens)}};
    if (thinking)
        generation.insert(QStringLiteral("thinkingConfig"), QJsonObject{{QStringLiteral("thinkingLevel"), QStringLiteral("minimal")}});
    return QJsonObject{
        {QStringLiteral("systemInstruction"),
         QJsonObject{{QStringLiteral("parts"), QJsonArray{QJsonObject{{QStringLiteral("text"), system}}}}}},
        {QStringLiteral("contents"),
         QJsonArray{QJsonObject{{QStringLiteral("role"), QStringLiteral("user")},
                                {QStringLiteral("parts"), QJsonArray{QJsonObject{{QStringLiteral("text"), user}}}}}}},
        {QStringLiteral("generationConfig"), generation},
    };
}

AITaskFormatter::FormatterError AITaskFormatter::geminiError(int status, const std::optional<QJsonObject> &json)
{
    const QJsonObject error = json ? json->value(QStringLiteral("error")).toObject() : QJsonObject();
    const QString message = stringAt(error.value(QStringLiteral("message")));
    QSet<QString> reasons;
    for (const QJsonValue &d : error.value(QStringLiteral("details")).toArray()) {
        const QJsonValue r = d.toObject().value(QStringLiteral("reason"));
        if (r.isString())
            reasons.insert(r.toString());
    }
    const QString lower = message.toLower();
    const QString D = QStringLiteral("The Gemini API is turned off for this key's Google Cloud project. Create a key in Google AI Studio, or turn on the Generative Language API for that project.");
    const QString S = QStringLiteral("This key isn't allowed to use the Gemini API: its API restrictions leave out the Generative Language API (common for Firebase or Maps keys). ");
    const QString W = QStringLiteral("This key only works on certain websites, so a desktop app can't use it. ");
    const QString I = QStringLiteral("This key only works from certain IP addresses. ");
    const QString P = QStringLiteral("This key only works in a phone app, so a desktop app can't use it. ");
    const QString N = QStringLiteral("Create a new key at ") + kAIStudioKeys
        + QStringLiteral(" and paste it in Settings, or change this key in Google Cloud Console \u203A APIs & Services \u203A Credentials.");
    const QString R = QStringLiteral(" Set Application restrictions to None.");
    const QString L = QStringLiteral("Gemini isn't available where you are, so Google refused the request.");
    const auto blocked = [](const QString &sentence) { return FE::of(FE::KeyBlocked, Provider::Gemini, 0, sentence); };

    if (reasons.contains(QStringLiteral("API_KEY_INVALID")))
        return FE::of(FE::InvalidKey, Provider::Gemini);
    if (status == 400 && lower.contains(QLatin1String("api key not valid")))
        return FE::of(FE::InvalidKey, Provider::Gemini);
    if (reasons.contains(QStringLiteral("SERVICE_DISABLED")))
        return blocked(D);
    if (reasons.contains(QStringLiteral("API_KEY_SERVICE_BLOCKED")))
        return blocked(S + N);
    if (reasons.contains(QStringLiteral("API_KEY_HTTP_REFERRER_BLOCKED")))
        return blocked(W + N + R);
    if (reasons.contains(QStringLiteral("API_KEY_IP_ADDRESS_BLOCKED")))
        return blocked(I + N + R);
    if (reasons.contains(QStringLiteral("API_KEY_IOS_APP_BLOCKED")) || reasons.contains(QStringLiteral("API_KEY_ANDROID_APP_BLOCKED")))
        return blocked(P + N + R);
    if (status == 400 && lower.contains(QLatin1String("location is not supported")))
        return blocked(L);
    if (status == 400)
        return FE::of(FE::Server, Provider::Gemini, 400, message);
    if (status == 429)
        return FE::of(FE::RateLimited, Provider::Gemini);
    if (status == 403)
        return FE::of(FE::ModelUnavailable, Provider::Gemini);
    if (status == 401)
        return FE::of(FE::InvalidKey, Provider::Gemini);
    return FE::of(FE::Server, Provider::Gemini, status, message);
}

void AITaskFormatter::askGemini(const QString &model, const QString &system, const QString &user, const QString &key,
                                int maxTokens, bool quick, const AIRequest &handle, TextDone done)
{
    QNetworkRequest request(endpoint(QStringLiteral("gemini"), QStringLiteral("/v1beta/models/") + model + QStringLiteral(":generateContent")));
    request.setRawHeader("x-goog-api-key", key.toUtf8());
    request.setRawHeader("content-type", "application/json");
    const double timeout = geminiTimeout(maxTokens, quick);

    auto read = [done](const SendResult &result) {
        if (const auto *e = std::get_if<FormatterError>(&result)) {
            done(*e);
            return;
        }
        const Reply &reply = std::get<Reply>(result);
        const auto json = parseObject(reply.body);
        if (reply.status != 200) {
            done(geminiError(reply.status, json));
            return;
        }
        QString text;
        const QJsonArray candidates = json ? json->value(QStringLiteral("candidates")).toArray() : QJsonArray();
        const QJsonArray parts = candidates.isEmpty()
            ? QJsonArray()
            : candidates.at(0).toObject().value(QStringLiteral("content")).toObject().value(QStringLiteral("parts")).toArray();
        for (const QJsonValue &p : parts) {
            const QJsonObject part = p.toObject();
            if (part.value(QStringLiteral("thought")).isBool() && part.value(QStringLiteral("thought")).toBool())
                continue;
            if (part.value(QStringLiteral("text")).isString())
                text += part.value(QStringLiteral("text")).toString();
        }
        if (text.trimmed().isEmpty())
            done(FE::of(FE::EmptyResponse));
        else
            done(text);
    };

    QPointer<AITaskFormatter> self(this);
    AIRequest keep = handle; // held until the request ends
    const QByteArray body = QJsonDocument(geminiBody(system, user, maxTokens, quick)).toJson(QJsonDocument::Compact);
    send("POST", request, body, timeout, handle,
         [self, keep, request, system, user, maxTokens, quick, timeout, read](const SendResult &result) {
             const auto *reply = std::get_if<Reply>(&result);
             if (quick && reply && reply->status == 400) {
                 // Some models refuse the thinking setting: once more without it.
                 const AIRequest h = keep;
                 if (!self || !h)
                     return;
                 const QByteArray plain = QJsonDocument(geminiBody(system, user, maxTokens, false)).toJson(QJsonDocument::Compact);
                 self->send("POST", request, plain, timeout, h, read);
                 return;
             }
             read(result);
         });
}

bool AITaskFormatter::noteFailure(const FormatterError &error, const QString &model, bool quick)
{
    return noteFailure(error, model, quick, m_keyGeneration);
}

bool AITaskFormatter::noteFailure(const FormatterError &error, const QString &model, bool quick, quint64 generation)
{
    // A failure of a request begun under an earlier key says nothing about the current one.
    const bool current = generation == m_keyGeneration;
    const auto remove = [&] {
        if (!current)
            return;
        if (m_geminiModels)
            m_geminiModels->removeAll(model);
        forgetFastModel(model);
    };
    const auto rest = [&](int seconds) {
        if (!current)
            return;
        m_cooldowns.insert(model, m_clock->now().addSecs(seconds));
        forgetFastModel(model);
    };
    switch (error.kind) {
    case FE::ModelUnavailable:
        remove();
        return true;
    case FE::Server:
        if (error.status == 404) {
            remove();
            return true;
        }
        if (error.status >= 500 && error.status <= 599) {
            rest(120);
            return true;
        }
        return false;
    case FE::RateLimited:
        rest(900);
        return true;
    case FE::Network:
    case FE::EmptyResponse:
        return true;
    case FE::TimedOut:
        if (quick) {
            rest(300);
            return true;
        }
        return false;
    default:
        return false;
    }
}

void AITaskFormatter::geminiRoad(const QString &system, const QString &user, const QString &key, int maxTokens,
                                 bool quick, const AIRequest &handle, TextDone done)
{
    const quint64 generation = m_keyGeneration;
    QPointer<AITaskFormatter> self(this);
    AIRequest keep = handle; // held until the request ends
    auto proceed = [self, keep, system, user, key, maxTokens, quick, generation, done](const QStringList &models) {
        const AIRequest h = keep;
        if (!self || !h || h->isCancelled())
            return;
        const QStringList candidates = self->candidatesFrom(models, quick);
        if (candidates.isEmpty()) {
            if (generation == self->m_keyGeneration)
                self->m_geminiModels.reset();
            done(FE::of(FE::ModelUnavailable, Provider::Gemini));
            return;
        }
        if (quick) {
            auto *race = new GeminiRace(self, candidates, system, user, key, maxTokens, generation, h, done);
            race->start();
            return;
        }
        self->geminiOneByOne(candidates, 0, system, user, key, maxTokens, generation, h, done);
    };
    if (m_geminiModels) {
        proceed(*m_geminiModels);
        return;
    }
    availableGeminiModels(key, handle, [self, generation, proceed](const QStringList &found) {
        if (!self)
            return;
        if (generation == self->m_keyGeneration && !self->m_geminiModels)
            self->m_geminiModels = found;
        proceed(generation == self->m_keyGeneration && self->m_geminiModels ? *self->m_geminiModels : found);
    });
}

void AITaskFormatter::geminiOneByOne(QStringList candidates, int index, const QString &system, const QString &user,
                                     const QString &key, int maxTokens, quint64 generation, const AIRequest &handle,
                                     TextDone done)
{
    const QString model = candidates.at(index);
    QPointer<AITaskFormatter> self(this);
    AIRequest keep = handle; // held until the request ends
    askGemini(model, system, user, key, maxTokens, false, handle,
              [self, keep, candidates, index, model, system, user, key, maxTokens, generation, done](const TextResult &r) {
                  const AIRequest h = keep;
                  if (!self || !h || h->isCancelled())
                      return;
                  const auto *e = std::get_if<FormatterError>(&r);
                  if (!e) {
                      done(r);
                      return;
                  }
                  const bool next = self->noteFailure(*e, model, false, generation);
                  if (!next || index + 1 >= candidates.size()) {
                      done(r);
                      return;
                  }
                  self->geminiOneByOne(candidates, index + 1, system, user, key, maxTokens, generation, h, done);
              });
}

QString AITaskFormatter::DigestItem::rawValue(Kind kind)
{
    return kind == Kind::Canvas ? QStringLiteral("Canvas") : QStringLiteral("Calendar");
}
