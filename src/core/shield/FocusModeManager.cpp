/*
 * Switches Do Not Disturb by running one of two named shortcuts through a helper program, and
 * leads the user through adding them. A switch goes from requestSwitch through pumpSwitch and run
 * to runShortcut, one run at a time, until the latest wish is met or has failed. Set-up takes the
 * two shortcuts in turn: it makes a signed file, opens it and polls the helper's list until the
 * name appears. Results come back through callbacks that hold a QPointer where they use the
 * manager, since it may be gone by then. The switched-on state is also stored in the preferences,
 * so that repairAfterCrash can undo it at the next launch.
 */
#include "FocusModeManager.h"
#include "platform/Installed.h"

#include "BinaryPropertyList.h"
#include "ProcessRunner.h"
#include "foundation/DataFolder.h"
#include "foundation/Preferences.h"
#include "platform/AtomicFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSaveFile>

namespace {
// Written by setShared and read by shared; nothing here deletes the instance.
FocusModeManager *g_shared = nullptr;

QString quotedName(const QString &name)
{
    return QLatin1Char('"') + name + QLatin1Char('"');
}

// Trims spaces and tabs (Unicode space separators and U+0009) from both ends.
QString trimBlanks(const QString &s)
{
    // The space category includes the no-break space U+00A0 but not line breaks or carriage
    // returns, which are control characters.
    auto blank = [](QChar c) { return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space; };
    int b = 0, e = int(s.size());
    while (b < e && blank(s.at(b)))
        ++b;
    // Stopping at b keeps a string of blanks from running past its start; it becomes empty. For a
    // tab, a space, "Sarvel Focus On" and a space, b is 2 and e is 17, which leaves the 15
    // characters of the name.
    while (e > b && blank(s.at(e - 1)))
        --e;
    return s.mid(b, e - b);
}
} // namespace

// These names identify the shortcuts: they are compared with the helper's list, passed to its run
// command and used as file names. After a change here, shortcuts already added under the old names
// would count as missing.
const QString FocusModeManager::onShortcutName = QStringLiteral("Sarvel Focus On");
const QString FocusModeManager::offShortcutName = QStringLiteral("Sarvel Focus Off");

QString FocusModeManager::noSwitchText()
{
    return QStringLiteral("This desktop has no Do Not Disturb switch Sarvel can use.");
}

QString FocusModeManager::FocusModeError::description() const
{
    switch (kind) {
    case Kind::ShortcutMissing:
        return QStringLiteral("The ") + quotedName(name) +
            QStringLiteral(" shortcut doesn't exist yet. Set up Do Not Disturb again in Settings to add it.");
    // With status 1 and no output the text ends in "failed (exit 1)."; with output "denied" it
    // ends in "failed (exit 1): denied".
    case Kind::ShortcutFailed:
        return QStringLiteral("The ") + quotedName(name) + QStringLiteral(" shortcut failed (exit ") + QString::number(status) +
            QStringLiteral(")") + (output.isEmpty() ? QStringLiteral(".") : QStringLiteral(": ") + output);
    // The 15 seconds are fixed text, so they have to be kept in step with runTimeoutMs.
    case Kind::TimedOut:
        return QStringLiteral("The ") + quotedName(name) + QStringLiteral(" shortcut didn't finish within 15 seconds.");
    case Kind::LaunchFailed:
        return QStringLiteral("Couldn't run the Do Not Disturb helper: ") + detail;
    case Kind::SigningFailed:
        return QStringLiteral("The Do Not Disturb helper couldn't prepare the shortcut") +
            (detail.isEmpty() ? QStringLiteral(".") : QStringLiteral(": ") + detail);
    }
    return {};
}

// The clock, tool and preferences are used later without a null check, so all three must be given.
FocusModeManager::FocusModeManager(Clock *clock, ShortcutsTool *tool, Preferences *prefs, QObject *parent)
    : QObject(parent), m_clock(clock), m_tool(tool), m_prefs(prefs)
{
    // Single shot, because pollTick starts the timer again only after a listing has come back. A
    // repeating timer would keep firing while a slow listing runs.
    m_pollTimer.setSingleShot(true);
    connect(&m_pollTimer, &QTimer::timeout, this, &FocusModeManager::pollTick);
}

