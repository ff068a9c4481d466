#pragma once

#include "ai/AIProvider.h"
#include "foundation/WebScheduler.h"

#include <QObject>
#include <QPointer>

class GeminiProvider;

// A hedged race of Gemini models for a request someone is waiting on: the first model starts
// at once, each further one when the previous failed or 5 seconds passed without an answer;
// earlier requests keep running and the first answer wins. Deletes itself when it ends.
class GeminiRace : public QObject
{
    Q_OBJECT
public:
    GeminiRace(GeminiProvider *owner, QStringList candidates, AIPrompt prompt, QString key, quint64 generation,
               const AIRequest &request, std::function<void(const AITaskFormatter::TextResult &)> done);
    ~GeminiRace() override;

    void start();

    static constexpr double hedgeSeconds = 5.0;

private:
    void startNext();
    void onAnswered(const QString &model, const QString &text);
    void onFailed(const QString &model, const AITaskFormatter::FormatterError &error);
    void onHedge(int index);
    void checkEnd();
    void finish(const AITaskFormatter::TextResult &result);
    void stopAll();

    QPointer<GeminiProvider> m_owner;
    QStringList m_candidates;
    AIPrompt m_prompt;
    QString m_key;
    quint64 m_generation;
    AIRequest m_request;
    int m_cancelId = 0;
    std::function<void(const AITaskFormatter::TextResult &)> m_done;

    int m_next = 0;
    int m_running = 0;
    AITaskFormatter::FormatterError m_last = AITaskFormatter::FormatterError::of(AITaskFormatter::FormatterError::EmptyResponse);
    QList<AIRequest> m_attempts;
    QList<WebScheduler::Handle> m_hedges;
    bool m_ended = false;
};
