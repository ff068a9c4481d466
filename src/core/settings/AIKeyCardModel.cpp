#include "AIKeyCardModel.h"

#include "account/AgeGate.h"
#include "ai/AITaskFormatter.h"

AIKeyCardModel::AIKeyCardModel(AITaskFormatter *formatter, AgeGate *ageGate, QObject *parent)
    : QObject(parent), m_formatter(formatter), m_ageGate(ageGate)
{
    connect(this->formatter(), &AITaskFormatter::providerChanged, this, &AIKeyCardModel::changed);
    connect(this->formatter(), &AITaskFormatter::isEnabledChanged, this, &AIKeyCardModel::changed);
    connect(this->ageGate(), &AgeGate::birthChanged, this, &AIKeyCardModel::changed);
}

AITaskFormatter *AIKeyCardModel::formatter() const
{
    return m_formatter;
}

AgeGate *AIKeyCardModel::ageGate() const
{
    return m_ageGate;
}

QString AIKeyCardModel::subtitle() const
{
    const auto provider = formatter()->provider();
    if (!provider)
        return QStringLiteral("Rewrites vague session goals into specific ones");
    const AIProviders::Description &d = AIProviders::of(*provider);
    return QString(d.name) + QStringLiteral(" \u00b7 ") + d.modelLabel;
}

AIKeyCardModel::Body AIKeyCardModel::body() const
{
    if (!formatter()->isEnabled())
        return Body::Off;
    const auto meets = ageGate()->meetsAIMinimum();
    if (!meets)
        return Body::AgeQuestion;
    if (!*meets)
        return Body::Restricted;
    return Body::Key;
}

bool AIKeyCardModel::hasKey() const
{
    return formatter()->hasProvider();
}

QString AIKeyCardModel::savedKeyText() const
{
    if (!formatter()->hasProvider())
        return {};
    return formatter()->currentProviderName() + QStringLiteral(" API key saved in your keyring");
}

QString AIKeyCardModel::disclosure() const
{
    const QString insert = formatter()->hasProvider() ? formatter()->currentProviderName()
                                                      : QStringLiteral("the AI service you add a key for");
    return QStringLiteral("When you rephrase a goal or start a session, its goal, length and workspace app, plus your "
                          "upcoming Canvas assignment titles, are sent to ") +
        insert +
        QStringLiteral(" to write the rewrite and milestones. A reminders or week digest sends your open reminders' "
                       "titles, due dates and lists, or this week's event and assignment titles and times, only when "
                       "you press its button. Nothing else is shared.");
}

void AIKeyCardModel::setApiKeyInput(const QString &text)
{
    if (m_apiKeyInput == text)
        return;
    m_apiKeyInput = text;
    emit inputChanged();
}

void AIKeyCardModel::setBirthMonth(int month)
{
    if (m_birthMonth == month)
        return;
    m_birthMonth = month;
    emit inputChanged();
}

void AIKeyCardModel::setBirthYear(int year)
{
    if (m_birthYear == year)
        return;
    m_birthYear = year;
    emit inputChanged();
}

void AIKeyCardModel::saveAPIKey()
{
    QPointer<AIKeyCardModel> self(this);
    formatter()->saveAPIKey(m_apiKeyInput, [self](const AITaskFormatter::SaveResult &result) {
        if (!self)
            return;
        if (const auto *error = std::get_if<AITaskFormatter::FormatterError>(&result)) {
            // The typed key stays, so it can be corrected.
            self->m_apiKeyError = error->errorDescription().value_or(QString());
        } else {
            self->m_apiKeyInput.clear();
            self->m_apiKeyError.reset();
        }
        emit self->inputChanged();
    });
}

void AIKeyCardModel::removeAPIKey()
{
    formatter()->removeAPIKey();
}

void AIKeyCardModel::saveBirth()
{
    if (!canSaveBirth())
        return;
    ageGate()->save(m_birthMonth, m_birthYear);
}
