#pragma once

#include <QObject>
#include <QString>
#include <functional>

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
    // "elevenLabs", "ready", "downloading" or "download" (the explanation or failure with the button).
    Q_PROPERTY(QString voiceRow READ voiceRow NOTIFY voiceChanged)
    Q_PROPERTY(QString voiceText READ voiceText NOTIFY voiceChanged)

public:
    static const QString kCalendarSwitchTitle;
    static const QString kCalendarSwitchDetail;
    static const QString kCalendarHint;
    static const QString kReadyText;
    static const QString kDownloadingText;
    static const QString kNotDownloadedText;

    struct Services
    {
        VoiceAssistant *assistant = nullptr;
        AppleCalendarBridge *calendar = nullptr;
        ElevenLabsVoice *elevenLabs = nullptr;
        // Whether this build has an engine for the on-device neural voice; without one the
        // system voice speaks on this computer and there is nothing to download.
        bool hasVoiceEngine = false;
        // Starts the voice's download; empty where there is none.
        std::function<void()> downloadVoice;
    };

    explicit AssistantOptionsModel(Services services, QObject *parent = nullptr);

    bool showsCalendarSwitch() const;
    bool mayAddCalendarEvents() const;
    QString voiceRow() const;
    QString voiceText() const;

    // The switch was flipped.
    Q_INVOKABLE void setMayAddCalendarEvents(bool on);
    // "Download voice"; nothing while a download runs or no download is offered.
    Q_INVOKABLE void downloadVoice();

signals:
    void calendarChanged();
    void voiceChanged();

private:
    Services m_s;
};
