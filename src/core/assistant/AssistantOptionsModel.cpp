#include "AssistantOptionsModel.h"

#include "ElevenLabsVoice.h"
#include "VoiceAssistant.h"
#include "calendar/AppleCalendarBridge.h"

const QString AssistantOptionsModel::kReadyText = QStringLiteral(
    "Sarvel's voice runs on this computer. What you say is turned into text on this computer too; "
    "only that text goes to your AI provider.");
const QString AssistantOptionsModel::kDownloadingText = QStringLiteral("Getting Sarvel's voice ready (103 MB)\u2026");
const QString AssistantOptionsModel::kNotDownloadedText = QStringLiteral(
    "Sarvel's natural voice is a one-time 103 MB download from GitHub (the open-source Kokoro project). "
    "Until then, this computer's built-in voice speaks.");
const QString AssistantOptionsModel::kNotOfferedText = QStringLiteral(
    "This computer's built-in voice speaks the replies: Sarvel's natural voice isn't offered in this copy. "
    "What you say is turned into text on this computer too; only that text goes to your AI provider.");

AssistantOptionsModel::AssistantOptionsModel(Services services, QObject *parent) : QObject(parent), m_s(std::move(services))
{
    if (m_s.assistant) {
        connect(m_s.assistant, &VoiceAssistant::mayAddCalendarEventsChanged, this, &AssistantOptionsModel::calendarChanged);
        connect(m_s.assistant, &VoiceAssistant::voiceStateChanged, this, &AssistantOptionsModel::voiceChanged);
    }
    if (m_s.calendar)
        connect(m_s.calendar, &AppleCalendarBridge::appleCalendarStatusChanged, this, &AssistantOptionsModel::calendarChanged);
    if (m_s.elevenLabs) {
        connect(m_s.elevenLabs, &ElevenLabsVoice::hasKeyChanged, this, &AssistantOptionsModel::voiceChanged);
        connect(m_s.elevenLabs, &ElevenLabsVoice::selectedIDChanged, this, &AssistantOptionsModel::voiceChanged);
        connect(m_s.elevenLabs, &ElevenLabsVoice::labelsChanged, this, &AssistantOptionsModel::voiceChanged);
    }
}

bool AssistantOptionsModel::showsCalendarSwitch() const
{
    return m_s.calendar && m_s.calendar->appleCalendarStatus() == AppleCalendarBridge::AppleCalendarStatus::Connected;
}

bool AssistantOptionsModel::mayAddCalendarEvents() const
{
    return m_s.assistant && m_s.assistant->mayAddCalendarEvents();
}

void AssistantOptionsModel::setMayAddCalendarEvents(bool on)
{
    // The stored option is neither shown nor changed while no calendar is connected.
    if (m_s.assistant && showsCalendarSwitch())
        m_s.assistant->setMayAddCalendarEvents(on);
}

AssistantOptionsModel::VoiceRow AssistantOptionsModel::voiceRow() const
{
    if (m_s.elevenLabs && m_s.elevenLabs->hasKey() && m_s.elevenLabs->selectedID())
        return VoiceRow::ElevenLabs;
    if (!m_s.assistant)
        return VoiceRow::NotOffered;
    switch (m_s.assistant->voiceState()) {
    case VoiceAssistant::VoiceState::ready:
        return VoiceRow::Ready;
    case VoiceAssistant::VoiceState::downloading:
        return VoiceRow::Downloading;
    case VoiceAssistant::VoiceState::notDownloaded:
    case VoiceAssistant::VoiceState::failed:
        // A button that could only fail is not shown.
        return m_s.assistant->voiceOffered() ? VoiceRow::Download : VoiceRow::NotOffered;
    }
    return VoiceRow::NotOffered;
}

QString AssistantOptionsModel::voiceText() const
{
    const VoiceRow row = voiceRow();
    if (row == VoiceRow::ElevenLabs)
        return QStringLiteral("Speaking with ") + m_s.elevenLabs->selectedName() +
            QStringLiteral(" from ElevenLabs: each reply is sent to ElevenLabs as text to turn into speech. What you "
                           "say is turned into text on this computer; only that text goes to your AI provider. "
                           "Change it in Settings.");
    if (row == VoiceRow::Downloading)
        return kDownloadingText;
    if (row == VoiceRow::NotOffered)
        return kNotOfferedText;
    if (row == VoiceRow::Download)
        return m_s.assistant->voiceState() == VoiceAssistant::VoiceState::failed ? m_s.assistant->voiceFailure()
                                                                                 : kNotDownloadedText;
    return kReadyText;
}

void AssistantOptionsModel::downloadVoice()
{
    if (voiceRow() == VoiceRow::Download)
        m_s.assistant->downloadVoice();
}
