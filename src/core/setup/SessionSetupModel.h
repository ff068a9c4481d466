#pragma once

#include "LineupTilesModel.h"
#include "RephraseClient.h"
#include "coursework/CanvasAPIManager.h"

#include <QLocale>
#include <QObject>
#include <QPointer>
#include <QTimeZone>
#include <QVariantMap>
#include <functional>
#include <optional>

class AppBlockingManager;
class MeboAppStateManager;
class WorkspaceLineup;

// The session set-up card: its view state (goal source, assignment, typed goal, length, work
// app), the session goal and whether the button starts, the footer, Intelligent Rephrase and
// the logo of the chosen work app.
class SessionSetupModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString goalSource READ goalSource WRITE setGoalSource NOTIFY goalSourceChanged)
    Q_PROPERTY(QStringList goalSources READ goalSources CONSTANT)
    Q_PROPERTY(bool goalFromAssignment READ goalFromAssignment NOTIFY goalSourceChanged)
    Q_PROPERTY(QString manualGoal READ manualGoal WRITE setManualGoal NOTIFY manualGoalChanged)
    Q_PROPERTY(QString selectedAssignmentID READ selectedAssignmentID NOTIFY selectedAssignmentChanged)
    Q_PROPERTY(int selectedDurationMinutes READ selectedDurationMinutes NOTIFY selectedDurationMinutesChanged)
    Q_PROPERTY(QString selectedWorkspaceApp READ selectedWorkspaceApp WRITE setSelectedWorkspaceApp NOTIFY selectedWorkspaceAppChanged)
    Q_PROPERTY(bool isRephrasing READ isRephrasing NOTIFY isRephrasingChanged)
    // Derived.
    Q_PROPERTY(bool hasDefinedGoal READ hasDefinedGoal NOTIFY footerChanged)
    Q_PROPERTY(bool canPressStart READ canPressStart NOTIFY footerChanged)
    Q_PROPERTY(bool isRunning READ isRunning NOTIFY footerChanged)
    // Its sheet closes once it has started its session.
    Q_PROPERTY(bool closesOnStart MEMBER m_closesOnStart NOTIFY footerChanged)
    Q_PROPERTY(QString hint READ hint NOTIFY footerChanged)
    Q_PROPERTY(QString buttonTitle READ buttonTitle NOTIFY footerChanged)
    Q_PROPERTY(QString buttonSymbol READ buttonSymbol NOTIFY footerChanged)
    Q_PROPERTY(QString buttonAccessibleLabel READ buttonAccessibleLabel NOTIFY footerChanged)
    Q_PROPERTY(QString buttonAccessibleHint READ buttonAccessibleHint NOTIFY footerChanged)
    Q_PROPERTY(QString durationAccessibleValue READ durationAccessibleValue NOTIFY selectedDurationMinutesChanged)
    // The minutes' digits roll to a new value on a spring (response 0.35 s, damping 0.75), in
    // the terms of Qt Quick's SpringAnimation; it plays with Reduce Motion on too.
    Q_PROPERTY(double durationRollSpring READ durationRollSpring CONSTANT)
    Q_PROPERTY(double durationRollDamping READ durationRollDamping CONSTANT)
    // The assignment field.
    Q_PROPERTY(bool isLinked READ isLinked NOTIFY assignmentFieldChanged)
    Q_PROPERTY(bool hasSelectedAssignment READ hasSelectedAssignment NOTIFY selectedAssignmentChanged)
    Q_PROPERTY(QString assignmentTitle READ assignmentTitle NOTIFY selectedAssignmentChanged)
    Q_PROPERTY(QString assignmentSubtitle READ assignmentSubtitle NOTIFY selectedAssignmentChanged)
    Q_PROPERTY(QString assignmentPlaceholder READ assignmentPlaceholder NOTIFY assignmentFieldChanged)
    Q_PROPERTY(QString assignmentAccessibleValue READ assignmentAccessibleValue NOTIFY selectedAssignmentChanged)
    // Intelligent Rephrase.
    Q_PROPERTY(bool showsRephraseButton READ showsRephraseButton NOTIFY rephraseChanged)
    Q_PROPERTY(bool rephraseEnabled READ rephraseEnabled NOTIFY rephraseChanged)
    Q_PROPERTY(double rephraseOpacity READ rephraseOpacity NOTIFY rephraseChanged)
    Q_PROPERTY(QString rephraseAccessibleValue READ rephraseAccessibleValue NOTIFY rephraseChanged)
    Q_PROPERTY(bool hasRephraseError READ hasRephraseError NOTIFY rephraseChanged)
    Q_PROPERTY(QString rephraseErrorText READ rephraseErrorText NOTIFY rephraseChanged)
    Q_PROPERTY(bool rephraseErrorOffersSettings READ rephraseErrorOffersSettings NOTIFY rephraseChanged)
    Q_PROPERTY(LogoKind logoKind READ logoKind NOTIFY logoChanged)
    // The chosen app's own icon as a data URL, and with the path it is drawn from, its identity,
    // in one value: {"path", "source"}, both empty when the logo is no icon.
    Q_PROPERTY(QString logoIconSource READ logoIconSource NOTIFY logoChanged)
    Q_PROPERTY(QVariantMap logoIcon READ logoIcon NOTIFY logoChanged)
    Q_PROPERTY(QVariantMap logoProps READ logoProps NOTIFY logoChanged)
    Q_PROPERTY(QAbstractItemModel *tiles READ tiles CONSTANT)