FocusModeManager *FocusModeManager::shared()
{
    return installedInstance(g_shared, "FocusModeManager");
}

void FocusModeManager::setShared(FocusModeManager *instance)
{
    g_shared = instance;
}

// The environment variable wins over the stored preference, which wins over the helper beside the
// program. It is read afresh on each call, and whether the file exists is not checked here.
QString FocusModeManager::cliPath() const
{
    const QString env = qEnvironmentVariable("SARVEL_SHORTCUTS_TOOL");
    if (!env.isEmpty())
        return env;
    const QString stored = m_prefs->stringValue(QStringLiteral("shortcuts.toolPath"));
    if (!stored.isEmpty())
        return stored;
    return QCoreApplication::applicationDirPath() + QStringLiteral("/sarvel-shortcuts");
}

QString FocusModeManager::shortcutsFolder()
{
    const QString data = DataFolder::path();
    // An empty path would make QDir work relative to the current directory, so the lack of a data
    // folder is passed on as an empty result.
    if (data.isEmpty())
        return {};
    return QDir(data).filePath(QStringLiteral("Shortcuts"));
}

// Describes a workflow with a single action. The on and off versions differ only in "Enabled",
// which is the integer 1 or 0 rather than a bool.
QVariantMap FocusModeManager::shortcutDictionary(bool enablesFocus)
{
    const QVariantMap focusModes{
        {QStringLiteral("Identifier"), QStringLiteral("com.apple.donotdisturb.mode.default")},
        {QStringLiteral("DisplayString"), QStringLiteral("Do Not Disturb")},
    };
    const QVariantMap parameters{
        {QStringLiteral("Enabled"), qint64(enablesFocus ? 1 : 0)},
        {QStringLiteral("AssertionType"), QStringLiteral("Turned Off")},
        {QStringLiteral("FocusModes"), focusModes},
    };
    const QVariantMap action{
        {QStringLiteral("WFWorkflowActionIdentifier"), QStringLiteral("is.workflow.actions.dnd.set")},
        {QStringLiteral("WFWorkflowActionParameters"), parameters},
    };
    const QVariantMap icon{
        {QStringLiteral("WFWorkflowIconStartColor"), qint64(4282601983LL)},
        {QStringLiteral("WFWorkflowIconGlyphNumber"), qint64(59511)},
    };
    return {
        {QStringLiteral("WFWorkflowClientVersion"), QStringLiteral("2607.0.2")},
        {QStringLiteral("WFWorkflowMinimumClientVersion"), qint64(900)},
        {QStringLiteral("WFWorkflowMinimumClientVersionString"), QStringLiteral("900")},
        {QStringLiteral("WFWorkflowIcon"), icon},
        {QStringLiteral("WFWorkflowImportQuestions"), QVariantList()},
        {QStringLiteral("WFWorkflowTypes"), QVariantList()},
        {QStringLiteral("WFWorkflowInputContentItemClasses"), QVariantList()},
        {QStringLiteral("WFWorkflowActions"), QVariantList{action}},
    };
}

// Gives no reason when encoding fails. makeShortcutFile calls the encoder itself because it needs
// that text for its error.
QByteArray FocusModeManager::shortcutData(bool enablesFocus)
{
    return BinaryPropertyList::encode(shortcutDictionary(enablesFocus));
}

namespace {
// Kept on disk so that the next launch knows Do Not Disturb is still ours to switch off.
const QString kSwitchedOnKey = QStringLiteral("focusMode.switchedOn");
} // namespace

// Keeps the field, the stored flag and the signal in step. The signal comes last, so listeners
// find both values already updated.
void FocusModeManager::setFocusActive(bool on)
{
    if (on == m_isFocusActive)
        return;
    m_isFocusActive = on;
    m_prefs->setValue(kSwitchedOnKey, on);
    emit isFocusActiveChanged();
}

