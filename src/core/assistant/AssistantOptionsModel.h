#pragma once

#include <QObject>
#include <QString>

class AppleCalendarBridge;
class ElevenLabsVoice;
class VoiceAssistant;

// The assistant page's options card: the calendar switch or the hint to connect a calendar, and
// the row that says which voice speaks and what leaves this computer.
class AssistantOptionsModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool showsCalendarSwitch READ showsCalendarSwitch NOTIFY calendarChanged)
    Q_PROPERTY(bool mayAddCalendarEvents READ mayAddCalendarEvents NOTIFY calendarChanged)
    Q_PROPERTY(VoiceRow voiceRow READ voiceRow NOTIFY voiceChanged)
    Q_PROPERTY(QString voiceText READ voiceText NOTIFY voiceChanged)

public:
    // NotOffered: the system voice speaks and this copy offers no download. Download: the
    // explanation or the failure, with the button.
    enum class VoiceRow { ElevenLabs, Ready, Downloading, NotOffered, Download };
    Q_ENUM(VoiceRow)

    static const QString kReadyText;
    static const QString kDownloadingText;
    static const QString kNotDownloadedText;
    static const QString kNotOfferedText;

    struct Services
    {
        VoiceAssistant *assistant = nullptr;
        AppleCalendarBridge *calendar = nullptr;
        ElevenLabsVoice *elevenLabs = nullptr;
    };

    explicit AssistantOptionsModel(Services services, QObject *parent = nullptr);

    bool showsCalendarSwitch() const;
    bool mayAddCalendarEvents() const;
    VoiceRow voiceRow() const;
    QString voiceText() const;

    // The switch was flipped.
    Q_INVOKABLE void setMayAddCalendarEvents(bool on);
    // "Download voice"; nothing while a download runs or where none is offered.
    Q_INVOKABLE void downloadVoice();

signals:
    void calendarChanged();
    void voiceChanged();

private:
    Services m_s;
};