public:
    enum class GoalSource { Canvas, Manual };
    // The chosen work app's logo: its own icon, else the electric page.
    enum class LogoKind { Web, Icon };
    Q_ENUM(LogoKind)
    using ImageMaker = std::function<std::optional<QString>(const QString &name)>;

    struct Services
    {
        MeboAppStateManager *state = nullptr;
        CanvasAPIManager *canvas = nullptr;
        WorkspaceLineup *lineup = nullptr;
        AppBlockingManager *blocker = nullptr;
        RephraseClient *rephraser = nullptr;
        std::function<std::optional<bool>()> meetsAIMinimum;
        std::function<bool()> reduceMotion;
        ImageMaker brandLogo; // data URL of a brand logo
        ImageMaker symbolLogo; // data URL of a symbol
        ImageMaker appIconLogo; // data URL of the icon of an application on disk, by its path
    };

    static inline const QString canvasLabel = QStringLiteral("Canvas Assignment");
    static inline const QString manualLabel = QStringLiteral("My Own Goal");

    SessionSetupModel(const Services &services, QObject *parent = nullptr);
    ~SessionSetupModel() override;

    static QString rawValue(GoalSource source) { return source == GoalSource::Canvas ? canvasLabel : manualLabel; }
    static std::optional<GoalSource> fromRawValue(const QString &text);
    // The second line of an assignment: course name and due date joined by " · ".
    static QString subtitle(const CanvasAssignment &assignment, const QLocale &locale = QLocale(),
                            const QTimeZone &zone = QTimeZone::systemTimeZone());
    // The keep-valid rule: the name to choose for lineup names `names`, or none to keep `current`.
    static std::optional<QString> keptChoice(const QString &current, const QStringList &names);

    GoalSource source() const { return m_goalSource; }
    QString goalSource() const { return rawValue(m_goalSource); }
    bool goalFromAssignment() const { return m_goalSource == GoalSource::Canvas; }
    void setGoalSource(const QString &text);
    QStringList goalSources() const { return {canvasLabel, manualLabel}; }
    QString manualGoal() const { return m_manualGoal; }
    void setManualGoal(const QString &text);
    std::optional<CanvasAssignment> selectedAssignment() const { return m_selectedAssignment; }
    void setSelectedAssignment(const std::optional<CanvasAssignment> &assignment);
    QString selectedAssignmentID() const { return m_selectedAssignment ? m_selectedAssignment->id : QString(); }
    int selectedDurationMinutes() const { return m_minutes; }
    // The slider's value: the whole number it holds, kept within 5 to 120.
    Q_INVOKABLE void setDurationFromSlider(double value);
    QString selectedWorkspaceApp() const { return m_workspaceApp; }
    void setSelectedWorkspaceApp(const QString &name);
    bool isRephrasing() const { return m_isRephrasing; }
    std::optional<AITaskFormatter::FormatterError> rephraseError() const { return m_rephraseError; }

    std::optional<QString> definedGoal() const;
    bool hasDefinedGoal() const { return definedGoal().has_value(); }
    // The session runs, as the footer shows it: a set-up whose sheet closes once it has started
    // its session keeps offering the start it made while the sheet fades out.
    bool isRunning() const;
    bool canPressStart() const;
    QString hint() const;
    QString buttonTitle() const;
    QString buttonSymbol() const;
    QString buttonAccessibleLabel() const;
    QString buttonAccessibleHint() const;
    QString durationAccessibleValue() const;
    double durationRollSpring() const;
    double durationRollDamping() const;
    // The digit of `number` at `place` (0 for the units), or empty where the number has none:
    // each place of the rolling number rolls only when its own digit changes.
    Q_INVOKABLE static QString digitAt(int number, int place);

    bool isLinked() const;
    bool hasSelectedAssignment() const { return m_selectedAssignment.has_value(); }
    QString assignmentTitle() const { return m_selectedAssignment ? m_selectedAssignment->title : QString(); }
    QString assignmentSubtitle() const { return m_selectedAssignment ? subtitle(*m_selectedAssignment) : QString(); }
    QString assignmentPlaceholder() const;
    QString assignmentAccessibleValue() const;

    bool showsRephraseButton() const;
    bool rephraseEnabled() const;
    double rephraseOpacity() const;
    QString rephraseAccessibleValue() const;
    bool hasRephraseError() const { return m_rephraseError.has_value(); }
    QString rephraseErrorText() const;
    bool rephraseErrorOffersSettings() const;
    static bool offersSettings(const AITaskFormatter::FormatterError &error);

    LogoKind logoKind() const;
    QString logoIconSource() const;
    QString logoIconPath() const;
    QVariantMap logoIcon() const
    {
        return {{QStringLiteral("path"), logoIconPath()}, {QStringLiteral("source"), logoIconSource()}};
    }
    QVariantMap logoProps() const;
    QAbstractItemModel *tiles() const { return m_tiles; }

    // The card came on screen / left it.
    Q_INVOKABLE void appeared();
    Q_INVOKABLE void disappeared();
    Q_INVOKABLE void start();
    Q_INVOKABLE void rephrase();
    Q_INVOKABLE void openSettings();
    Q_INVOKABLE void chooseAssignment(const QString &id);