// A stored flag that is still true means an earlier run ended without switching off. If this
// attempt fails too, the flag stays true and the next launch tries again.
void FocusModeManager::repairAfterCrash()
{
    if (m_isFocusActive || m_prefs->value(kSwitchedOnKey).toBool() != true)
        return;
    // Must precede deactivate: pumpSwitch drops a wish that equals the current state, so with
    // false here the off shortcut would never run.
    m_isFocusActive = true;
    emit isFocusActiveChanged();
    deactivate();
}

void FocusModeManager::setSetupState(SetupState state, const QString &waitingName)
{
    // The name is compared as well, because set-up can go from waiting for the on shortcut to
    // waiting for the off one without the state changing.
    if (state == m_setupState && waitingName == m_waitingShortcutName)
        return;
    m_setupState = state;
    m_waitingShortcutName = waitingName;
    emit setupStateChanged();
}

void FocusModeManager::setLacksSwitch(bool lacks)
{
    if (lacks == m_lacksSwitch)
        return;
    m_lacksSwitch = lacks;
    emit switchAvailabilityChanged();
}

void FocusModeManager::setLastError(const std::optional<FocusModeError> &error)
{
    // The same error twice in a row is signalled once. setUp clears the error first, so a repeated
    // failure in a new attempt is announced again.
    if (error == m_lastError)
        return;
    m_lastError = error;
    emit lastErrorChanged();
}

// --- The tool

void FocusModeManager::installedShortcutNames(NamesCallback done)
{
    ProcessRunner::run(cliPath(), {QStringLiteral("list")}, listTimeoutMs, this, [done](const ProcessOutcome &o) {
        QSet<QString> names;
        // A failed listing yields an empty set, just like a helper that knows no shortcuts, so
        // callers then treat every name as missing.
        if (o.launched && o.status == 0) {
            for (const QString &line : o.output.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
                const QString name = trimBlanks(line);
                names.insert(name);
            }
        }
        done(names);
    });
}

void FocusModeManager::runShortcut(const QString &name, ErrorCallback done)
{
    const QFileInfo cli(cliPath());
    // With a usable helper the shortcut is run and its result reported; otherwise the system is
    // asked to open a shortcuts address, and the callback is called before this method returns.
    if (cli.isFile() && cli.isExecutable()) {
        QPointer<FocusModeManager> self(this);
        // Listing first lets a shortcut that was never added get its own error, instead of a bare
        // exit code from the run.
        installedShortcutNames([self, name, done](const QSet<QString> &names) {
            if (!self)
                return;
            if (!names.contains(name)) {
                done(FocusModeError::shortcutMissing(name));
                return;
            }
            ProcessRunner::run(self->cliPath(), {QStringLiteral("run"), name}, self->runTimeoutMs, self,
                               [name, done](const ProcessOutcome &o) {
                                   // The order matters: an exit status says nothing useful about a
                                   // process that never started or ran out of time, so those cases
                                   // are sorted out first.
                                   if (!o.launched)
                                       done(FocusModeError::launchFailed(o.launchError));
                                   else if (o.timedOut)
                                       done(FocusModeError::timedOut(name));
                                   else if (o.status != 0)
                                       done(FocusModeError::shortcutFailed(name, o.status, o.output));
                                   else
                                       done(std::nullopt);
                               });
        });
        return;
    }
    QUrl url(QStringLiteral("shortcuts://run-shortcut"));
    // Encoding keeps characters such as "&" or "#" in a name from ending the value early. "Sarvel
    // Focus On" becomes "name=Sarvel%20Focus%20On".
    url.setQuery(QStringLiteral("name=") + QString::fromLatin1(QUrl::toPercentEncoding(name)), QUrl::StrictMode);
    if (!url.isValid()) {
        done(FocusModeError::launchFailed(QStringLiteral("bad shortcut name")));
        return;
    }
    // Counted as done at once: nothing reports whether the shortcut ran. Where nothing at all
    // takes the address, though, nothing was switched and saying so is the only honest answer.
    if (!m_tool->openUrl(url)) {
        done(FocusModeError::launchFailed(QStringLiteral("it isn't installed")));
        return;
    }
    done(std::nullopt);
}

