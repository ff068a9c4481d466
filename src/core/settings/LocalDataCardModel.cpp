#include "LocalDataCardModel.h"

#include "account/AccountScope.h"
#include "account/AccountService.h"
#include "foundation/DateText.h"
#include "platform/AtomicFile.h"
#include "screentime/ScreenUsageTracker.h"

#include <QFileInfo>
#include <QSaveFile>

QString LocalDataCardModel::exportFileName(const QDate &today)
{
    const QString date = DateText::skeleton(QDateTime(today, QTime(12, 0)), QStringLiteral("yMd"));
    return QStringLiteral("Sarvel data ") + QString(date).replace(QLatin1Char('/'), QLatin1Char('-')) + QStringLiteral(".json");
}

LocalDataCardModel::LocalDataCardModel(AccountService *auth, ScreenUsageTracker *tracker, const Preferences *prefs,
                                       ServerPart serverPart, QObject *parent)
    : QObject(parent), m_auth(auth), m_tracker(tracker), m_prefs(prefs), m_serverPart(std::move(serverPart))
{
    if (auth)
        connect(auth, &AccountService::phaseChanged, this, &LocalDataCardModel::changed);
}

QString LocalDataCardModel::notSavedLine(bool diskFull)
{
    return diskFull ? QStringLiteral("Couldn't save the file: the disk is full. Free some space or try another folder.")
                    : QStringLiteral("Couldn't save the file. Try another folder.");
}

QString LocalDataCardModel::notGatheredLine()
{
    return QStringLiteral("Couldn't put your data together. Try again.");
}

AccountService *LocalDataCardModel::auth() const
{
    return m_auth;
}

QString LocalDataCardModel::clearLine() const
{
    return m_cleared ? QStringLiteral("Screen time history cleared.")
                     : QStringLiteral("Erase recorded app and website time for this account.");
}

QString LocalDataCardModel::downloadLine() const
{
    return m_exportNote.value_or(QStringLiteral("Save a copy of everything Sarvel keeps about your account, as a JSON file."));
}

bool LocalDataCardModel::canDownload() const
{
    return auth()->phase().is(AuthPhase::SignedIn);
}

void LocalDataCardModel::clearHistory()
{
    if (m_tracker)
        m_tracker->clearHistory();
    m_cleared = true;
    emit changed();
}

void LocalDataCardModel::downloadData()
{
    const auto user = auth()->user();
    if (!user)
        return;
    m_exportNote = QStringLiteral("Gathering your data") + QChar(0x2026);
    m_noteTone = NoteTone::Progress;
    emit changed();
    QPointer<LocalDataCardModel> self(this);
    auto build = [self, user = *user](std::optional<QJsonObject> server) {
        if (!self)
            return;
        const auto bytes = AccountScope::exportData(self->m_prefs, user.id, user.email, server);
        if (!bytes) {
            self->m_exportNote = notGatheredLine();
            self->m_noteTone = NoteTone::Failed;
            emit self->changed();
            return;
        }
        self->m_pending = *bytes;
        emit self->saveRequested(exportFileName(QDate::currentDate()));
    };
    if (m_serverPart)
        m_serverPart(build);
    else
        auth()->serverDataForExport(build);
}

void LocalDataCardModel::saveTo(const QString &path)
{
    QSaveFile file(path);
    QString why;
    bool ok = file.open(QIODevice::WriteOnly);
    if (ok)
        ok = AtomicFile::finish(file, m_pending, &why);
    else
        why = file.errorString();
    m_exportNote = ok ? QStringLiteral("Saved to %1.").arg(QFileInfo(path).fileName()) : notSavedLine(AtomicFile::isDiskFull(why));
    m_noteTone = ok ? NoteTone::Saved : NoteTone::Failed;
    emit changed();
}

void LocalDataCardModel::saveCancelled()
{
    m_exportNote.reset();
    emit changed();
}
