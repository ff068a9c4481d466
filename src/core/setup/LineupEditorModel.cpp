/*
 * Lists the installed apps as tiles and lets the user put them in or take them out of the lineup.
 * `load` starts one scan, whose result passes through `applyScan` to `rebuild`, which filters it
 * by the search into the rows. Membership and blocking aren't stored with the rows but asked of
 * the lineup and the blocker on each read. A tap changes only the lineup; its change signal then
 * comes back and refreshes the tiles.
 */
#include "LineupEditorModel.h"

#include "SetupText.h"
#include "WorkspaceLineup.h"
#include "shield/AppBlockingManager.h"
#include "shield/AppTilesModel.h"

LineupEditorModel::LineupEditorModel(WorkspaceLineup *lineup, AppBlockingManager *blocker, Scanner scanner, QObject *parent)
    : QAbstractListModel(parent), m_lineup(lineup), m_blocker(blocker), m_scanner(std::move(scanner))
{
    // The lineup's scanner may be empty as well; `load` handles that.
    if (!m_scanner)
        m_scanner = lineup->scanner();
    // Created before the connection below, so on a lineup change the chips reload first and are up
    // to date when `lineupChanged` goes out.
    m_chips = new LineupTilesModel(lineup, this);
    connect(lineup, &WorkspaceLineup::appsChanged, this, [this] {
        emit lineupChanged();
        refreshFlags();
    });
    connect(blocker, &AppBlockingManager::userBlockedAppsChanged, this, &LineupEditorModel::refreshFlags);
    connect(blocker, &AppBlockingManager::userAllowedAppsChanged, this, &LineupEditorModel::refreshFlags);
}

QList<InstalledApp> LineupEditorModel::results(const QList<InstalledApp> &apps, const QString &search)
{
    const QString q = SetupText::trimmedSpaces(search);
    // A search of blanks alone counts as no search and shows all apps.
    if (q.isEmpty())
        return apps;
    QList<InstalledApp> out;
    for (const InstalledApp &a : apps) {
        if (SetupText::containsText(a.name, q))
            out.append(a);
    }
    return out;
}

QString LineupEditorModel::tileLabel(const QString &name, bool isIn, bool isBlocked)
{
    // An app that is both in the lineup and blocked keeps its name, since its tile still works for
    // removal. The tool tip and the accessible value give membership the same precedence.
    return isBlocked && !isIn ? QStringLiteral("Blocked") : name;
}

QString LineupEditorModel::toolTip(const QString &name, bool isIn, bool isBlocked)
{
    if (isIn)
        return QStringLiteral("Remove ") + name;
    if (isBlocked)
        return name + QStringLiteral(" is blocked during focus");
    return QStringLiteral("Add ") + name;
}

QString LineupEditorModel::accessibleValue(bool isIn, bool isBlocked)
{
    if (isIn)
        return QStringLiteral("In your apps");
    if (isBlocked)
        return QStringLiteral("Blocked during focus");
    return QStringLiteral("Not in your apps");
}

QString LineupEditorModel::headerLine() const
{
    return QStringLiteral("Up to %1 apps show under \u201CWhere you\u2019ll work\u201D. Tap an app to add or remove it.")
        .arg(WorkspaceLineup::maxApps);
}

bool LineupEditorModel::showsReset() const
{
    return !m_lineup->equalsDefaults();
}

bool LineupEditorModel::showsRemove() const
{
    return m_lineup->apps().size() >= 2;
}

int LineupEditorModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant LineupEditorModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const InstalledApp &app = m_rows.at(index.row());
    // Worked out at every read, which is why a lineup or block change needs only `dataChanged` and
    // no rebuild of the rows.
    const bool isIn = m_lineup->contains(app);
    const bool isBlocked = m_blocker->isBlocked(app.bundleID, app.isBuiltInDistraction);
    const bool isFull = m_lineup->apps().size() >= WorkspaceLineup::maxApps;
    switch (role) {
    case BundleIDRole:
        return app.bundleID;
    case NameRole:
    case Qt::DisplayRole:
        return app.name;
    case IconSourceRole:
        return AppTilesModel::iconSource(app.url);
    case IsInRole:
        return isIn;
    case IsBlockedRole:
        return isBlocked;
    case IsFullRole:
        return isFull;
    case LabelRole:
        return tileLabel(app.name, isIn, isBlocked);
    case IsEnabledRole:
        // A full lineup disables only the apps outside it; those inside stay enabled so that they
        // can be removed to make room.
        return isEnabled(isIn, isBlocked, isFull);
    case OpacityRole:
        return isEnabled(isIn, isBlocked, isFull) ? 1.0 : 0.45;
    case ToolTipRole:
        return toolTip(app.name, isIn, isBlocked);
    case AccessibleValueRole:
        return accessibleValue(isIn, isBlocked);
    }
    return {};
}

