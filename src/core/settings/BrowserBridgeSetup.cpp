/*
 * Turns the installed browsers into list rows and carries out the one button on each. The rows
 * arrive once, from a job the constructor gives to the worker; after that, followConnections() and
 * toggle() change single rows in place. Each job works on captured copies and returns a value, and
 * the function passed beside it applies that value to m_rows. The texts are not stored: data()
 * derives them from a row's flags and its browser's kind, so a changed flag only has to be
 * announced through changed().
 */
#include "BrowserBridgeSetup.h"

#include "platform/ScriptRunner.h"
#include "platform/Worker.h"

#include <utility>

BrowserBridgeSetup::BrowserBridgeSetup(BrowserBridgeFiles::Paths paths, Worker *worker, OpenFolder openFolder,
                                       IsConnected isConnected, BrowserConnectionNotices *notices, QObject *parent)
    : QAbstractListModel(parent),
      m_paths(std::move(paths)),
      m_worker(worker),
      m_openFolder(std::move(openFolder)),
      m_isConnected(std::move(isConnected))
{
    // Until this job's result lands the list is empty and loading() is true. The job captures
    // copies, not the model, so it reads no member while it runs.
    m_worker->run(
        this,
        [paths = m_paths, isConnected = m_isConnected] {
            QList<Row> rows;
            // The values follow the field order of Row: the four false ones are busy, failed,
            // wasAdding and removed. A field put between them in the header shifts the rest.
            for (const BrowserBridgeFiles::Browser &b : BrowserBridgeFiles::installed(paths))
                rows.append({b, BrowserBridgeFiles::isSetUp(paths, b.id), false, false, false, false,
                             isConnected && isConnected(b.id)});
            return rows;
        },
        [this](QList<Row> rows) {
            beginResetModel();
            m_rows = std::move(rows);
            // Cleared before the reset ends and before followConnections() below, which would
            // otherwise only set the flag again and ask nothing.
            m_loading = false;
            endResetModel();
            emit loadedChanged();
            // A browser connected or went while the rows were read: they may be older than that.
            if (std::exchange(m_connectionsChangedWhileLoading, false))
                followConnections();
        });
    if (notices)
        connect(notices, &BrowserConnectionNotices::changed, this, &BrowserBridgeSetup::followConnections);
}

// Asks for all the rows in one job, then announces only those whose answer differs.
void BrowserBridgeSetup::followConnections()
{
    if (!m_isConnected)
        return;
    // There are no rows to ask about yet. However many notices come in this time, the flag leads
    // to one question once the rows are in.
    if (m_loading) {
        m_connectionsChangedWhileLoading = true;
        return;
    }
    QStringList ids;
    for (const Row &r : std::as_const(m_rows))
        ids.append(r.browser.id);
    // With two notices in quick succession the reads are numbered 1 and 2; when answer 1 arrives
    // the counter is already 2, so it is dropped and only answer 2 counts.
    const int generation = ++m_connectionReads;
    m_worker->run(
        this,
        [ids, isConnected = m_isConnected] {
            QList<bool> connected;
            for (const QString &id : ids)
                connected.append(isConnected(id));
            return connected;
        },
        [this, ids, generation](const QList<bool> &connected) {
            if (generation != m_connectionReads)
                return;
            // Answers match rows by position, so the id is compared too before an answer is
            // applied.
            for (int i = 0; i < m_rows.size() && i < ids.size(); ++i) {
                Row &r = m_rows[i];
                if (r.browser.id != ids.at(i) || r.connected == connected.at(i))
                    continue;
                r.connected = connected.at(i);
                changed(i);
            }
        });
}

QString BrowserBridgeSetup::nextStep(Kind kind)
{
    switch (kind) {
    case Kind::ExternalCrx:
        return QStringLiteral("Restart Chromium to finish.");
    case Kind::Unpacked:
        return QStringLiteral(
            "Open the browser's extensions page, turn on Developer mode, choose Load unpacked and pick this folder.");
    case Kind::NeedsSigned:
        return QStringLiteral("Firefox needs a signed copy of the extension.");
    }
    return {};
}

QString BrowserBridgeSetup::connectedNote()
{
    return QStringLiteral("Connected.");
}

// Empty for the other kinds; data() tests for that and goes on to its next choice.
QString BrowserBridgeSetup::removedNote(Kind kind)
{
    return kind == Kind::ExternalCrx ? QStringLiteral("Chromium stops using Sarvel at its next restart.") : QString();
}

// Asked by data() for the button's text and by toggle() before it starts, so a press on a row
// without an action does nothing.
bool BrowserBridgeSetup::canAdd(Kind kind)
{
    // Firefox installs only signed add-ons and none ships yet: its helper files would serve nothing.
    return kind != Kind::NeedsSigned;
}

QString BrowserBridgeSetup::hint(Kind kind)
{
    return kind == Kind::ExternalCrx
        ? QStringLiteral("Chromium's Safety Check may call Sarvel unsafe and recommend removing it. Keep it, or blocked tabs stay open.")
        : QString();
}

