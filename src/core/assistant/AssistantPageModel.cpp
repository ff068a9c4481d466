#include "AssistantPageModel.h"

#include "AssistantAurora.h"
#include "AssistantProposalText.h"
#include "account/AgeGate.h"
#include "ai/AITaskFormatter.h"
#include "design/MotionPreference.h"
#include "platform/InputState.h"
#include "session/MeboAppStateManager.h"

#include <algorithm>
#include <cmath>

// --- Conversation list

int AssistantConversationModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_messages.size());
}

QVariant AssistantConversationModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_messages.size())
        return {};
    const VoiceAssistant::Message &m = m_messages.at(index.row());
    const bool student = m.role == VoiceAssistant::Message::Role::student;
    switch (role) {
    case SpeakerRole:
        return student ? QStringLiteral("You") : QStringLiteral("Sarvel");
    case TextRole:
        return m.text;
    case IsStudentRole:
        return student;
    }
    return {};
}

QHash<int, QByteArray> AssistantConversationModel::roleNames() const
{
    return {{SpeakerRole, "speaker"}, {TextRole, "text"}, {IsStudentRole, "isStudent"}};
}

void AssistantConversationModel::setMessages(const QList<VoiceAssistant::Message> &messages)
{
    if (messages == m_messages)
        return;
    const bool countChanges = messages.size() != m_messages.size();
    // Turns are only ever added at the end while a conversation runs.
    const bool appended = messages.size() > m_messages.size() && messages.mid(0, m_messages.size()) == m_messages;
    if (appended) {
        beginInsertRows({}, int(m_messages.size()), int(messages.size()) - 1);
        m_messages = messages;
        endInsertRows();
    } else {
        beginResetModel();
        m_messages = messages;
        endResetModel();
    }
    if (countChanges)
        emit countChanged();
}

// --- Page

const QString AssistantPageModel::kNoKeyNotice = QStringLiteral(
    "The assistant thinks with your Claude, ChatGPT or Gemini key. Add one in Settings to start talking.");
const QString AssistantPageModel::kNoKeyAction = QStringLiteral("Open Settings");
const QString AssistantPageModel::kAgeNotice =
    QStringLiteral("AI features are for people 18 and older, because Claude's and Gemini's terms require it. Everything "
                   "else in Sarvel works without them.");

AssistantPageModel::AssistantPageModel(Services services, QObject *parent) : QObject(parent), m_s(services)
{
    if (VoiceAssistant *a = m_s.assistant) {
        // At quit the services may go before the page.
        connect(a, &QObject::destroyed, this, [this] { m_s.assistant = nullptr; });
        for (auto signal :
             {&VoiceAssistant::phaseChanged, &VoiceAssistant::isConversationOnChanged, &VoiceAssistant::liveTranscriptChanged,
              &VoiceAssistant::proposalChanged, &VoiceAssistant::errorTextChanged, &VoiceAssistant::holdKeyChanged})
            connect(a, signal, this, &AssistantPageModel::stateChanged);
        connect(a, &VoiceAssistant::messagesChanged, this, [this] {
            m_conversation.setMessages(m_s.assistant->messages());
            emit stateChanged();
        });
        connect(a, &VoiceAssistant::phaseChanged, this, &AssistantPageModel::updateAurora);
        connect(a, &VoiceAssistant::meterLevelChanged, this, &AssistantPageModel::updateAurora);
        m_conversation.setMessages(a->messages());
    }
    if (m_s.ai) {
        connect(m_s.ai, &AITaskFormatter::providerChanged, this, &AssistantPageModel::stateChanged);
        connect(m_s.ai, &QObject::destroyed, this, [this] { m_s.ai = nullptr; });
    }
    if (m_s.age) {
        connect(m_s.age, &AgeGate::birthChanged, this, &AssistantPageModel::stateChanged);
        connect(m_s.age, &QObject::destroyed, this, [this] { m_s.age = nullptr; });
    }
    if (m_s.motion) {
        connect(m_s.motion, &MotionPreference::reduceMotionChanged, this, &AssistantPageModel::reduceMotionChanged);
        connect(m_s.motion, &QObject::destroyed, this, [this] { m_s.motion = nullptr; });
    }
    if (m_s.state)
        connect(m_s.state, &QObject::destroyed, this, [this] { m_s.state = nullptr; });
    updateAurora();
}

AssistantPageModel::~AssistantPageModel()
{
    // A page torn down without its leaving step still ends the conversation.
    disappear();
}

