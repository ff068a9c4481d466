#include "UpdateViewModel.h"

#include "foundation/Graphemes.h"
#include "foundation/TrimBlanks.h"

namespace {

QString trimMarkers(const QString &piece)
{
    auto marker = [](QChar c) {
        return c == QLatin1Char(' ') || c == QLatin1Char('-') || c == QChar(0x2022) || c == QLatin1Char('.') ||
            c == QLatin1Char('\t');
    };
    qsizetype b = 0;
    qsizetype e = piece.size();
    while (b < e && marker(piece.at(b)))
        ++b;
    while (e > b && marker(piece.at(e - 1)))
        --e;
    return piece.mid(b, e - b);
}

} // namespace

UpdateViewModel::UpdateViewModel(AppUpdater *updater, QObject *parent) : QObject(parent)
{
    setUpdater(updater);
}

AppUpdater *UpdateViewModel::updater() const
{
    return m_updater;
}

void UpdateViewModel::setUpdater(AppUpdater *updater)
{
    if (m_updater == updater)
        return;
    for (const auto &c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    m_updater = updater;
    if (updater) {
        m_connections.append(connect(updater, &AppUpdater::statusChanged, this, &UpdateViewModel::noteReadyVersion));
        for (auto signal : {&AppUpdater::statusChanged, &AppUpdater::isBannerDismissedChanged, &AppUpdater::lastCheckedChanged,
                            &AppUpdater::serverVersionChanged})
            m_connections.append(connect(updater, signal, this, &UpdateViewModel::changed));
    }
    noteReadyVersion();
    emit changed();
}

void UpdateViewModel::noteReadyVersion()
{
    if (m_updater && m_updater->statusKind() == AppUpdater::Available)
        m_readyVersion = m_updater->statusVersion();
}

QString UpdateViewModel::statusText(const AppUpdater::Status &status, const std::optional<QDateTime> &lastChecked,
                                    const std::optional<QString> &serverVersion, const QLocale &locale)
{
    switch (status.kind) {
    case AppUpdater::Idle:
        return QStringLiteral("Sarvel checks for signed updates automatically.");
    case AppUpdater::Checking:
        return QStringLiteral("Checking") + QChar(0x2026);
    case AppUpdater::UpToDate: {
        QString text = QStringLiteral("Sarvel is up to date.");
        if (lastChecked)
            text += QStringLiteral(" Checked at ") + locale.toString(lastChecked->time(), QLocale::ShortFormat);
        if (serverVersion)
            text += QStringLiteral(", the website offers ") + *serverVersion + QLatin1Char('.');
        else
            text += QLatin1Char('.');
        return text;
    }
    case AppUpdater::Available:
        if (status.notes.isEmpty())
            return QStringLiteral("Sarvel %1 is ready.").arg(status.version);
        return QStringLiteral("Sarvel ") + status.version + QStringLiteral(": ") + status.notes;
    case AppUpdater::Installing:
    case AppUpdater::Failed:
        return status.text;
    }
    return {};
}

QStringList UpdateViewModel::points(const QString &notes)
{
    const QString trimmed = notes.trimmed();
    if (trimmed.isEmpty())
        return {};
    QStringList pieces;
    QString current;
    for (const QChar c : trimmed) {
        if (isLineBreak(c)) {
            pieces.append(current);
            current.clear();
        } else {
            current.append(c);
        }
    }
    pieces.append(current);
    if (pieces.size() == 1) {
        pieces = trimmed.split(QStringLiteral(". "));
        if (pieces.size() == 1)
            pieces = trimmed.split(QStringLiteral(", "));
    }
    QStringList out;
    for (const QString &piece : std::as_const(pieces)) {
        const QString point = trimMarkers(piece);
        if (point.isEmpty())
            continue;
        const QStringList chars = Graphemes::split(point);
        out.append(chars.first().toUpper() + point.mid(chars.first().size()));
    }
    return out;
}

QString UpdateViewModel::versionLine() const
{
    const AppUpdater *u = updater();
    return QStringLiteral("Version %1 (%2). ").arg(u->currentVersion(), QString::number(u->currentBuild())) +
        statusText(u->status(), u->lastChecked(), u->serverVersion());
}

bool UpdateViewModel::offersUpdateNow() const
{
    return updater()->statusKind() == AppUpdater::Available;
}

bool UpdateViewModel::canCheck() const
{
    return updater()->statusKind() != AppUpdater::Checking;
}

bool UpdateViewModel::bannerVisible() const
{
    return updater()->statusKind() == AppUpdater::Available && !updater()->isBannerDismissed();
}

QString UpdateViewModel::bannerText() const
{
    return QStringLiteral("Sarvel %1 is ready").arg(m_readyVersion);
}

QString UpdateViewModel::sheetTitle() const
{
    return QStringLiteral("Sarvel ") + (updater()->statusKind() == AppUpdater::Available ? updater()->statusVersion() : QString());
}

QString UpdateViewModel::sheetSubtitle() const
{
    return QStringLiteral("You're on %1. Installing takes a few seconds and reopens Sarvel.").arg(updater()->currentVersion());
}

QStringList UpdateViewModel::points() const
{
    QStringList list;
    if (updater()->statusKind() == AppUpdater::Available)
        list = points(updater()->statusNotes());
    if (list.isEmpty())
        list = {QStringLiteral("Fixes and improvements")};
    return list;
}

QString UpdateViewModel::moveNote() const
{
    if (updater()->isInPlace())
        return {};
    return QStringLiteral("Sarvel isn't in %1, so Install opens the website to download it.")
        .arg(AppUpdater::shownPath(updater()->installRoot()));
}

void UpdateViewModel::later()
{
    updater()->setIsWhatsNewPresented(false);
}

void UpdateViewModel::install()
{
    updater()->setIsWhatsNewPresented(false);
    updater()->install();
}

void UpdateViewModel::showWhatsNew()
{
    updater()->setIsWhatsNewPresented(true);
}

void UpdateViewModel::dismissBanner()
{
    updater()->setIsBannerDismissed(true);
}
