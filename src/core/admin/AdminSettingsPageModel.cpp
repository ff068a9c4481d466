#include "AdminSettingsPageModel.h"

#include "AdminConsoleModel.h"
#include "AdminSettings.h"
#include "AdminSnapshot.h"

#include <QVariantMap>

// --- Save dialog

AdminSaveFileRequest::AdminSaveFileRequest(QObject *parent) : QObject(parent)
{}

void AdminSaveFileRequest::choose(const QString &suggestedName, std::function<void(std::optional<QString>)> done)
{
    // A question still open is answered as cancelled before the next one is asked.
    if (m_done)
        finish(std::nullopt);
    m_suggestedName = suggestedName;
    m_done = std::move(done);
    emit pendingChanged();
    emit asked(suggestedName);
}

void AdminSaveFileRequest::answer(const QUrl &file)
{
    answerPath(file.isLocalFile() ? file.toLocalFile() : QString());
}

void AdminSaveFileRequest::answerPath(const QString &path)
{
    finish(path.isEmpty() ? std::nullopt : std::optional<QString>(path));
}

void AdminSaveFileRequest::cancel()
{
    finish(std::nullopt);
}

void AdminSaveFileRequest::finish(std::optional<QString> path)
{
    if (!m_done)
        return;
    auto done = std::exchange(m_done, {});
    emit pendingChanged();
    done(std::move(path));
}

// --- Page

AdminSettingsPageModel::AdminSettingsPageModel(Services services, QObject *parent)
    : QObject(parent),
      m_snapshot(services.snapshot),
      m_console(services.console),
      m_request(new AdminSaveFileRequest(this)),
      m_export(new AdminAccountsExport(m_request, services.clock, this))
{
    if (m_snapshot)
        connect(m_snapshot, &AdminSnapshot::changed, this, &AdminSettingsPageModel::adminsChanged);
    if (m_console) {
        connect(m_console, &AdminConsoleModel::autoRefreshChanged, this, &AdminSettingsPageModel::autoRefreshChanged);
        connect(m_console, &AdminConsoleModel::rangeChanged, this, &AdminSettingsPageModel::rangeChanged);
    }
    connect(m_export, &AdminAccountsExport::resultChanged, this, &AdminSettingsPageModel::exportResultChanged);
}

bool AdminSettingsPageModel::autoRefresh() const
{
    return m_console ? m_console->autoRefresh() : true;
}

void AdminSettingsPageModel::setAutoRefresh(bool on)
{
    if (m_console && m_console->autoRefresh() != on)
        m_console->setAutoRefresh(on);
}

int AdminSettingsPageModel::rangeDays() const
{
    return AdminRanges::days(m_console ? m_console->range() : AdminRange::Month);
}

void AdminSettingsPageModel::setRangeDays(int days)
{
    const std::optional<AdminRange> range = AdminRanges::fromDays(days);
    if (m_console && range && *range != m_console->range())
        m_console->setRange(*range);
}

int AdminSettingsPageModel::rangeIndex() const
{
    return AdminRanges::indexOf(m_console ? m_console->range() : AdminRange::Month);
}

void AdminSettingsPageModel::setRangeIndex(int index)
{
    if (const auto range = AdminRanges::at(index))
        setRangeDays(AdminRanges::days(*range));
}

QStringList AdminSettingsPageModel::rangeLabels()
{
    QStringList out;
    for (AdminRange r : AdminRanges::all())
        out.append(AdminRanges::label(r));
    return out;
}

QVariantList AdminSettingsPageModel::admins() const
{
    QVariantList out;
    if (!m_snapshot)
        return out;
    const AdminData &data = m_snapshot->data();
    const QList<AdminSettings::Line> lines = AdminSettings::adminAccounts(data);
    // The lines are the administrators in reply order: pair each with its account's id.
    qsizetype line = 0;
    for (const AdminData::User &u : data.users) {
        if (!u.isAdmin || line >= lines.size())
            continue;
        out.append(QVariantMap{{QStringLiteral("id"), u.id},
                               {QStringLiteral("email"), lines[line].left},
                               {QStringLiteral("lastSeen"), lines[line].right}});
        ++line;
    }
    return out;
}

QVariantList AdminSettingsPageModel::explanations()
{
    QVariantList out;
    for (const AdminSettings::Line &l : AdminSettings::explanations())
        out.append(QVariantMap{{QStringLiteral("term"), l.left}, {QStringLiteral("text"), l.right}});
    return out;
}

QString AdminSettingsPageModel::exportResult() const
{
    return m_export->result();
}

void AdminSettingsPageModel::exportAccounts()
{
    if (m_snapshot)
        m_export->start(m_snapshot->data());
}