QString AssistantPageModel::statusText(VoiceAssistant::Phase phase, bool conversationOn, const QString &liveTranscript,
                                       const QList<VoiceAssistant::Message> &messages, bool hasKey)
{
    switch (phase) {
    case VoiceAssistant::Phase::idle:
        if (conversationOn)
            return QStringLiteral("One moment\u2026");
        return hasKey ? QStringLiteral("The microphone is off. Press the button to talk.")
                      : QStringLiteral("The microphone is off.");
    case VoiceAssistant::Phase::listening:
        if (!liveTranscript.isEmpty())
            return liveTranscript;
        return messages.isEmpty() ? QStringLiteral("Listening. Say what you're working on.") : QStringLiteral("Listening\u2026");
    case VoiceAssistant::Phase::thinking:
        return QStringLiteral("Thinking\u2026");
    case VoiceAssistant::Phase::speaking:
        return messages.isEmpty() ? QString() : messages.last().text;
    }
    return {};
}

AssistantPageModel::MicLabel AssistantPageModel::micLabel(VoiceAssistant::Phase phase, bool conversationOn)
{
    if (phase == VoiceAssistant::Phase::speaking)
        return {QStringLiteral("Interrupt"), QStringLiteral("hand.raised.fill")};
    if (phase == VoiceAssistant::Phase::thinking)
        return {QStringLiteral("Stop"), QStringLiteral("stop.fill")};
    if (conversationOn)
        return {QStringLiteral("Pause Listening"), QStringLiteral("mic.slash.fill")};
    return {QStringLiteral("Start Listening"), QStringLiteral("mic.fill")};
}

QString AssistantPageModel::holdKeyName(VoiceAssistant::HoldKey key)
{
    return key == VoiceAssistant::HoldKey::off ? QString() : VoiceAssistant::rawValue(key);
}

QString AssistantPageModel::holdHint(VoiceAssistant::HoldKey key, VoiceAssistant::Phase phase)
{
    const QString name = holdKeyName(key);
    if (name.isEmpty())
        return {};
    const bool busy = phase == VoiceAssistant::Phase::speaking || phase == VoiceAssistant::Phase::thinking;
    return QStringLiteral("or ") + (busy ? QStringLiteral("press") : QStringLiteral("hold")) + QLatin1Char(' ') + name;
}

QString AssistantPageModel::micToolTip(VoiceAssistant::HoldKey key)
{
    const QString name = holdKeyName(key);
    return name.isEmpty() ? QString() : QStringLiteral("Or press and hold ") + name;
}

double AssistantPageModel::auroraHeight(double viewHeight, double firstScreenRest)
{
    const double room = viewHeight - kBottomFade - firstScreenRest;
    if (!std::isfinite(room))
        return kAuroraHeight;
    return std::clamp(room, kAuroraLeastHeight, kAuroraHeight);
}

bool AssistantPageModel::holdKeyReadable() const
{
    return m_s.input && m_s.input->isAvailable();
}

VoiceAssistant::HoldKey AssistantPageModel::shownHoldKey() const
{
    // Where the key cannot be read it is not offered.
    if (!m_s.assistant || !holdKeyReadable())
        return VoiceAssistant::HoldKey::off;
    return m_s.assistant->holdKey();
}

QString AssistantPageModel::statusText() const
{
    if (!m_s.assistant)
        return {};
    const VoiceAssistant *a = m_s.assistant;
    return statusText(a->phase(), a->isConversationOn(), a->liveTranscript(), a->messages(), offersAssistant());
}

bool AssistantPageModel::isTooYoung() const
{
    // No birth date on record is not too young: the settings page asks for it.
    return m_s.age && m_s.age->meetsAIMinimum() == false;
}

bool AssistantPageModel::offersAssistant() const
{
    return m_s.ai && m_s.ai->hasProvider() && !isTooYoung();
}

AssistantPageModel::Control AssistantPageModel::control() const
{
    if (!offersAssistant())
        return Control::Notice;
    if (m_s.assistant && m_s.assistant->proposal())
        return Control::Proposal;
    return Control::Mic;
}

QString AssistantPageModel::micTitle() const
{
    return m_s.assistant ? micLabel(m_s.assistant->phase(), m_s.assistant->isConversationOn()).title : QString();
}

QString AssistantPageModel::micSymbol() const
{
    return m_s.assistant ? micLabel(m_s.assistant->phase(), m_s.assistant->isConversationOn()).symbol : QString();
}

QString AssistantPageModel::micAccessibleValue() const
{
    return isListening() ? QStringLiteral("Listening") : QString();
}

