#pragma once

#include "platform/SpeechPlayer.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <optional>
#include <variant>

class CurrentAccount;
class Preferences;
class KeychainStore;
class WebScheduler;

// The ElevenLabs key and the choice between Sarvel's own voice and four ElevenLabs voices.
class ElevenLabsVoice : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool hasKey READ hasKey NOTIFY hasKeyChanged)
    Q_PROPERTY(QString selectedID READ selectedIDText NOTIFY selectedIDChanged)
    Q_PROPERTY(QStringList labels READ currentLabels NOTIFY labelsChanged)
    Q_PROPERTY(QString selectedName READ selectedName NOTIFY labelsChanged)
public:
    // The key's keyring item: this service, account "apiKey" followed by the account suffix.
    static const QString kService;

    enum class VoiceError { badKey, rejectedKey, unavailable, keyringWrite };
    // `fallbackVoice` names the voice that speaks instead ("Sarvel's own voice").
    static QString description(VoiceError error, const QString &fallbackVoice);
    using SaveResult = std::variant<int, VoiceError>;

    // The four voices on offer, in order (ElevenLabs' stock voices).
    static const QStringList &cloneIDs();
    // The API's host: ElevenLabs', or an override (SARVEL_ELEVENLABS_URL) that is https or plain
    // http to this computer, since the key travels with every request.
    static QUrl apiBase();
    // "Sarvel", then each voice's name cut to 24 characters or "Voice n", made unique.
    static QStringList labels(const QStringList &ids, const QHash<QString, QString> &names);

    // None may be null; tests pass a stepped scheduler. The key and the voice are kept per
    // `account`, the signed-in one.
    ElevenLabsVoice(Preferences *prefs, WebScheduler *scheduler, KeychainStore &keychain, const CurrentAccount *account,
                    QObject *parent = nullptr);
    ~ElevenLabsVoice() override;

    static ElevenLabsVoice *shared();
    static void setShared(ElevenLabsVoice *instance);

    bool hasKey() const { return m_hasKey; }
    void setHasKey(bool value);
    std::optional<QString> selectedID() const { return m_selectedID; }
    QString selectedIDText() const { return m_selectedID.value_or(QString()); }
    void setSelectedID(const std::optional<QString> &id);
    QHash<QString, QString> names() const { return m_names; }

    QStringList currentLabels() const { return labels(cloneIDs(), m_names); }
    QString selectedName() const;
    Q_INVOKABLE void select(const QString &name);

    // Reads the signed-in account's key presence and voice choice.
    void activateAccount();
    // Checks the key against the four voices and stores it; `done` gets the number of voices
    // the key's account can use, or the error. A call that fails stores nothing.
    void saveKey(const QString &key, std::function<void(const SaveResult &)> done);
    // Forgets the signed-in account's key; the chosen voice stays.
    void removeKey();
    // The keyring item of the signed-in account's key: "apiKey" and the account suffix.
    QString keyAccount() const;

    // --- Speech

    // The audio of `text` (its first 1000 characters) in the voice `voiceID`, 24 kHz mono float:
    // `done` gets it, or none when no key is stored, the request failed, its status was not 200
    // or the body is not audio. Dropped when `context` goes first, which also ends the request.
    void speech(const QString &text, const QString &voiceID, QObject *context,
                std::function<void(const std::optional<SpeechAudio> &)> done);
    // Raw 16-bit little-endian mono samples as float; none for fewer than 2 bytes (an odd last
    // byte is left out).
    static std::optional<SpeechAudio> buffer(const QByteArray &pcm16);

signals:
    void hasKeyChanged();
    void selectedIDChanged();
    void labelsChanged();

private:
    void lookUp(const QString &key, int index, QHash<QString, QString> found, std::function<void(const SaveResult &)> done);

    Preferences *m_prefs = nullptr;
    KeychainStore *m_keychain = nullptr;
    const CurrentAccount *m_account = nullptr;
    WebScheduler *m_scheduler = nullptr;
    bool m_hasKey = false;
    std::optional<QString> m_selectedID;
    QHash<QString, QString> m_names;
};
