#pragma once

#include "VoiceAssistant.h"

#include <QAbstractListModel>
#include <QObject>
#include <QString>
#include <QVariantMap>

class AgeGate;
class AITaskFormatter;
class InputState;
class MeboAppStateManager;
class MotionPreference;

// The running conversation as the page lists it: who spoke ("You" or "Sarvel") and what.
class AssistantConversationModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
public:
    enum Role { SpeakerRole = Qt::UserRole + 1, TextRole, IsStudentRole };

    explicit AssistantConversationModel(QObject *parent = nullptr) : QAbstractListModel(parent) {}

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setMessages(const QList<VoiceAssistant::Message> &messages);

signals:
    void countChanged();

private:
    QList<VoiceAssistant::Message> m_messages;
};

// The assistant page: what its status line says, which control stands under it, the microphone
// button's title, hint and tooltip, the proposal card's texts, the aurora's properties, and what
// the page's controls, its coming and going and the Escape key do to the assistant.
class AssistantPageModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString statusText READ statusText NOTIFY stateChanged)
    Q_PROPERTY(QString noticeText READ noticeText NOTIFY stateChanged)
    Q_PROPERTY(QString noticeAction READ noticeAction NOTIFY stateChanged)
    Q_PROPERTY(Control control READ control NOTIFY stateChanged)
    Q_PROPERTY(QString micTitle READ micTitle NOTIFY stateChanged)
    Q_PROPERTY(QString micSymbol READ micSymbol NOTIFY stateChanged)
    Q_PROPERTY(QString micAccessibleValue READ micAccessibleValue NOTIFY stateChanged)
    Q_PROPERTY(QString micToolTip READ micToolTip NOTIFY stateChanged)
    Q_PROPERTY(QString holdHint READ holdHint NOTIFY stateChanged)
    Q_PROPERTY(bool showsTypeField READ showsTypeField NOTIFY stateChanged)
    Q_PROPERTY(bool typeFieldEnabled READ typeFieldEnabled NOTIFY stateChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY stateChanged)
    Q_PROPERTY(bool showsConversation READ showsConversation NOTIFY stateChanged)
    Q_PROPERTY(bool showsOptions READ showsOptions NOTIFY stateChanged)
    Q_PROPERTY(bool showsHistoryButton READ showsHistoryButton NOTIFY stateChanged)
    Q_PROPERTY(QString proposalText READ proposalText NOTIFY stateChanged)
    Q_PROPERTY(QString proposalButton READ proposalButton NOTIFY stateChanged)
    Q_PROPERTY(bool showsProposalHint READ showsProposalHint NOTIFY stateChanged)
    Q_PROPERTY(bool isListening READ isListening NOTIFY stateChanged)
    Q_PROPERTY(QVariantMap auroraProps READ auroraProps NOTIFY auroraPropsChanged)
    Q_PROPERTY(double auroraOpacity READ auroraOpacity NOTIFY stateChanged)
    Q_PROPERTY(bool reduceMotion READ reduceMotion NOTIFY reduceMotionChanged)
    Q_PROPERTY(int auroraFadeMs READ auroraFadeMs NOTIFY reduceMotionChanged)
    Q_PROPERTY(bool historyOpen READ historyOpen WRITE setHistoryOpen NOTIFY historyOpenChanged)
    Q_PROPERTY(QString historyAccessibleName READ historyAccessibleName NOTIFY historyOpenChanged)
    Q_PROPERTY(AssistantConversationModel *conversation READ conversation CONSTANT)