QString AssistantPageModel::micToolTip() const
{
    return micToolTip(shownHoldKey());
}

QString AssistantPageModel::holdHint() const
{
    return m_s.assistant ? holdHint(shownHoldKey(), m_s.assistant->phase()) : QString();
}

bool AssistantPageModel::showsTypeField() const
{
    return offersAssistant();
}

bool AssistantPageModel::typeFieldEnabled() const
{
    return m_s.assistant && m_s.assistant->phase() != VoiceAssistant::Phase::thinking;
}

QString AssistantPageModel::errorText() const
{
    return m_s.assistant ? m_s.assistant->errorTextValue() : QString();
}

bool AssistantPageModel::showsConversation() const
{
    return m_s.assistant && !m_s.assistant->messages().isEmpty();
}

QString AssistantPageModel::proposalText() const
{
    const auto p = m_s.assistant ? m_s.assistant->proposal() : std::nullopt;
    return p ? AssistantProposalText::question(*p) : QString();
}

QString AssistantPageModel::proposalButton() const
{
    const auto p = m_s.assistant ? m_s.assistant->proposal() : std::nullopt;
    return p ? AssistantProposalText::confirmTitle(*p) : QString();
}

bool AssistantPageModel::showsProposalHint() const
{
    return m_s.assistant && m_s.assistant->isConversationOn();
}

bool AssistantPageModel::isListening() const
{
    return m_s.assistant && m_s.assistant->phase() == VoiceAssistant::Phase::listening;
}

double AssistantPageModel::auroraOpacity() const
{
    return AssistantAurora::opacity(m_s.assistant ? m_s.assistant->phase() : VoiceAssistant::Phase::idle);
}

bool AssistantPageModel::reduceMotion() const
{
    return m_s.motion && m_s.motion->reduceMotion();
}

int AssistantPageModel::auroraFadeMs() const
{
    return AssistantAurora::fadeMilliseconds(reduceMotion());
}

void AssistantPageModel::updateAurora()
{
    const QVariantMap props = m_s.assistant ? AssistantAurora::props(m_s.assistant->phase(), m_s.assistant->meterLevel())
                                            : QVariantMap();
    // The page is told only when the text it gets changes, not on every reading.
    if (props == m_auroraProps)
        return;
    m_auroraProps = props;
    emit auroraPropsChanged();
}

void AssistantPageModel::setHistoryOpen(bool open)
{
    if (m_historyOpen == open)
        return;
    m_historyOpen = open;
    emit historyOpenChanged();
}

QString AssistantPageModel::historyAccessibleName() const
{
    return m_historyOpen ? QStringLiteral("Close conversation history") : QStringLiteral("Open conversation history");
}

// --- Actions

void AssistantPageModel::appear()
{
    if (m_shown)
        return;
    m_shown = true;
    if (m_s.assistant)
        m_s.assistant->warmUpVoice();
}

void AssistantPageModel::disappear()
{
    if (!m_shown)
        return;
    m_shown = false;
    if (m_s.assistant)
        m_s.assistant->endConversation();
}

void AssistantPageModel::pressMic()
{
    VoiceAssistant *a = m_s.assistant;
    if (!a)
        return;
    if (a->phase() == VoiceAssistant::Phase::speaking || a->phase() == VoiceAssistant::Phase::thinking)
        a->interrupt();
    else if (a->isConversationOn())
        a->endConversation();
    else if (!isTooYoung())
        a->startConversation(false);
}

void AssistantPageModel::send(const QString &typed)
{
    // The assistant trims, shortens and drops what cannot be sent.
    if (m_s.assistant && !isTooYoung())
        m_s.assistant->send(typed);
}

void AssistantPageModel::newChat()
{
    if (m_s.assistant)
        m_s.assistant->reset();
}

void AssistantPageModel::confirmProposal()
{
    if (m_s.assistant)
        m_s.assistant->confirmProposal(reduceMotion());
}

void AssistantPageModel::declineProposal()
{
    if (m_s.assistant)
        m_s.assistant->declineProposal();
}

void AssistantPageModel::openSettings()
{
    if (m_s.state)
        m_s.state->setSelectedTab(QStringLiteral("customize"));
}

bool AssistantPageModel::escapePressed()
{
    VoiceAssistant *a = m_s.assistant;
    if (!a || (a->phase() != VoiceAssistant::Phase::speaking && a->phase() != VoiceAssistant::Phase::thinking))
        return false;
    a->interrupt();
    return true;
}