// Records the outcome before calling done, and a success clears the previous error. If the manager
// has been destroyed meanwhile, done is not called.
void FocusModeManager::run(const QString &name, std::function<void(bool)> done)
{
    QPointer<FocusModeManager> self(this);
    runShortcut(name, [self, done](const std::optional<FocusModeError> &error) {
        if (!self)
            return;
        self->setLastError(error);
        done(!error.has_value());
    });
}

void FocusModeManager::checkSwitch(std::function<void()> done)
{
    QPointer<FocusModeManager> self(this);
    ProcessRunner::run(cliPath(), {QStringLiteral("can-switch")}, listTimeoutMs, this, [self, done](const ProcessOutcome &o) {
        if (!self)
            return;
        // Only the helper's plain no is a no: a tool that cannot be started, does not answer in
        // time or does not know the question leaves the runs to find out, as before.
        const bool lacks = o.launched && !o.timedOut && o.status == 1;
        const bool has = o.launched && !o.timedOut && o.status == 0;
        // Exit 0 or 1 updates the answer; with any other outcome, such as exit 2 or a timeout, the
        // last known answer stands. done is called in either case.
        if (lacks || has)
            self->setLacksSwitch(lacks);
        if (done)
            done();
    });
}

// --- Switching

void FocusModeManager::activate(std::function<void()> done)
{
    requestSwitch(true, std::move(done));
}

void FocusModeManager::deactivate(std::function<void()> done)
{
    requestSwitch(false, std::move(done));
}

// Only the latest wish is kept. If off is requested while the on shortcut runs, that run finishes
// and the off shortcut follows; if on is then asked for again before it finishes, no second run is
// needed.
void FocusModeManager::requestSwitch(bool on, std::function<void()> done)
{
    m_wish = on;
    // Counts repeated requests for the same state too, so asking again during a run that fails
    // leads to another try.
    ++m_wishGeneration;
    if (done)
        m_switchWaiters.append(std::move(done));
    pumpSwitch();
}

void FocusModeManager::pumpSwitch()
{
    if (m_switching)
        return;
    // Reached when the wish is met or was dropped after a failure. Waiters are called in both
    // cases and aren't told which.
    if (!m_wish || *m_wish == m_isFocusActive) {
        m_wish.reset();
        // The list is emptied before the calls because a waiter may request another switch, which
        // appends to m_switchWaiters and would disturb the loop.
        const auto waiters = std::exchange(m_switchWaiters, {});
        for (const auto &w : waiters)
            w();
        return;
    }
    const bool on = *m_wish;
    const quint64 generation = m_wishGeneration;
    // Set before run, since the address route can answer before run returns. Set afterwards, it
    // would stay true and block all later switches.
    m_switching = true;
    QPointer<FocusModeManager> self(this);
    run(on ? onShortcutName : offShortcutName, [self, on, generation](bool ok) {
        if (!self)
            return;
        self->m_switching = false;
        // Records what the finished run did, even if the wish has changed meanwhile; the next
        // pumpSwitch compares the new wish with it.
        if (ok)
            self->setFocusActive(on);
        else if (generation == self->m_wishGeneration)
            self->m_wish.reset(); // failed and nobody asked again: settle with the failure
        self->pumpSwitch();
    });
}

// --- Set-up state

void FocusModeManager::refreshSetupState()
{
    refreshSetupState(std::function<void()>());
}

