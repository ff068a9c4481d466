#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <optional>

class ElevenLabsVoice;
class VoiceAssistant;

// The assistant voice card: the voice picker, and the ElevenLabs key row with its outcome line.
class AssistantVoiceCardModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
    Q_PROPERTY(KeyRow keyRow READ keyRow NOTIFY changed)
    Q_PROPERTY(QString keyInput READ keyInput WRITE setKeyInput NOTIFY changed)
    Q_PROPERTY(QString message READ message NOTIFY changed)
    Q_PROPERTY(bool saving READ saving NOTIFY changed)
    Q_PROPERTY(QString saveTitle READ saveTitle NOTIFY changed)
    Q_PROPERTY(bool canSave READ canSave NOTIFY changed)
public:
    // The saved key's line, the entry field (a voice is chosen, no key yet), or no row.
    enum class KeyRow { Saved, Entry, Hidden };
    Q_ENUM(KeyRow)

    // `assistant` tells which voice speaks without ElevenLabs; none reads as a copy that offers
    // no voice of its own.
    AssistantVoiceCardModel(ElevenLabsVoice *voice, VoiceAssistant *assistant, QObject *parent = nullptr);

    // What the voices are and where replies go, true to the voice this copy has.
    QString subtitle() const;
    // The voice that speaks when no ElevenLabs voice does: Sarvel's own once it is ready on this
    // computer, else this computer's built-in voice.
    QString fallbackVoice() const;
    QString differentAccountText() const;

    KeyRow keyRow() const;
    QString keyInput() const { return m_keyInput; }
    void setKeyInput(const QString &text);
    QString message() const { return m_message.value_or(QString()); }
    bool saving() const { return m_saving; }
    QString saveTitle() const;
    bool canSave() const { return !m_saving && !m_keyInput.trimmed().isEmpty(); }

    // The button and Return (Return runs it whatever the field holds).
    Q_INVOKABLE void save();
    Q_INVOKABLE void remove();

signals:
    void changed();

private:
    ElevenLabsVoice *voice() const;

    QPointer<ElevenLabsVoice> m_voice;
    QPointer<VoiceAssistant> m_assistant;
    QString m_keyInput;
    std::optional<QString> m_message;
    bool m_saving = false;
};