QHash<int, QByteArray> LineupEditorModel::roleNames() const
{
    return {{BundleIDRole, "bundleID"},
            {NameRole, "name"},
            {IconSourceRole, "iconSource"},
            {IsInRole, "isIn"},
            {IsBlockedRole, "isBlocked"},
            {IsFullRole, "isFull"},
            {LabelRole, "label"},
            {IsEnabledRole, "isEnabled"},
            {OpacityRole, "tileOpacity"},
            {ToolTipRole, "toolTip"},
            {AccessibleValueRole, "accessibleValue"}};
}

void LineupEditorModel::setSearch(const QString &text)
{
    if (text == m_search)
        return;
    m_search = text;
    emit searchChanged();
    rebuild();
}

void LineupEditorModel::load()
{
    if (m_scanStarted || m_closed)
        return;
    // Set before the scanner runs, so a second call during the scan, or from within it, starts
    // nothing.
    m_scanStarted = true;
    if (!m_scanner) {
        // An empty result still marks the scan as done, so `isScanned` turns true instead of
        // staying false for good.
        applyScan({});
        return;
    }
    // The scan can finish after the editor is destroyed; the guarded pointer turns the late result
    // into a no-op.
    QPointer<LineupEditorModel> self(this);
    m_scanner(this, [self](const QList<InstalledApp> &apps) {
        if (self)
            self->applyScan(apps);
    });
}

void LineupEditorModel::close()
{
    // Set before the lineup is told, so anything the dismissal triggers already finds the editor
    // closed. The flag is never cleared: scanning again takes a new editor.
    m_closed = true;
    m_lineup->dismissEditor();
}

void LineupEditorModel::applyScan(const QList<InstalledApp> &apps)
{
    if (m_closed)
        return;
    m_apps = apps;
    // Must precede `rebuild`, because `isScanned` notifies through the `countChanged` sent there.
    m_scanned = true;
    rebuild();
}

void LineupEditorModel::rebuild()
{
    const QList<InstalledApp> rows = results(m_apps, m_search);
    beginResetModel();
    m_rows = rows;
    endResetModel();
    // Sent even when the count stays the same: a scan that finds nothing goes from 0 to 0 rows,
    // yet `isScanned` has changed.
    emit countChanged();
}

void LineupEditorModel::refreshFlags()
{
    // With no rows the last index would be -1, which is invalid. No roles are named, so views
    // reread all of them.
    if (!m_rows.isEmpty())
        emit dataChanged(index(0), index(int(m_rows.size()) - 1));
}

void LineupEditorModel::tap(int row)
{
    if (row < 0 || row >= m_rows.size())
        return;
    // A copy, so the app stays valid if a handler of the lineup's signals replaces the rows.
    const InstalledApp app = m_rows.at(row);
    // Membership is settled before the blocked and full tests, in line with `isEnabled`; otherwise
    // a blocked app or one in a full lineup couldn't be removed.
    if (const auto entry = m_lineup->entryFor(app)) {
        m_lineup->remove(*entry);
        return;
    }
    const bool isBlocked = m_blocker->isBlocked(app.bundleID, app.isBuiltInDistraction);
    if (isBlocked || m_lineup->apps().size() >= WorkspaceLineup::maxApps)
        return; // the tile is disabled
    m_lineup->add(app);
}

void LineupEditorModel::removeChip(int row)
{
    // Repeats the `showsRemove` rule, so a late click on a chip can't take out the last app. Chip
    // rows follow the order of `apps()`, so the row serves as index there.
    if (row < 0 || row >= m_lineup->apps().size() || !showsRemove())
        return;
    m_lineup->remove(m_lineup->apps().at(row));
}

void LineupEditorModel::reset()
{
    m_lineup->reset();
}
