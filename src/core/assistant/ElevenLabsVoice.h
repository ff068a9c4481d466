#pragma once

#include <QObject>
#include <QString>

// The ElevenLabs voice settings. Only what the account teardown uses is here so far.
class ElevenLabsVoice : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool hasKey READ hasKey NOTIFY hasKeyChanged)
public:
    // The key's keyring item: this service, account "apiKey" followed by the account suffix.
    static const QString kService;

    explicit ElevenLabsVoice(QObject *parent = nullptr);
    ~ElevenLabsVoice() override;

    static ElevenLabsVoice *shared();
    static void setShared(ElevenLabsVoice *instance);

    bool hasKey() const { return m_hasKey; }
    void setHasKey(bool value);

signals:
    void hasKeyChanged();

private:
    bool m_hasKey = false;
};
