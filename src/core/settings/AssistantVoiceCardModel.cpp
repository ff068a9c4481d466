#include "AssistantVoiceCardModel.h"

#include "assistant/ElevenLabsVoice.h"
#include "assistant/VoiceAssistant.h"

AssistantVoiceCardModel::AssistantVoiceCardModel(ElevenLabsVoice *voice, VoiceAssistant *assistant, QObject *parent)
    : QObject(parent), m_voice(voice), m_assistant(assistant)
{
    connect(this->voice(), &ElevenLabsVoice::hasKeyChanged, this, &AssistantVoiceCardModel::changed);
    connect(this->voice(), &ElevenLabsVoice::selectedIDChanged, this, &AssistantVoiceCardModel::changed);
    if (assistant)
        connect(assistant, &VoiceAssistant::voiceStateChanged, this, &AssistantVoiceCardModel::changed);
}

QString AssistantVoiceCardModel::fallbackVoice() const
{
    const bool ownReady = m_assistant && m_assistant->voiceState() == VoiceAssistant::VoiceState::ready;
    return ownReady ? QStringLiteral("Sarvel's own voice") : QStringLiteral("this computer's built-in voice");
}

QString AssistantVoiceCardModel::subtitle() const
{
    QString first;
    if (m_assistant && m_assistant->voiceState() == VoiceAssistant::VoiceState::ready)
        first = QStringLiteral("Sarvel's own voice runs on this computer.");
    else if (m_assistant && m_assistant->voiceOffered())
        first = QStringLiteral("Sarvel's natural voice is a one-time download on the Assistant page; until then, this "
                               "computer's built-in voice speaks.");
    else
        first = QStringLiteral("This computer's built-in voice speaks for Sarvel: Sarvel's natural voice isn't offered in "
                               "this copy.");
    return first +
        QStringLiteral(" The other voices come from ElevenLabs and need your ElevenLabs API key: while one is picked, each "
                       "reply Sarvel says is sent to ElevenLabs as text to turn into speech. Nothing else is shared, and if "
                       "ElevenLabs can't be reached, ") +
        fallbackVoice() + QStringLiteral(" speaks.");
}

QString AssistantVoiceCardModel::differentAccountText() const
{
    return QStringLiteral("Key saved, but these voices belong to a different ElevenLabs account, so ") + fallbackVoice() +
        QStringLiteral(" will speak.");
}

ElevenLabsVoice *AssistantVoiceCardModel::voice() const
{
    return m_voice;
}

AssistantVoiceCardModel::KeyRow AssistantVoiceCardModel::keyRow() const
{
    if (voice()->hasKey())
        return KeyRow::Saved;
    if (voice()->selectedID())
        return KeyRow::Entry;
    return KeyRow::Hidden;
}

void AssistantVoiceCardModel::setKeyInput(const QString &text)
{
    if (m_keyInput == text)
        return;
    m_keyInput = text;
    emit changed();
}

QString AssistantVoiceCardModel::saveTitle() const
{
    return m_saving ? QStringLiteral("Checking") + QChar(0x2026) : QStringLiteral("Save");
}

void AssistantVoiceCardModel::save()
{
    m_saving = true;
    m_message.reset();
    emit changed();
    QPointer<AssistantVoiceCardModel> self(this);
    voice()->saveKey(m_keyInput, [self](const ElevenLabsVoice::SaveResult &result) {
        if (!self)
            return;
        if (const int *found = std::get_if<int>(&result)) {
            self->m_keyInput.clear();
            if (*found == 0)
                self->m_message = self->differentAccountText();
        } else {
            self->m_message =
                ElevenLabsVoice::description(std::get<ElevenLabsVoice::VoiceError>(result), self->fallbackVoice());
        }
        self->m_saving = false;
        emit self->changed();
    });
}

void AssistantVoiceCardModel::remove()
{
    voice()->removeKey();
    m_message.reset();
    emit changed();
}
