#include "ScriptRunner.h"
#include "Installed.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <cmath>

namespace {
ScriptRunner *g_instance = nullptr;

bool isHostName(const QString &host)
{
    if (host.isEmpty() || host.size() > 253)
        return false;
    for (const QString &label : host.split(QLatin1Char('.'))) {
        if (label.isEmpty() || label.size() > 63 || label.startsWith(QLatin1Char('-')) || label.endsWith(QLatin1Char('-')))
            return false;
        for (const QChar c : label) {
            if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
                  (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || c == QLatin1Char('-')))
                return false;
        }
    }
    return true;
}

std::optional<QJsonArray> hostArray(const QStringList &hosts)
{
    if (hosts.size() > ScriptRequest::maxHosts)
        return std::nullopt;
    QJsonArray out;
    for (const QString &h : hosts) {
        if (!isHostName(h))
            return std::nullopt;
        out.append(h);
    }
    return out;
}
} // namespace

ScriptRequest ScriptRequest::opaque(const QString &source, const QString &appId, int timeoutMs)
{
    ScriptRequest r;
    r.source = source;
    r.appId = appId;
    r.timeoutMs = timeoutMs;
    return r;
}

ScriptRequest ScriptRequest::sweepTabs(const QString &appId, const QStringList &blocked, const QStringList &allowedDomains,
                                       const QStringList &allowedVideoIds)
{
    ScriptRequest r = opaque({}, appId, 3000);
    r.op = Op::SweepTabs;
    r.blockedDomains = blocked;
    r.allowedDomains = allowedDomains;
    r.allowedVideoIds = allowedVideoIds;
    return r;
}

ScriptRequest ScriptRequest::frontTabURL(const QString &appId)
{
    ScriptRequest r = opaque({}, appId, 2000);
    r.op = Op::FrontTabURL;
    return r;
}

ScriptRequest ScriptRequest::mediaTabs(const QString &appId, MediaFn fn, double factor, int ms, const QStringList &fragments)
{
    ScriptRequest r = opaque({}, appId, 4000);
    r.op = Op::MediaTabs;
    r.fn = fn;
    r.factor = factor;
    r.ms = ms;
    r.fragments = fragments;
    return r;
}

ScriptRequest ScriptRequest::notesListing(int newestNamed, std::shared_ptr<const std::atomic<bool>> cancelled)
{
    ScriptRequest r;
    r.op = Op::NotesListing;
    r.newestNamed = newestNamed;
    r.cancelled = std::move(cancelled);
    return r;
}

ScriptRequest ScriptRequest::notesTexts(const QStringList &ids, std::shared_ptr<const std::atomic<bool>> cancelled)
{
    ScriptRequest r;
    r.op = Op::NotesTexts;
    r.noteIds = ids;
    r.cancelled = std::move(cancelled);
    return r;
}

ScriptRequest ScriptRequest::notesShow(const QString &id)
{
    ScriptRequest r;
    r.op = Op::NotesShow;
    r.noteIds = {id};
    return r;
}

QString ScriptRequest::bridgeOp() const
{
    switch (op) {
    case Op::SweepTabs:
        return QStringLiteral("sweep");
    case Op::FrontTabURL:
        return QStringLiteral("frontTab");
    case Op::MediaTabs:
        return QStringLiteral("media");
    case Op::Opaque:
    case Op::NotesListing:
    case Op::NotesTexts:
    case Op::NotesShow:
        break;
    }
    return {};
}

std::optional<QJsonObject> ScriptRequest::bridgeArgs() const
{
    switch (op) {
    case Op::Opaque:
    case Op::NotesListing:
    case Op::NotesTexts:
    case Op::NotesShow:
        return std::nullopt;
    case Op::FrontTabURL:
        return QJsonObject();
    case Op::SweepTabs: {
        const auto blocked = hostArray(blockedDomains);
        const auto allowed = hostArray(allowedDomains);
        if (!blocked || !allowed)
            return std::nullopt;
        static const QRegularExpression validId(QStringLiteral("^[A-Za-z0-9_-]{11}$"));
        QJsonArray ids;
        for (const QString &id : allowedVideoIds) {
            if (validId.match(id).hasMatch() && ids.size() < maxVideoIds)
                ids.append(id);
        }
        return QJsonObject{{QStringLiteral("blocked"), *blocked},
                           {QStringLiteral("allowedDomains"), *allowed},
                           {QStringLiteral("allowedIds"), ids}};
    }
    case Op::MediaTabs: {
        if (!std::isfinite(factor) || factor < 0.0 || factor > 1.0 || ms < 0 || ms > maxMs || fragments.size() > maxFragments)
            return std::nullopt;
        QJsonArray frags;
        for (const QString &f : fragments) {
            if (f.isEmpty() || f.size() > maxFragmentLength)
                return std::nullopt;
            frags.append(f);
        }
        QString name;
        switch (fn) {
        case MediaFn::Read:
            name = QStringLiteral("read");
            break;
        case MediaFn::Pause:
            name = QStringLiteral("pause");
            break;
        case MediaFn::Volume:
            name = QStringLiteral("volume");
            break;
        }
        return QJsonObject{{QStringLiteral("fn"), name},
                           {QStringLiteral("factor"), factor},
                           {QStringLiteral("ms"), ms},
                           {QStringLiteral("fragments"), frags}};
    }
    }
    return std::nullopt;
}

ScriptResult ScriptRunner::run(const QString &source)
{
    Q_UNUSED(source);
    ScriptResult r;
    r.failed = true;
    r.errorNumber = NotPermitted;
    r.errorMessage = QStringLiteral("Not authorized to send scripts to other applications on this desktop.");
    return r;
}

ScriptRunner *ScriptRunner::shared()
{
    return installedInstance(g_instance, "ScriptRunner");
}

void ScriptRunner::setShared(ScriptRunner *instance)
{
    g_instance = instance;
}
