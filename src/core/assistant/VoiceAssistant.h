#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class Preferences;

// The voice assistant. Only what the account teardown calls is here so far.
class VoiceAssistant : public QObject
{
    Q_OBJECT
    // The hold key's stored name ("Left Alt", ..., "Off").
    Q_PROPERTY(QString holdKeyName READ holdKeyName WRITE setHoldKeyName NOTIFY holdKeyChanged)
    Q_PROPERTY(bool lowersOtherMedia READ lowersOtherMedia WRITE setLowersOtherMedia NOTIFY lowersOtherMediaChanged)
public:
    // The key held to talk, by the name stored under "assistant.holdKey".
    enum class HoldKey { leftOption, rightOption, leftControl, rightCommand, fn, off };
    static QList<HoldKey> allHoldKeys();
    static QString rawValue(HoldKey key);
    // Names that match no key read as the left Option key.
    static HoldKey holdKeyFromRaw(const QString &raw);
    Q_INVOKABLE static QStringList holdKeyNames();

    explicit VoiceAssistant(Preferences *prefs, QObject *parent = nullptr);
    ~VoiceAssistant() override;

    static VoiceAssistant *shared();
    static void setShared(VoiceAssistant *instance);

    // Ends listening, thinking and speaking and empties the running conversation.
    virtual void reset() {}
    // Stops the hold-to-talk key poller and returns it to its first state.
    virtual void stopHotkey() {}

    // Read from the preferences when created; every change is stored and nothing else.
    HoldKey holdKey() const { return m_holdKey; }
    void setHoldKey(HoldKey key);
    QString holdKeyName() const { return rawValue(m_holdKey); }
    void setHoldKeyName(const QString &name) { setHoldKey(holdKeyFromRaw(name)); }

    // Lower other media while speaking; "assistant.lowersOtherMedia", on when absent.
    bool lowersOtherMedia() const { return m_lowersOtherMedia; }
    void setLowersOtherMedia(bool on);

signals:
    void holdKeyChanged();
    void lowersOtherMediaChanged();

private:
    Preferences *m_prefs = nullptr;
    HoldKey m_holdKey = HoldKey::leftOption;
    bool m_lowersOtherMedia = true;
};
