#include "SessionSetupModel.h"

#include "SetupText.h"
#include "WorkspaceLineup.h"
#include "design/MotionPreference.h"
#include "design/NumericRoll.h"
#include "design/SquircleTokens.h"
#include "session/MeboAppStateManager.h"
#include "shield/AppBlockingManager.h"
#include "web/VideoLinks.h"

#include <QRegularExpression>

namespace {

// The locale's long date with the weekday left out and the month abbreviated.
QString abbreviatedDatePattern(const QLocale &locale)
{
    QString pattern = locale.dateFormat(QLocale::LongFormat);
    pattern.remove(QRegularExpression(QStringLiteral("d{4}[,.]?\\s*")));
    pattern.replace(QStringLiteral("MMMM"), QStringLiteral("MMM"));
    return pattern.trimmed();
}

} // namespace

SessionSetupModel::SessionSetupModel(const Services &services, QObject *parent) : QObject(parent), m_s(services)
{
    if (!m_s.reduceMotion)
        m_s.reduceMotion = [] { return false; };
    if (!m_s.meetsAIMinimum)
        m_s.meetsAIMinimum = [] { return std::optional<bool>(); };
    m_tiles = new LineupTilesModel(m_s.lineup, this);
    m_tiles->setSelectedName(m_workspaceApp);

    connect(m_s.state, &MeboAppStateManager::isTimerActiveChanged, this, &SessionSetupModel::footerChanged);
    connect(m_s.state, &MeboAppStateManager::selectedTabChanged, this, &SessionSetupModel::logoChanged);
    connect(m_s.canvas, &CanvasAPIManager::linkMethodChanged, this, &SessionSetupModel::assignmentFieldChanged);
    connect(m_s.canvas, &CanvasAPIManager::isLoadingChanged, this, &SessionSetupModel::assignmentFieldChanged);
    connect(m_s.canvas, &CanvasAPIManager::assignmentsChanged, this, &SessionSetupModel::assignmentFieldChanged);
    connect(m_s.lineup, &WorkspaceLineup::appsChanged, this, [this] {
        keepChoiceValid();
        emit logoChanged();
    });
    connect(m_s.rephraser, &RephraseClient::isEnabledChanged, this, &SessionSetupModel::rephraseChanged);
}

SessionSetupModel::~SessionSetupModel()
{
    // A late answer must find nothing to change.
    if (m_rephraseCancel)
        m_rephraseCancel();
}

std::optional<SessionSetupModel::GoalSource> SessionSetupModel::fromRawValue(const QString &text)
{
    if (text == canvasLabel)
        return GoalSource::Canvas;
    if (text == manualLabel)
        return GoalSource::Manual;
    return std::nullopt;
}

QString SessionSetupModel::subtitle(const CanvasAssignment &a, const QLocale &locale, const QTimeZone &zone)
{
    QStringList parts;
    if (!a.courseName.isEmpty())
        parts << a.courseName;
    if (a.dueDate && a.dueDate->isValid()) {
        const QDateTime local = a.dueDate->toTimeZone(zone);
        parts << QStringLiteral("Due ") + locale.toString(local.date(), abbreviatedDatePattern(locale)) + QStringLiteral(", ") +
                locale.toString(local.time(), QLocale::ShortFormat);
    }
    return parts.join(QStringLiteral(" \u00B7 "));
}

std::optional<QString> SessionSetupModel::keptChoice(const QString &current, const QStringList &names)
{
    if (names.isEmpty() || names.contains(current))
        return std::nullopt;
    return names.first();
}

void SessionSetupModel::setGoalSource(const QString &text)
{
    const GoalSource next = fromRawValue(text).value_or(GoalSource::Manual);
    if (next == m_goalSource)
        return;
    m_goalSource = next;
    emit goalSourceChanged();
    emit footerChanged();
    if (next == GoalSource::Manual)
        emit focusGoalFieldRequested();
}

void SessionSetupModel::setManualGoal(const QString &text)
{
    if (text == m_manualGoal)
        return;
    m_manualGoal = text;
    emit manualGoalChanged();
    setRephraseError(std::nullopt);
    emit footerChanged();
    emit rephraseChanged();
}

void SessionSetupModel::setSelectedAssignment(const std::optional<CanvasAssignment> &assignment)
{
    m_selectedAssignment = assignment;
    emit selectedAssignmentChanged();
    emit footerChanged();
}

void SessionSetupModel::chooseAssignment(const QString &id)
{
    for (const CanvasAssignment &a : m_s.canvas->assignments()) {
        if (a.id == id) {
            setSelectedAssignment(a);
            return;
        }
    }
}

void SessionSetupModel::setDurationFromSlider(double value)
{
    const int minutes = qBound(5, int(value), 120);
    if (minutes == m_minutes)
        return;
    m_minutes = minutes;
    emit selectedDurationMinutesChanged();
    emit footerChanged();
}

