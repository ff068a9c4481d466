#include "AccountScope.h"

#include "CurrentAccount.h"

#include "foundation/DataFolder.h"
#include "foundation/JsonFile.h"
#include "foundation/Preferences.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace AccountScope {

QString scope(const QString &identifier)
{
    QString kept;
    kept.reserve(identifier.size());
    // Walk code points so letters outside the basic plane are kept whole.
    for (const char32_t c : identifier.toUcs4()) {
        if (c == U'-' || QChar::isLetterOrNumber(c))
            kept.append(QString::fromUcs4(&c, 1));
    }
    return QStringLiteral("-") + kept;
}

const QStringList &perAccountDefaultsKeys()
{
    static const QStringList keys = {
        QStringLiteral("nowPlayingListenSeconds"),
        QStringLiteral("nowPlayingFocusListenSeconds"),
        QStringLiteral("canvas.linkMethod"),
        QStringLiteral("canvas.host"),
        QStringLiteral("canvas.checkedOff"),
        QStringLiteral("profile.displayName"),
        QStringLiteral("blocker.userBlocked"),
        QStringLiteral("blocker.userAllowed"),
        QStringLiteral("legal.agreedAt"),
        QStringLiteral("feedback.firstSeen"),
        QStringLiteral("feedback.nextAsk"),
        QStringLiteral("feedback.done"),
        QStringLiteral("workspace.lineup"),
        QStringLiteral("age.birthMonth"),
        QStringLiteral("age.birthYear"),
        QStringLiteral("appleNotes.connected"),
        QStringLiteral("assistant.elevenLabsVoice"),
    };
    return keys;
}

const QStringList &perAccountFiles()
{
    static const QStringList files = {
        QStringLiteral("habits"),
        QStringLiteral("milestones"),
        QStringLiteral("notes"),
        QStringLiteral("stats"),
        QStringLiteral("screen-usage"),
        QStringLiteral("session"),
        QStringLiteral("assistant-history"),
    };
    return files;
}

QString dataFolder()
{
    return DataFolder::path();
}

void adoptLegacyFile(const CurrentAccount &account, const QString &legacyName, const QString &scopedName)
{
    if (!account.userID())
        return;
    const QString folder = dataFolder();
    if (folder.isEmpty())
        return;
    const QDir dir(folder);
    const QString legacy = dir.filePath(legacyName);
    const QString scoped = dir.filePath(scopedName);
    if (!QFileInfo::exists(legacy) || QFileInfo::exists(scoped))
        return;
    QFile::rename(legacy, scoped);
}

void adoptLegacyDefault(const CurrentAccount &account, Preferences *prefs, const QString &key)
{
    if (!account.userID())
        return;
    const QString scopedKey = key + account.suffix();
    if (prefs->contains(scopedKey) || !prefs->contains(key))
        return;
    prefs->setValue(scopedKey, prefs->value(key));
    prefs->remove(key);
}

void eraseLocalData(Preferences *prefs, CurrentAccount &account, const QString &accountID)
{
    const QString s = scope(accountID);
    const QString folder = dataFolder();
    if (!folder.isEmpty()) {
        const QDir dir(folder);
        for (const QString &name : perAccountFiles()) {
            JsonFile::removeWithUnreadableCopies(dir.filePath(name + s + QStringLiteral(".json")));
        }
    }
    for (const QString &key : perAccountDefaultsKeys())
        prefs->remove(key + s);
    if (account.userID() == accountID)
        account.setUserID(std::nullopt);
}

} // namespace AccountScope