QString BrowserBridgeSetup::privateNote()
{
    return QStringLiteral("Allow it in private windows too, or those tabs stay open.");
}

QString BrowserBridgeSetup::failure(const QString &browserName, bool adding)
{
    return adding ? QStringLiteral("Couldn't add Sarvel to %1. Try again.").arg(browserName)
                  : QStringLiteral("Couldn't remove Sarvel from %1. Try again.").arg(browserName);
}

// Reads the disk on the caller's thread and uses the standard paths, not those given to a model.
bool BrowserBridgeSetup::isSetUp(const QString &browserId)
{
    return BrowserBridgeFiles::isSetUp(BrowserBridgeFiles::Paths::standard(), browserId);
}

int BrowserBridgeSetup::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant BrowserBridgeSetup::data(const QModelIndex &index, int role) const
{
    // Also refuses a row past the end, so the at() below stays in range.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row &row = m_rows.at(index.row());
    const Kind kind = row.browser.kind;
    switch (role) {
    case IdRole:
        return row.browser.id;
    case Qt::DisplayRole:
    case NameRole:
        return row.browser.name;
    case SetUpRole:
        return row.setUp;
    case BusyRole:
        return row.busy;
    case ActionRole:
        if (row.setUp)
            return QStringLiteral("Remove");
        return canAdd(kind) ? QStringLiteral("Add Sarvel") : QString();
    // The first match wins: a failure, then connected, then removed, then the next step. Chromium
    // just removed but still running has setUp false and connected true, so it skips "Connected."
    // and tells of the restart.
    case NoteRole:
        if (row.failed)
            return failure(row.browser.name, row.wasAdding);
        if (row.setUp && row.connected)
            return connectedNote();
        if (row.removed && !removedNote(kind).isEmpty())
            return removedNote(kind);
        // A browser that takes no copy of ours says so before anything is offered.
        return row.setUp || !canAdd(kind) ? nextStep(kind) : QString();
    case FailedRole:
        return row.failed;
    case HintRole:
        return row.setUp && !row.failed ? hint(kind) : QString();
    case PrivateNoteRole:
        // Firefox runs nothing of Sarvel's until a signed copy exists.
        return row.setUp && kind != Kind::NeedsSigned ? privateNote() : QString();
    case FolderRole:
        return row.setUp && kind == Kind::Unpacked && !row.connected ? m_paths.unpackedFolder() : QString();
    default:
        return {};
    }
}

QHash<int, QByteArray> BrowserBridgeSetup::roleNames() const
{
    return {{IdRole, "browserId"},  {NameRole, "name"},     {SetUpRole, "setUp"},
            {BusyRole, "busy"},     {ActionRole, "action"}, {NoteRole, "note"},
            {FailedRole, "failed"}, {HintRole, "hint"},     {PrivateNoteRole, "privateNote"},
            {FolderRole, "folder"}};
}

// The direction comes from setUp at the moment of the press, and busy blocks a second press until
// the result is in.
void BrowserBridgeSetup::toggle(int row)
{
    if (row < 0 || row >= m_rows.size() || m_rows.at(row).busy)
        return;
    Row &r = m_rows[row];
    const bool adding = !r.setUp;
    if (adding && !canAdd(r.browser.kind))
        return;
    // The last attempt's outcome is cleared at once, so its note doesn't stand while the new job
    // runs. wasAdding keeps the direction for the failure text, which setUp alone can't tell
    // afterwards.
    r.busy = true;
    r.failed = false;
    r.removed = false;
    r.wasAdding = adding;
    changed(row);
    const QString id = r.browser.id;
    m_worker->run(
        this,
        [paths = m_paths, id, adding] {
            const auto out = adding ? BrowserBridgeFiles::add(paths, id) : BrowserBridgeFiles::remove(paths, id);
            // The state is read back from the disk, not assumed from the outcome: when a removal
            // fails and the manifest is still there, the row keeps its "Remove" button.
            return std::make_pair(out, BrowserBridgeFiles::isSetUp(paths, id));
        },
        // A browser just added is not connected before its restart; one removed stays connected
        // until then, but the row now tells what follows the removal (a connected row counts as
        // done only while it is set up).
        [this, id, adding](std::pair<BrowserBridgeFiles::Outcome, bool> result) {
            // The row is found again by id, as the reference taken before the job isn't kept for
            // its result.
            for (int i = 0; i < m_rows.size(); ++i) {
                if (m_rows.at(i).browser.id != id)
                    continue;
                Row &r = m_rows[i];
                r.busy = false;
                r.setUp = result.second;
                r.failed = !result.first.ok;
                r.removed = !adding && !r.failed && !r.setUp;
                changed(i);
            }
            if (adding && result.first.ok && !result.first.openFolder.isEmpty() && m_openFolder)
                m_openFolder(result.first.openFolder);
        });
}

// No roles are named, which Qt takes as all of them: setUp alone feeds the action, note, hint,
// private note and folder.
void BrowserBridgeSetup::changed(int row)
{
    emit dataChanged(index(row), index(row));
}