void FocusModeManager::refreshSetupState(std::function<void()> done)
{
    // While the user is adding a shortcut, set-up owns the state, so the check ends here: done is
    // called but setupChecked isn't emitted.
    if (m_setupState == WaitingForAdd) {
        if (done)
            done();
        return;
    }
    QPointer<FocusModeManager> self(this);
    installedShortcutNames([self, done](const QSet<QString> &names) {
        if (!self)
            return;
        // A set-up that started meanwhile owns the state.
        if (self->m_setupState != WaitingForAdd) {
            // Filled in a fixed order, on before off, so the comparison with the previous list
            // reacts to content alone.
            QStringList missing;
            for (const QString &n : {onShortcutName, offShortcutName}) {
                if (!names.contains(n))
                    missing.append(n);
            }
            if (missing != self->m_missingShortcuts) {
                self->m_missingShortcuts = missing;
                emit self->missingShortcutsChanged();
            }
            self->setSetupState(missing.isEmpty() ? Ready : NotSetUp);
        }
        self->checkSwitch([self, done] {
            if (done)
                done();
            // Tested after done, because that callback may destroy the manager.
            if (self)
                emit self->setupChecked();
        });
    });
}

void FocusModeManager::setUp()
{
    setUp(std::function<void()>());
}

void FocusModeManager::setUp(std::function<void()> done)
{
    // A second set-up beside the first would replace the file the first one handed over.
    if (m_settingUp) {
        // The second caller is answered at once, so its callback doesn't mean that set-up has
        // finished.
        if (done)
            done();
        return;
    }
    m_settingUp = true;
    setLastError(std::nullopt);
    setUpStep(0, std::move(done));
}

// Every end of a set-up has to pass through here, or m_settingUp stays true and later calls to
// setUp do nothing. The flag is cleared before done so that the callback may start a new set-up.
void FocusModeManager::endSetUp(std::function<void()> done)
{
    m_settingUp = false;
    if (done)
        done();
}

// Index 0 handles the on shortcut, 1 the off shortcut, and 2 finishes. A failure ends the chain,
// but a shortcut already added stays, and the next set-up skips it.
void FocusModeManager::setUpStep(int index, std::function<void()> done)
{
    if (index >= 2) {
        if (!m_missingShortcuts.isEmpty()) {
            m_missingShortcuts.clear();
            emit missingShortcutsChanged();
        }
        setSetupState(Ready);
        QPointer<FocusModeManager> self(this);
        checkSwitch([self, done] {
            if (self)
                self->endSetUp(done);
        });
        return;
    }
    const QString name = index == 0 ? onShortcutName : offShortcutName;
    const bool enables = index == 0;
    QPointer<FocusModeManager> self(this);
    installedShortcutNames([self, index, name, enables, done](const QSet<QString> &names) {
        if (!self)
            return;
        if (names.contains(name)) {
            self->setUpStep(index + 1, done);
            return;
        }
        self->makeShortcutFile(name, enables,
                               [self, index, name, done](const QString &path, const std::optional<FocusModeError> &error) {
                                   if (!self)
                                       return;
                                   if (error) {
                                       self->setSetupState(NotSetUp);
                                       self->setLastError(error);
                                       self->endSetUp(done);
                                       return;
                                   }
                                   // Set before the file is opened, so that a refresh arriving
                                   // during the wait leaves the state alone.
                                   self->setSetupState(WaitingForAdd, name);
                                   self->m_tool->openShortcutFile(self->cliPath(), path);
                                   self->waitUntilInstalled(name, [self, index, name, done](bool installed) {
                                       if (!self)
                                           return;
                                       if (!installed) {
                                           self->setSetupState(NotSetUp);
                                           self->setLastError(FocusModeError::shortcutMissing(name));
                                           self->endSetUp(done);
                                           return;
                                       }
                                       self->setUpStep(index + 1, done);
                                   });
                               });
    });
}

// There is one set of poll fields, so only one wait can run at a time; the guard in setUp ensures
// that.
void FocusModeManager::waitUntilInstalled(const QString &name, std::function<void(bool)> done)
{
    m_pollName = name;
    m_pollDeadline = m_clock->now().addSecs(setupWindowSeconds);
    m_pollDone = std::move(done);
    m_pollListing = false;
    // With a window of zero seconds the deadline has already come, and the answer is false without
    // any listing.
    if (m_clock->now() < m_pollDeadline)
        m_pollTimer.start(pollIntervalMs);
    else
        std::exchange(m_pollDone, {})(false);
}

