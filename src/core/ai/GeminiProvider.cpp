#include "GeminiProvider.h"

#include "AIKeyStore.h"
#include "AITransport.h"
#include "GeminiRace.h"

#include "foundation/Clock.h"
#include "foundation/Preferences.h"

#include <QJsonArray>
#include <QLocale>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <limits>

namespace {
using FE = AITaskFormatter::FormatterError;
using Provider = AITaskFormatter::Provider;

const char *kFastModelKey = "assistant.fastGeminiModel";
const QString kAIStudioKeys = QStringLiteral("https://aistudio.google.com/apikey");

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

GeminiProvider::GeminiProvider(const Services &services, QObject *parent)
    : QObject(parent), AIProvider(services.transport), m_keys(services.keys), m_prefs(services.prefs), m_clock(services.clock)
{}

quint64 GeminiProvider::generation() const
{
    return m_keys->generation();
}

// --- Model list

const QStringList &GeminiProvider::defaultModels()
{
    static const QStringList models{
        QStringLiteral("gemini-3.5-flash"), QStringLiteral("gemini-3.6-flash"),      QStringLiteral("gemini-3.7-flash"),
        QStringLiteral("gemini-3.8-flash"), QStringLiteral("gemini-3.5-flash-lite"), QStringLiteral("gemini-3.1-flash-lite"),
        QStringLiteral("gemini-2.5-flash"),
    };
    return models;
}

QStringList GeminiProvider::rankedModels(const QStringList &names)
{
    static const QStringList excluded{
        QStringLiteral("image"),    QStringLiteral("tts"),   QStringLiteral("audio"),
        QStringLiteral("live"),     QStringLiteral("embed"), QStringLiteral("computer-use"),
        QStringLiteral("robotics"), QStringLiteral("aqa"),   QStringLiteral("learnlm"),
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
        const auto unstable = [](const QString &n) {
            return n.contains(QLatin1String("preview")) || n.contains(QLatin1String("exp"));
        };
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

QStringList GeminiProvider::quickOrder(const QStringList &names, const std::optional<QString> &preferred)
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
        return versionOf(a).value_or(std::numeric_limits<double>::max()) <
            versionOf(b).value_or(std::numeric_limits<double>::max());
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

QStringList GeminiProvider::candidatesFrom(const QStringList &models, bool quick) const
{
    const QDateTime now = m_clock->now();
    QStringList list = models;
    if (quick) {
        const QString fast = m_prefs->stringValue(QString::fromLatin1(kFastModelKey));
        list = quickOrder(list, fast.isEmpty() ? std::nullopt : std::optional<QString>(fast));
    }
    QStringList free;
    for (const QString &name : list) {
        const auto it = m_cooldowns.constFind(name);
        if (it == m_cooldowns.constEnd() || *it <= now)
            free.append(name);
    }
    if (free.isEmpty())
        free = list;
    return free.mid(0, 4);
}

QStringList GeminiProvider::candidates(bool quick) const
{
    return candidatesFrom(m_models.value_or(defaultModels()), quick);
}

void GeminiProvider::forget()
{
    m_models.reset();
    m_cooldowns.clear();
}

void GeminiProvider::forgetFastModel(const QString &model)
{
    const QVariant v = m_prefs->value(QString::fromLatin1(kFastModelKey));
    if (v.typeId() == QMetaType::QString && v.toString() == model)
        m_prefs->remove(QString::fromLatin1(kFastModelKey));
}

void GeminiProvider::availableModels(const QString &key, const AIRequest &handle, std::function<void(const QStringList &)> done)
{
    QUrl url = AITransport::endpoint(Provider::Gemini, QStringLiteral("/v1beta/models"));
    url.setQuery(QStringLiteral("pageSize=200"));
    QNetworkRequest request(url);
    request.setRawHeader("x-goog-api-key", key.toUtf8());
    m_transport->send("GET", request, {}, 5, handle, [done](const AITransport::Result &result) {
        const auto *reply = std::get_if<AITransport::Reply>(&result);
        if (!reply || reply->status != 200) {
            done(defaultModels());
            return;
        }
        const auto json = AIReply::object(reply->body);
        if (!json || !json->value(QStringLiteral("models")).isArray()) {
            done(defaultModels());
            return;
        }
        // Names become part of a request path: keep only plain model names.
        static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9._-]+$"));
        QStringList names;
        for (const QJsonValue &v : json->value(QStringLiteral("models")).toArray()) {
            if (!v.isObject()) {
                done(defaultModels());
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
        const QStringList ranked = rankedModels(names);
        done(ranked.isEmpty() ? defaultModels() : ranked);
    });
}

void GeminiProvider::discover(const QString &key, std::function<void()> done)
{
    const quint64 asked = generation();
    auto handle = std::make_shared<AIRequestHandle>();
    QPointer<GeminiProvider> self(this);
    availableModels(key, handle, [self, asked, handle, done](const QStringList &found) {
        if (self && asked == self->generation() && !self->m_models)
            self->m_models = found;
        if (done)
            done();
    });
}

// --- Requests

double GeminiProvider::timeout(int maxTokens, bool quick)
{
    if (quick)
        return 7;
    return maxTokens >= 401 ? 60 : 30;
}

int GeminiProvider::outputTokens(int maxTokens)
{
    return std::max(1024, maxTokens * 2);
}

QJsonObject GeminiProvider::body(const QString &system, const QString &user, int maxTokens, bool thinking)
{
    QJsonObject generation{{QStringLiteral("maxOutputTokens"), outputTokens(maxTokens)}};
    if (thinking)
        generation.insert(QStringLiteral("thinkingConfig"),
                          QJsonObject{{QStringLiteral("thinkingLevel"), QStringLiteral("minimal")}});
    return QJsonObject{
        {QStringLiteral("systemInstruction"),
         QJsonObject{{QStringLiteral("parts"), QJsonArray{QJsonObject{{QStringLiteral("text"), system}}}}}},
        {QStringLiteral("contents"),
         QJsonArray{QJsonObject{{QStringLiteral("role"), QStringLiteral("user")},
                                {QStringLiteral("parts"), QJsonArray{QJsonObject{{QStringLiteral("text"), user}}}}}}},
        {QStringLiteral("generationConfig"), generation},
    };
}

AITaskFormatter::FormatterError GeminiProvider::error(int status, const std::optional<QJsonObject> &json)
{
    const QJsonObject error = json ? json->value(QStringLiteral("error")).toObject() : QJsonObject();
    const QString message = AIReply::string(error.value(QStringLiteral("message")));
    QSet<QString> reasons;
    for (const QJsonValue &d : error.value(QStringLiteral("details")).toArray()) {
        const QJsonValue r = d.toObject().value(QStringLiteral("reason"));
        if (r.isString())
            reasons.insert(r.toString());
    }
    const QString lower = message.toLower();
    const QString D = QStringLiteral(
        "The Gemini API is turned off for this key's Google Cloud project. Create a key in Google AI Studio, or turn on the Generative Language API for that project.");
    const QString S = QStringLiteral(
        "This key isn't allowed to use the Gemini API: its API restrictions leave out the Generative Language API (common for Firebase or Maps keys). ");
    const QString W = QStringLiteral("This key only works on certain websites, so a desktop app can't use it. ");
    const QString I = QStringLiteral("This key only works from certain IP addresses. ");
    const QString P = QStringLiteral("This key only works in a phone app, so a desktop app can't use it. ");
    const QString N =
        QStringLiteral("Create a new key at ") + kAIStudioKeys +
        QStringLiteral(
            " and paste it in Settings, or change this key in Google Cloud Console \u203A APIs & Services \u203A Credentials.");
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
    if (reasons.contains(QStringLiteral("API_KEY_IOS_APP_BLOCKED")) ||
        reasons.contains(QStringLiteral("API_KEY_ANDROID_APP_BLOCKED")))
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

void GeminiProvider::askModel(const QString &model, const AIPrompt &prompt, const QString &key, const AIRequest &handle,
                              TextDone done)
{
    QNetworkRequest request(AITransport::endpoint(Provider::Gemini,
                                                  QStringLiteral("/v1beta/models/") + model + QStringLiteral(":generateContent")));
    request.setRawHeader("x-goog-api-key", key.toUtf8());
    request.setRawHeader("content-type", "application/json");
    const double seconds = timeout(prompt.maxTokens, prompt.quick);

    auto read = [done](const AITransport::Result &result) {
        if (const auto *e = std::get_if<FE>(&result)) {
            done(*e);
            return;
        }
        const auto &reply = std::get<AITransport::Reply>(result);
        const auto json = AIReply::object(reply.body);
        if (reply.status != 200) {
            done(error(reply.status, json));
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

    QPointer<GeminiProvider> self(this);
    AIRequest keep = handle; // held until the request ends
    const QByteArray sent =
        QJsonDocument(body(prompt.system, prompt.user, prompt.maxTokens, prompt.quick)).toJson(QJsonDocument::Compact);
    m_transport->send("POST", request, sent, seconds, handle,
                      [self, keep, request, prompt, seconds, read](const AITransport::Result &result) {
                          const auto *reply = std::get_if<AITransport::Reply>(&result);
                          if (prompt.quick && reply && reply->status == 400) {
                              // Some models refuse the thinking setting: once more without it.
                              const AIRequest h = keep;
                              if (!self || !h)
                                  return;
                              const QByteArray plain = QJsonDocument(body(prompt.system, prompt.user, prompt.maxTokens, false))
                                                           .toJson(QJsonDocument::Compact);
                              self->m_transport->send("POST", request, plain, seconds, h, read);
                              return;
                          }
                          read(result);
                      });
}

bool GeminiProvider::noteFailure(const FE &error, const QString &model, bool quick, quint64 generation)
{
    // A failure of a request begun under an earlier key says nothing about the current one.
    const bool current = generation == this->generation();
    const auto remove = [&] {
        if (!current)
            return;
        if (m_models)
            m_models->removeAll(model);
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

void GeminiProvider::ask(const AIPrompt &prompt, const QString &key, const AIRequest &handle, TextDone done)
{
    const quint64 asked = generation();
    QPointer<GeminiProvider> self(this);
    AIRequest keep = handle; // held until the request ends
    auto proceed = [self, keep, prompt, key, asked, done](const QStringList &models) {
        const AIRequest h = keep;
        if (!self || !h || h->isCancelled())
            return;
        const QStringList candidates = self->candidatesFrom(models, prompt.quick);
        if (candidates.isEmpty()) {
            if (asked == self->generation())
                self->m_models.reset();
            done(FE::of(FE::ModelUnavailable, Provider::Gemini));
            return;
        }
        if (prompt.quick) {
            auto *race = new GeminiRace(self, candidates, prompt, key, asked, h, done);
            race->start();
            return;
        }
        self->oneByOne(candidates, 0, prompt, key, asked, h, done);
    };
    if (m_models) {
        proceed(*m_models);
        return;
    }
    availableModels(key, handle, [self, asked, proceed](const QStringList &found) {
        if (!self)
            return;
        if (asked == self->generation() && !self->m_models)
            self->m_models = found;
        proceed(asked == self->generation() && self->m_models ? *self->m_models : found);
    });
}

void GeminiProvider::oneByOne(QStringList candidates, int index, const AIPrompt &prompt, const QString &key, quint64 generation,
                              const AIRequest &handle, TextDone done)
{
    const QString model = candidates.at(index);
    QPointer<GeminiProvider> self(this);
    AIRequest keep = handle; // held until the request ends
    askModel(model, prompt, key, handle,
             [self, keep, candidates, index, model, prompt, key, generation, done](const AITaskFormatter::TextResult &r) {
                 const AIRequest h = keep;
                 if (!self || !h || h->isCancelled())
                     return;
                 const auto *e = std::get_if<FE>(&r);
                 if (!e) {
                     done(r);
                     return;
                 }
                 const bool next = self->noteFailure(*e, model, false, generation);
                 if (!next || index + 1 >= candidates.size()) {
                     done(r);
                     return;
                 }
                 self->oneByOne(candidates, index + 1, prompt, key, generation, h, done);
             });
}
