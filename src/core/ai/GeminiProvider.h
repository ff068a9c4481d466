#pragma once

#include "ai/AIProvider.h"

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QStringList>
#include <optional>

class AIKeyStore;
class Clock;
class Preferences;

// Gemini: the models the key may use (discovered once per key), the models resting after a
// failure, and the walk through them: one by one for a request nobody waits on, a hedged race
// (GeminiRace) for one someone waits on. State begun under an earlier key is dropped.
class GeminiProvider final : public QObject, public AIProvider
{
    Q_OBJECT
public:
    struct Services
    {
        const AITransport *transport = nullptr;
        const AIKeyStore *keys = nullptr; // its generation tells an earlier key's answers apart
        Preferences *prefs = nullptr; // the fastest model of the last race
        Clock *clock = nullptr;
    };

    explicit GeminiProvider(const Services &services, QObject *parent = nullptr);

    void ask(const AIPrompt &prompt, const QString &key, const AIRequest &handle, TextDone done) override;
    bool retriesOnce() const override { return false; }

    // --- The rules, without state

    static const QStringList &defaultModels();
    static QStringList rankedModels(const QStringList &names);
    static QStringList quickOrder(const QStringList &names, const std::optional<QString> &preferred);
    static AITaskFormatter::FormatterError error(int status, const std::optional<QJsonObject> &json);
    static QJsonObject body(const QString &system, const QString &user, int maxTokens, bool thinking);
    static double timeout(int maxTokens, bool quick);
    static int outputTokens(int maxTokens);

    // --- The key's state

    std::optional<QStringList> models() const { return m_models; }
    QHash<QString, QDateTime> cooldowns() const { return m_cooldowns; }
    // Forgets the discovered models and the resting ones (a new key or account).
    void forget();
    // Up to four models to try now, without those resting.
    QStringList candidates(bool quick) const;
    void forgetFastModel(const QString &model);
    // Records what a failed model means for the next request; true when the next candidate
    // may be tried. A failure under an earlier key generation changes nothing.
    bool noteFailure(const AITaskFormatter::FormatterError &error, const QString &model, bool quick, quint64 generation);
    // Learns the key's models ahead of the first request; `done` runs once they are known.
    void discover(const QString &key, std::function<void()> done);

private:
    friend class GeminiRace;

    QStringList candidatesFrom(const QStringList &models, bool quick) const;
    void askModel(const QString &model, const AIPrompt &prompt, const QString &key, const AIRequest &handle, TextDone done);
    void availableModels(const QString &key, const AIRequest &handle, std::function<void(const QStringList &)> done);
    void oneByOne(QStringList candidates, int index, const AIPrompt &prompt, const QString &key, quint64 generation,
                  const AIRequest &handle, TextDone done);
    quint64 generation() const;

    const AIKeyStore *m_keys;
    Preferences *m_prefs;
    Clock *m_clock;
    std::optional<QStringList> m_models;
    QHash<QString, QDateTime> m_cooldowns;
};