void FocusModeManager::pollTick()
{
    // Does nothing when no wait is open or a listing is still under way, so two listings never
    // overlap within a wait.
    if (!m_pollDone || m_pollListing)
        return;
    m_pollTimer.stop();
    m_pollListing = true;
    QPointer<FocusModeManager> self(this);
    installedShortcutNames([self](const QSet<QString> &names) {
        if (!self || !self->m_pollDone)
            return;
        self->m_pollListing = false;
        // The name is tested before the deadline, so a shortcut added during the last interval
        // still counts.
        if (names.contains(self->m_pollName)) {
            // m_pollDone is emptied before the call because the callback can go on to the next
            // shortcut and store a new one there. Clearing it afterwards would lose that wait.
            std::exchange(self->m_pollDone, {})(true);
            return;
        }
        if (self->m_clock->now() < self->m_pollDeadline)
            self->m_pollTimer.start(self->pollIntervalMs);
        else
            std::exchange(self->m_pollDone, {})(false);
    });
}

// --- Shortcut files

void FocusModeManager::makeShortcutFile(const QString &name, bool enablesFocus,
                                        std::function<void(const QString &, const std::optional<FocusModeError> &)> done)
{
    // Writes an unsigned file, has the helper sign it and passes on the signed path. done receives
    // either that path or an error.
    const QString folder = shortcutsFolder();
    if (folder.isEmpty()) {
        done({}, FocusModeError::launchFailed(QStringLiteral("no data folder")));
        return;
    }
    if (!QDir().mkpath(folder)) {
        done({}, FocusModeError::launchFailed(QStringLiteral("The folder “%1” couldn't be created.").arg(folder)));
        return;
    }
    const QString unsignedPath = QDir(folder).filePath(name + QStringLiteral(" unsigned.shortcut"));
    const QString signedPath = QDir(folder).filePath(name + QStringLiteral(".shortcut"));
    QString encodeError;
    const QByteArray bytes = BinaryPropertyList::encode(shortcutDictionary(enablesFocus), &encodeError);
    if (bytes.isEmpty()) {
        done({}, FocusModeError::launchFailed(encodeError));
        return;
    }
    QSaveFile file(unsignedPath);
    QString writeError;
    if (!file.open(QIODevice::WriteOnly) || !AtomicFile::finish(file, bytes, &writeError)) {
        // writeError is still empty when open failed, as finish didn't run then; the file's own
        // message is used instead.
        done({}, FocusModeError::launchFailed(writeError.isEmpty() ? file.errorString() : writeError));
        return;
    }
    // A signed file left from an earlier attempt would satisfy the existence test below even if
    // this signing produced nothing.
    QFile::remove(signedPath);
    ProcessRunner::run(cliPath(),
                       {QStringLiteral("sign"), QStringLiteral("--mode"), QStringLiteral("anyone"), QStringLiteral("--input"),
                        unsignedPath, QStringLiteral("--output"), signedPath},
                       signTimeoutMs, this, [unsignedPath, signedPath, done](const ProcessOutcome &o) {
                           // The unsigned file is only input for the signing, so it goes whatever
                           // the outcome.
                           QFile::remove(unsignedPath);
                           if (!o.launched) {
                               done({}, FocusModeError::launchFailed(o.launchError));
                               return;
                           }
                           // Exit status 0 alone isn't enough: the output file must exist too. A
                           // timeout also ends as a signing failure, with whatever the helper
                           // printed.
                           if (!o.timedOut && o.status == 0 && QFileInfo::exists(signedPath)) {
                               done(signedPath, std::nullopt);
                               return;
                           }
                           done({}, FocusModeError::signingFailed(o.output));
                       });
}