signals:
    void goalSourceChanged();
    void manualGoalChanged();
    void selectedAssignmentChanged();
    void selectedDurationMinutesChanged();
    void selectedWorkspaceAppChanged();
    void isRephrasingChanged();
    void footerChanged();
    void assignmentFieldChanged();
    void rephraseChanged();
    void logoChanged();
    // The goal field should take keyboard focus.
    void focusGoalFieldRequested();
    // A session was started from the button (not a pause): the host may close.
    void started();

private:
    void keepChoiceValid();
    void setRephrasing(bool on);
    void setRephraseError(const std::optional<AITaskFormatter::FormatterError> &error);
    void finishRephrase(const RephraseClient::Result &result);

    Services m_s;
    LineupTilesModel *m_tiles;
    GoalSource m_goalSource = GoalSource::Manual;
    bool m_hasChosenDefaultSource = false;
    bool m_closesOnStart = false;
    bool m_startedItsSession = false;
    std::optional<CanvasAssignment> m_selectedAssignment;
    QString m_manualGoal;
    bool m_isRephrasing = false;
    std::optional<AITaskFormatter::FormatterError> m_rephraseError;
    RephraseClient::Cancel m_rephraseCancel;
    quint64 m_rephraseGeneration = 0;
    int m_minutes = 25;
    QString m_workspaceApp = QStringLiteral("Google Chrome");
};
