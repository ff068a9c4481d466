#pragma once

#include <QByteArray>
#include <QDate>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

class AccountService;
class Preferences;
class ScreenUsageTracker;

// The "Data on this Mac" card: clearing recorded screen time, and downloading a copy of what
// Sarvel keeps about the account as one JSON file.
class LocalDataCardModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool cleared READ cleared NOTIFY changed)
    Q_PROPERTY(QString clearLine READ clearLine NOTIFY changed)
    Q_PROPERTY(QString downloadLine READ downloadLine NOTIFY changed)
    Q_PROPERTY(bool hasNote READ hasNote NOTIFY changed)
    Q_PROPERTY(NoteTone downloadTone READ downloadTone NOTIFY changed)
    Q_PROPERTY(bool canDownload READ canDownload NOTIFY changed)
public:
    // What the download line says: the description, the download under way, saved, or failed
    // (drawn as a failure, never as the success it is not).
    enum class NoteTone { Description, Progress, Saved, Failed };
    Q_ENUM(NoteTone)

    // The failure lines.
    static QString notSavedLine(bool diskFull);
    static QString notGatheredLine();

    // "Sarvel data " and the locale's numeric date with "/" turned into "-", then ".json".
    static QString exportFileName(const QDate &today);

    // Fetches the backend's part of the export; the account service's by default.
    using ServerPart = std::function<void(std::function<void(std::optional<QJsonObject>)>)>;

    LocalDataCardModel(AccountService *auth, ScreenUsageTracker *tracker, const Preferences *prefs, ServerPart serverPart,
                       QObject *parent = nullptr);

    bool cleared() const { return m_cleared; }
    QString clearLine() const;
    QString downloadLine() const;
    bool hasNote() const { return m_exportNote.has_value(); }
    NoteTone downloadTone() const { return m_exportNote ? m_noteTone : NoteTone::Description; }
    bool canDownload() const;

    Q_INVOKABLE void clearHistory();
    Q_INVOKABLE void downloadData();
    // Writes the gathered export whole (a refused write leaves no file).
    Q_INVOKABLE void saveTo(const QString &path);
    // The save dialog was closed without a place: back to the description.
    Q_INVOKABLE void saveCancelled();

signals:
    void changed();
    // The export is ready: the view asks where to save it.
    void saveRequested(const QString &proposedName);

private:
    AccountService *auth() const;

    QPointer<AccountService> m_auth;
    QPointer<ScreenUsageTracker> m_tracker;
    const Preferences *m_prefs;
    ServerPart m_serverPart;
    bool m_cleared = false;
    std::optional<QString> m_exportNote;
    NoteTone m_noteTone = NoteTone::Description;
    QByteArray m_pending;
};