void SessionSetupModel::setSelectedWorkspaceApp(const QString &name)
{
    if (name == m_workspaceApp)
        return;
    m_workspaceApp = name;
    m_tiles->setSelectedName(name);
    emit selectedWorkspaceAppChanged();
    emit footerChanged();
    emit logoChanged();
}

void SessionSetupModel::keepChoiceValid()
{
    QStringList names;
    for (const WorkspaceLineup::Entry &e : m_s.lineup->apps())
        names << e.name;
    if (const auto choice = keptChoice(m_workspaceApp, names))
        setSelectedWorkspaceApp(*choice);
}

std::optional<QString> SessionSetupModel::definedGoal() const
{
    if (m_goalSource == GoalSource::Manual) {
        const QString goal = SetupText::trimmedGoal(m_manualGoal);
        return goal.isEmpty() ? std::nullopt : std::optional<QString>(goal);
    }
    if (!m_selectedAssignment)
        return std::nullopt;
    return m_selectedAssignment->title;
}

bool SessionSetupModel::isRunning() const
{
    return m_s.state->isTimerActive() && !m_startedItsSession;
}

bool SessionSetupModel::canPressStart() const
{
    return isRunning() || (hasDefinedGoal() && !m_isRephrasing);
}

QString SessionSetupModel::hint() const
{
    if (isRunning() || hasDefinedGoal())
        return {};
    return m_goalSource == GoalSource::Canvas ? QStringLiteral("Choose an assignment to start")
                                              : QStringLiteral("Type what you're working on to start");
}

QString SessionSetupModel::buttonTitle() const
{
    if (isRunning())
        return QStringLiteral("Pause");
    return QStringLiteral("Start %1 min in %2").arg(m_minutes).arg(m_workspaceApp);
}

QString SessionSetupModel::buttonSymbol() const
{
    return isRunning() ? QStringLiteral("pause.fill") : QStringLiteral("play.fill");
}

QString SessionSetupModel::buttonAccessibleLabel() const
{
    if (isRunning())
        return QStringLiteral("Pause session");
    return QStringLiteral("Start %1 min session in %2").arg(m_minutes).arg(m_workspaceApp);
}

QString SessionSetupModel::buttonAccessibleHint() const
{
    return canPressStart() ? QString() : QStringLiteral("Choose an assignment or type a goal first");
}

QString SessionSetupModel::durationAccessibleValue() const
{
    return QStringLiteral("%1 minutes").arg(m_minutes);
}

double SessionSetupModel::durationRollSpring() const
{
    return NumericRoll::spring().spring;
}

double SessionSetupModel::durationRollDamping() const
{
    return NumericRoll::spring().damping;
}

QString SessionSetupModel::digitAt(int number, int place)
{
    return NumericRoll::digitAt(number, place);
}

bool SessionSetupModel::isLinked() const
{
    return m_s.canvas->linkMethod().has_value();
}

QString SessionSetupModel::assignmentPlaceholder() const
{
    if (m_s.canvas->isLoading() && m_s.canvas->assignments().isEmpty())
        return QStringLiteral("Loading your assignments\u2026");
    return QStringLiteral("Choose a Canvas assignment");
}

QString SessionSetupModel::assignmentAccessibleValue() const
{
    return m_selectedAssignment ? m_selectedAssignment->title : QStringLiteral("None chosen");
}

bool SessionSetupModel::showsRephraseButton() const
{
    return m_s.rephraser->isEnabled() && m_s.meetsAIMinimum() != std::optional<bool>(false);
}

bool SessionSetupModel::rephraseEnabled() const
{
    return !SetupText::trimmedGoal(m_manualGoal).isEmpty() && !m_isRephrasing;
}

double SessionSetupModel::rephraseOpacity() const
{
    return SetupText::trimmedGoal(m_manualGoal).isEmpty() ? 0.4 : 1.0;
}

QString SessionSetupModel::rephraseAccessibleValue() const
{
    return m_isRephrasing ? QStringLiteral("Rephrasing") : QString();
}

QString SessionSetupModel::rephraseErrorText() const
{
    return m_rephraseError ? m_rephraseError->errorDescription().value_or(QString()) : QString();
}

bool SessionSetupModel::offersSettings(const AITaskFormatter::FormatterError &error)
{
    using E = AITaskFormatter::FormatterError;
    switch (error.kind) {
    case E::InvalidKey:
    case E::Disabled:
    case E::AgeUnknown:
    case E::MissingAPIKey:
    case E::UnrecognizedKey:
        return true;
    default:
        return false;
    }
}

bool SessionSetupModel::rephraseErrorOffersSettings() const
{
    return m_rephraseError && offersSettings(*m_rephraseError);
}