public:
    // The control under the status line: a notice (no key, or too young for AI features), a
    // proposal, or the microphone.
    enum class Control { Notice, Proposal, Mic };
    Q_ENUM(Control)

    static const QString kNoKeyNotice;
    static const QString kNoKeyAction;
    // The AI key card's own words for a student under 18; no action follows them.
    static const QString kAgeNotice;

    struct Services
    {
        VoiceAssistant *assistant = nullptr;
        AITaskFormatter *ai = nullptr;
        MeboAppStateManager *state = nullptr;
        // Where the hold key cannot be read (no input state, Wayland) no key is named.
        InputState *input = nullptr;
        MotionPreference *motion = nullptr;
        // The age the AI features need; with none, nobody counts as too young.
        AgeGate *age = nullptr;
    };

    explicit AssistantPageModel(Services services, QObject *parent = nullptr);
    ~AssistantPageModel() override;

    // --- Rules (public for their tests)
    // Without an AI key the notice stands where the microphone button would, so the line
    // promises no button.
    static QString statusText(VoiceAssistant::Phase phase, bool conversationOn, const QString &liveTranscript,
                              const QList<VoiceAssistant::Message> &messages, bool hasKey);
    struct MicLabel
    {
        QString title;
        QString symbol;
    };
    static MicLabel micLabel(VoiceAssistant::Phase phase, bool conversationOn);
    // The hold key as the settings card names it; empty for `off`.
    static QString holdKeyName(VoiceAssistant::HoldKey key);
    static QString holdHint(VoiceAssistant::HoldKey key, VoiceAssistant::Phase phase);
    static QString micToolTip(VoiceAssistant::HoldKey key);
    // The aurora's height: its full 320 where the page has room; in a short window less, so that
    // the first screen (down to the type field, or the notice without a key) ends above the
    // page's 96-point bottom fade; never under 160. `viewHeight` is the page's visible height,
    // `firstScreenRest` what that first screen takes besides the aurora.
    static constexpr double kAuroraHeight = 320;
    static constexpr double kAuroraLeastHeight = 160;
    static constexpr double kBottomFade = 96;
    static double auroraHeight(double viewHeight, double firstScreenRest);
    Q_INVOKABLE double auroraHeightFor(double viewHeight, double firstScreenRest) const
    {
        return auroraHeight(viewHeight, firstScreenRest);
    }

    QString statusText() const;
    // A student known to be under 18 is offered no AI: the page says why, with no key to add and
    // no settings to open, and shows neither the assistant's controls nor its options.
    bool isTooYoung() const;
    QString noticeText() const { return isTooYoung() ? kAgeNotice : kNoKeyNotice; }
    QString noticeAction() const { return isTooYoung() ? QString() : kNoKeyAction; }
    Control control() const;
    QString micTitle() const;
    QString micSymbol() const;
    QString micAccessibleValue() const;
    QString micToolTip() const;
    QString holdHint() const;
    bool showsTypeField() const;
    bool typeFieldEnabled() const;
    QString errorText() const;
    bool showsConversation() const;
    bool showsOptions() const { return !isTooYoung(); }
    bool showsHistoryButton() const { return !isTooYoung(); }
    QString proposalText() const;
    QString proposalButton() const;
    bool showsProposalHint() const;
    bool isListening() const;
    QVariantMap auroraProps() const { return m_auroraProps; }
    double auroraOpacity() const;
    bool reduceMotion() const;
    int auroraFadeMs() const;
    bool historyOpen() const { return m_historyOpen; }
    void setHistoryOpen(bool open);
    QString historyAccessibleName() const;
    AssistantConversationModel *conversation() { return &m_conversation; }

    // --- Actions
    // The page came on screen: the voice is made ready ahead of the first reply.
    Q_INVOKABLE void appear();
    // The page left the screen: the conversation ends with it. Once per appearance.
    Q_INVOKABLE void disappear();
    Q_INVOKABLE void pressMic();
    // Return in the type field; the page empties the field whatever this did.
    Q_INVOKABLE void send(const QString &typed);
    Q_INVOKABLE void newChat();
    Q_INVOKABLE void confirmProposal();
    Q_INVOKABLE void declineProposal();
    Q_INVOKABLE void openSettings();
    Q_INVOKABLE void toggleHistory() { setHistoryOpen(!m_historyOpen); }
    // Escape in one of the app's windows: interrupts a reply being prepared or spoken and says
    // whether the key was used up; otherwise it goes on to the focused control.
    bool escapePressed();

signals:
    void stateChanged();
    void auroraPropsChanged();
    void reduceMotionChanged();
    void historyOpenChanged();

private:
    // A key is stored and the student is not known to be under 18.
    bool offersAssistant() const;
    bool holdKeyReadable() const;
    VoiceAssistant::HoldKey shownHoldKey() const;
    void updateAurora();

    Services m_s;
    AssistantConversationModel m_conversation;
    QVariantMap m_auroraProps;
    bool m_historyOpen = false;
    bool m_shown = false;
};
