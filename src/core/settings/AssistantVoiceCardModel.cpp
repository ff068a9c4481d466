#include "AssistantVoiceCardModel.h"

#include "assistant/ElevenLabsVoice.h"

QString AssistantVoiceCardModel::differentAccountText()
{
    return QStringLiteral("Key saved, but these voices belong to a different ElevenLabs account, so Sarvel's own voice will speak.");
}

AssistantVoiceCardModel::AssistantVoiceCardModel(ElevenLabsVoice *voice, QObject *parent) : QObject(parent), m_voice(voice)
{
    connect(this->voice(), &ElevenLabsVoice::hasKeyChanged, this, &AssistantVoiceCardModel::changed);
    connect(this->voice(), &ElevenLabsVoice::selectedIDChanged, this, &AssistantVoiceCardModel::changed);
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
                self->m_message = differentAccountText();
        } else {
            self->m_message = ElevenLabsVoice::description(std::get<ElevenLabsVoice::VoiceError>(result));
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
