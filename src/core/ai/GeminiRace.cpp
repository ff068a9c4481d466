#include "GeminiRace.h"

#include "AITransport.h"
#include "GeminiProvider.h"

#include "foundation/Preferences.h"

GeminiRace::GeminiRace(GeminiProvider *owner, QStringList candidates, AIPrompt prompt, QString key, quint64 generation,
                       const AIRequest &request, std::function<void(const AITaskFormatter::TextResult &)> done)
    : QObject(owner),
      m_owner(owner),
      m_candidates(std::move(candidates)),
      m_prompt(std::move(prompt)),
      m_key(std::move(key)),
      m_generation(generation),
      m_request(request),
      m_done(std::move(done))
{
    QPointer<GeminiRace> self(this);
    m_cancelId = request->onCancel([self] {
        if (!self || self->m_ended)
            return;
        self->m_ended = true;
        self->stopAll();
        self->deleteLater();
    });
}

GeminiRace::~GeminiRace()
{
    stopAll();
}

void GeminiRace::start()
{
    startNext();
}

void GeminiRace::startNext()
{
    if (m_ended || !m_owner || m_next >= m_candidates.size())
        return;
    const QString model = m_candidates.at(m_next);
    ++m_next;
    ++m_running;
    auto attempt = std::make_shared<AIRequestHandle>();
    m_attempts.append(attempt);
    QPointer<GeminiRace> self(this);
    m_owner->askModel(model, m_prompt, m_key, attempt, [self, model](const AITaskFormatter::TextResult &r) {
        if (!self || self->m_ended)
            return;
        if (const auto *e = std::get_if<AITaskFormatter::FormatterError>(&r))
            self->onFailed(model, *e);
        else
            self->onAnswered(model, std::get<QString>(r));
    });
    if (m_ended)
        return;
    const int index = m_next;
    m_hedges.append(m_owner->m_transport->scheduler()->after(hedgeSeconds, this, [self, index] {
        if (self)
            self->onHedge(index);
    }));
}

void GeminiRace::onAnswered(const QString &model, const QString &text)
{
    if (m_owner)
        m_owner->m_prefs->setValue(QStringLiteral("assistant.fastGeminiModel"), model);
    finish(text);
}

void GeminiRace::onFailed(const QString &model, const AITaskFormatter::FormatterError &error)
{
    m_last = error;
    --m_running;
    if (!m_owner || !m_owner->noteFailure(error, model, true, m_generation)) {
        finish(error);
        return;
    }
    startNext();
    checkEnd();
}

void GeminiRace::onHedge(int index)
{
    if (m_ended)
        return;
    if (index == m_next)
        startNext();
    checkEnd();
}

void GeminiRace::checkEnd()
{
    if (!m_ended && m_running == 0 && m_next >= m_candidates.size())
        finish(m_last);
}

void GeminiRace::finish(const AITaskFormatter::TextResult &result)
{
    if (m_ended)
        return;
    m_ended = true;
    stopAll();
    m_request->forget(m_cancelId);
    auto done = std::move(m_done);
    deleteLater();
    if (done)
        done(result);
}

void GeminiRace::stopAll()
{
    const auto attempts = std::move(m_attempts);
    m_attempts.clear();
    for (const AIRequest &a : attempts)
        a->cancel();
    if (m_owner) {
        for (WebScheduler::Handle h : std::as_const(m_hedges))
            m_owner->m_transport->scheduler()->cancel(h);
    }
    m_hedges.clear();
}