SessionSetupModel::LogoKind SessionSetupModel::logoKind() const
{
    for (const WorkspaceLineup::Entry &e : m_s.lineup->apps()) {
        if (e.name == m_workspaceApp)
            return e.appPath && !e.brand ? LogoKind::Icon : LogoKind::Web;
    }
    return LogoKind::Web;
}

QString SessionSetupModel::logoIconPath() const
{
    for (const WorkspaceLineup::Entry &e : m_s.lineup->apps()) {
        if (e.name == m_workspaceApp && e.appPath && !e.brand)
            return *e.appPath;
    }
    return {};
}

QString SessionSetupModel::logoIconSource() const
{
    const QString path = logoIconPath();
    if (path.isEmpty() || !m_s.appIconLogo)
        return {};
    return m_s.appIconLogo(path).value_or(QString());
}

QVariantMap SessionSetupModel::logoProps() const
{
    const Color accent = SquircleTokens::accentColor(m_s.state->selectedTab());
    QVariantMap props{{QStringLiteral("color"), accent.lightened(0.55).hexRGB()}, {QStringLiteral("glowColor"), accent.hexRGB()}};
    for (const WorkspaceLineup::Entry &e : m_s.lineup->apps()) {
        if (e.name != m_workspaceApp)
            continue;
        std::optional<QString> src;
        if (e.brand)
            src = m_s.brandLogo ? m_s.brandLogo(*e.brand) : std::nullopt;
        else if (m_s.symbolLogo)
            src = m_s.symbolLogo(e.symbol.value_or(QStringLiteral("app.fill")));
        if (src)
            props.insert(QStringLiteral("src"), *src);
        break;
    }
    return props;
}

void SessionSetupModel::appeared()
{
    if (!m_hasChosenDefaultSource) {
        m_hasChosenDefaultSource = true;
        // The first choice never moves focus, so it is made without the switch's handler.
        const GoalSource first = isLinked() ? GoalSource::Canvas : GoalSource::Manual;
        if (first != m_goalSource) {
            m_goalSource = first;
            emit goalSourceChanged();
            emit footerChanged();
        }
    }
    keepChoiceValid();
    if (isLinked() && !m_s.canvas->lastSynced())
        m_s.canvas->refresh();
}

void SessionSetupModel::disappeared()
{
    if (m_rephraseCancel) {
        m_rephraseCancel();
        m_rephraseCancel = {};
        ++m_rephraseGeneration;
        setRephrasing(false);
    }
}

void SessionSetupModel::start()
{
    if (m_s.state->isTimerActive()) {
        m_s.state->toggleTimer();
        return;
    }
    const std::optional<QString> goal = definedGoal();
    if (!goal)
        return;
    if (m_goalSource == GoalSource::Canvas && m_selectedAssignment && !m_selectedAssignment->videoIDs.isEmpty())
        m_s.blocker->allowVideos(VideoLinks::videoLinks(m_selectedAssignment->videoIDs));
    m_startedItsSession = m_closesOnStart;
    m_s.state->startSession(*goal, m_minutes, m_workspaceApp, !m_s.reduceMotion());
    emit started();
}

void SessionSetupModel::rephrase()
{
    const QString goal = SetupText::trimmedGoal(m_manualGoal);
    if (goal.isEmpty() || m_isRephrasing)
        return;
    setRephraseError(std::nullopt);
    setRephrasing(true);
    AITaskFormatter::Context context;
    context.sessionMinutes = m_minutes;
    context.workspaceApp = m_workspaceApp;
    context.upcomingAssignments = m_s.canvas->assignments();
    const quint64 generation = ++m_rephraseGeneration;
    QPointer<SessionSetupModel> self(this);
    m_rephraseCancel = m_s.rephraser->rephrase(goal, context, [self, generation](const RephraseClient::Result &result) {
        if (!self || self->m_rephraseGeneration != generation)
            return;
        self->finishRephrase(result);
    });
}

void SessionSetupModel::finishRephrase(const RephraseClient::Result &result)
{
    m_rephraseCancel = {};
    if (const QString *answer = std::get_if<QString>(&result)) {
        setManualGoal(*answer);
        setRephrasing(false);
        emit focusGoalFieldRequested();
        return;
    }
    setRephraseError(std::get<AITaskFormatter::FormatterError>(result));
    setRephrasing(false);
}

void SessionSetupModel::openSettings()
{
    m_s.state->setSelectedTab(QStringLiteral("customize"));
}

void SessionSetupModel::setRephrasing(bool on)
{
    if (on == m_isRephrasing)
        return;
    m_isRephrasing = on;
    emit isRephrasingChanged();
    emit rephraseChanged();
    emit footerChanged();
}

void SessionSetupModel::setRephraseError(const std::optional<AITaskFormatter::FormatterError> &error)
{
    if (!error && !m_rephraseError)
        return;
    m_rephraseError = error;
    emit rephraseChanged();
}
