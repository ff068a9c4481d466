#pragma once

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <atomic>
#include <memory>
#include <optional>
#include <variant>

class CurrentAccount;
class Preferences;
class Worker;
class ScriptRunner;

// The notes of the desktop's notes application (Gnote), read-only: the 30 most recently changed,
// with a one-line preview. Reading is switched on per account.
class AppleNotesService : public QObject
{
    Q_OBJECT
    // Whether this computer's notes application can be read at all; when not, nothing connects.
    // Asked of the desktop at each account activation.
    Q_PROPERTY(bool isAvailable READ isAvailable NOTIFY isAvailableChanged)
    Q_PROPERTY(bool isConnected READ isConnected NOTIFY isConnectedChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(QString errorMessage READ errorText NOTIFY errorMessageChanged)
    Q_PROPERTY(bool hasError READ hasError NOTIFY errorMessageChanged)
    Q_PROPERTY(int noteCount READ noteCount NOTIFY notesChanged)
public:
    struct Note
    {
        QString id;
        QString title;
        QDateTime modified;
        QString preview;
        bool operator==(const Note &) const = default;
    };
    using FetchResult = std::variant<QList<Note>, QString>; // the notes, or the text of a failure

    static inline const QString kConnectedKey = QStringLiteral("appleNotes.connected");
    static inline const QString unavailableText =
        QStringLiteral("Gnote isn't installed, so its notes can't be read on this computer.");

    // Reads and showing a note run one after another on `worker`, which outlives this service.
    // Whether notes are connected is remembered per `account`.
    AppleNotesService(ScriptRunner *scripts, Preferences *prefs, const CurrentAccount *account, Worker &worker,
                      QObject *parent = nullptr);
    ~AppleNotesService() override;

    static AppleNotesService *shared();
    static void setShared(AppleNotesService *instance);

    bool isAvailable() const { return m_available; }
    bool isConnected() const { return m_isConnected; }
    QList<Note> notes() const { return m_notes; }
    int noteCount() const { return int(m_notes.size()); }
    bool isLoading() const { return m_isLoading; }
    std::optional<QString> errorMessage() const { return m_errorMessage; }
    QString errorText() const { return m_errorMessage.value_or(QString()); }
    bool hasError() const { return m_errorMessage.has_value(); }

    Q_INVOKABLE void connect();
    Q_INVOKABLE void disconnect();
    void activateAccount();
    Q_INVOKABLE void refresh();
    void open(const Note &note);
    Q_INVOKABLE void openNote(const QString &id);

    // The rules, each on its own.
    static QString preview(const QString &text, const QString &title);
    static QString message(const std::optional<QVariant> &errorNumber);
    // The notes of a listing reply: first identifier wins, newest first, at most 30.
    static QList<Note> notesFromListing(const QVariantList &reply);
    // Reads the listing and the shown notes' texts; `cancelled` ends a read nobody waits for.
    static FetchResult fetchNotes(ScriptRunner *runner, const std::shared_ptr<const std::atomic<bool>> &cancelled = {});

signals:
    void isAvailableChanged();
    void isConnectedChanged();
    void notesChanged();
    void isLoadingChanged();
    void errorMessageChanged();

private:
    void apply(int generation, const FetchResult &result);
    // Whatever was read before is not shown: a read under way is cancelled.
    void newGeneration();
    // Asks the desktop whether the notes application can be read, then follows the answer.
    void checkAvailability();
    void setAvailability(bool available);
    bool storedChoice() const;
    void setConnected(bool connected);
    void setNotes(const QList<Note> &notes);
    void setLoading(bool loading);
    void setError(const std::optional<QString> &error);
    ScriptRunner *scripts() const;
    Preferences *preferences() const;

    ScriptRunner *m_scripts;
    Preferences *m_prefs;
    const CurrentAccount *m_account;
    bool m_available = false;
    bool m_isConnected = false;
    QList<Note> m_notes;
    bool m_isLoading = false;
    std::optional<QString> m_errorMessage;
    // Each connect, disconnect and activation starts a new generation; a read of an older one
    // is not published, and is cancelled.
    int m_generation = 0;
    std::shared_ptr<std::atomic<bool>> m_readCancelled = std::make_shared<std::atomic<bool>>(false);
    Worker *m_worker;
};
