/*
 * Reads the notes application through script requests run on a worker and publishes notes, loading
 * state and error as properties. The account's stored choice and the availability check together
 * decide whether it is connected, and becoming connected starts a read. A read lists the notes,
 * asks for their texts and comes back through apply. A generation number ties each result to the
 * state that asked for it, while a shared flag carries the cancel to the read itself. The setters
 * signal only real changes, so they can be called freely.
 */
#include "AppleNotesService.h"
#include "platform/Installed.h"

#include "account/CurrentAccount.h"
#include "foundation/Graphemes.h"
#include "foundation/Preferences.h"
#include "platform/Worker.h"
#include "platform/ScriptRunner.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>

namespace {
// Not owned: setShared only records the pointer, and the destructor clears it.
AppleNotesService *g_shared = nullptr;
constexpr int kKeptNotes = 30;
constexpr int kPreviewLength = 200;
} // namespace

AppleNotesService::AppleNotesService(ScriptRunner *scripts, Preferences *prefs, const CurrentAccount *account, Worker &worker,
                                     QObject *parent)
    : QObject(parent),
      m_scripts(scripts),
      m_prefs(prefs),
      m_account(account),
      m_worker(&worker)
{}

AppleNotesService::~AppleNotesService()
{
    // A read under way uses the runner, which may go with this service: it ends at once.
    m_readCancelled->store(true);
    m_worker->finish("AppleNotesService");
    // Another instance may have been made the shared one since; that one stays.
    if (g_shared == this)
        g_shared = nullptr;
}

AppleNotesService *AppleNotesService::shared()
{
    return installedInstance(g_shared, "AppleNotesService");
}

void AppleNotesService::setShared(AppleNotesService *instance)
{
    g_shared = instance;
}

ScriptRunner *AppleNotesService::scripts() const
{
    return m_scripts;
}
Preferences *AppleNotesService::preferences() const
{
    return m_prefs;
}

// Both steps are needed: the number makes apply drop a result that arrives late, and the flag
// reaches a read still running. Call it before starting the new state's read, or that read would
// be dropped with the old ones.
void AppleNotesService::newGeneration()
{
    ++m_generation;
    m_readCancelled->store(true);
}

void AppleNotesService::setConnected(bool connected)
{
    if (m_isConnected == connected)
        return;
    m_isConnected = connected;
    emit isConnectedChanged();
}

void AppleNotesService::setNotes(const QList<Note> &notes)
{
    if (m_notes == notes)
        return;
    m_notes = notes;
    emit notesChanged();
}

void AppleNotesService::setLoading(bool loading)
{
    if (m_isLoading == loading)
        return;
    m_isLoading = loading;
    emit isLoadingChanged();
}

void AppleNotesService::setError(const std::optional<QString> &error)
{
    if (m_errorMessage == error)
        return;
    m_errorMessage = error;
    emit errorMessageChanged();
}

// A missing key reads as false, so an account that never chose is not connected. That is why
// disconnect can simply remove the key.
bool AppleNotesService::storedChoice() const
{
    return preferences()->boolValue(kConnectedKey + m_account->suffix(), false);
}

void AppleNotesService::checkAvailability()
{
    // The pointer is copied into the job, which therefore touches no member of this service off
    // its thread. Having no runner counts as unavailable.
    ScriptRunner *runner = scripts();
    m_worker->run(
        this, [runner] { return runner && runner->readsNotesApp(); }, [this](bool available) { setAvailability(available); });
}

void AppleNotesService::setAvailability(bool available)
{
    if (m_available != available) {
        m_available = available;
        emit isAvailableChanged();
    }
    // Read when the account chose it and it can be read; the choice itself is kept either way.
    const bool connected = available && storedChoice();
    // An answer that changes nothing must not disturb a read under way: activateAccount starts its
    // read first and asks for availability afterwards, so this usually arrives with that read's
    // notes shown or on their way.
    if (connected == m_isConnected)
        return;
    newGeneration();
    setConnected(connected);
    setNotes({});
    setError(std::nullopt);
    setLoading(false);
    if (connected)
        refresh();
}

void AppleNotesService::connect()
{
    // Nothing could ever be read: the choice is not offered, so none is stored.
    if (!isAvailable())
        return;
    // Notes already shown are not cleared here, unlike on activation; they stay until the new read
    // replaces them.
    newGeneration();
    setConnected(true);
    preferences()->setValue(kConnectedKey + m_account->suffix(), true);
    // A read of the state before is not this one.
    setLoading(false);
    // Has an effect only when connected is set and loading is not, so both must be settled before
    // this call.
    refresh();
}

void AppleNotesService::disconnect()
{
    newGeneration();
    setConnected(false);
    preferences()->remove(kConnectedKey + m_account->suffix());
    setNotes({});
    setError(std::nullopt);
    setLoading(false);
}

void AppleNotesService::activateAccount()
{
    newGeneration();
    // Availability starts out false, so the first activation connects nothing at this point. The
    // check at the end then brings setAvailability, which connects and reads if the account chose
    // it.
    setConnected(isAvailable() && storedChoice());
    setNotes({});
    setError(std::nullopt);
    // A read for the account before never reaches this one; this account reads its own.
    setLoading(false);
    if (m_isConnected)
        refresh();
    // Whether the notes application is still there (or has come) is asked after that read, on
    // the same lane.
    checkAvailability();
}

void AppleNotesService::refresh()
{
    // One read at a time: a second request during a read is dropped, not queued.
    if (!m_isConnected || m_isLoading)
        return;
    setLoading(true);
    setError(std::nullopt);
    // Copied now and compared in apply, so a change of m_generation in between shows.
    const int generation = m_generation;
    ScriptRunner *runner = scripts();
    // A read of a generation gone is cancelled with it.
    if (m_readCancelled->load())
        m_readCancelled = std::make_shared<std::atomic<bool>>(false);
    // The job shares ownership of this flag. When a later refresh puts a new one in
    // m_readCancelled, the older read still sees its own raised flag and is not revived.
    std::shared_ptr<const std::atomic<bool>> cancelled = m_readCancelled;
    m_worker->run(
        this, [runner, cancelled] { return fetchNotes(runner, cancelled); },
        [this, generation](const FetchResult &result) { apply(generation, result); });
}

void AppleNotesService::apply(int generation, const FetchResult &result)
{
    // Disconnected or another account since: the result belongs to nobody shown now.
    if (generation != m_generation)
        return;
    setLoading(false);
    // A failure only sets the error and leaves the notes of the last good read in place. An empty
    // list is a success and does replace them.
    if (const auto *notes = std::get_if<QList<Note>>(&result))
        setNotes(*notes);
    else
        setError(std::get<QString>(result));
}

void AppleNotesService::open(const Note &note)
{
    openNote(note.id);
}

void AppleNotesService::openNote(const QString &id)
{
    ScriptRunner *runner = scripts();
    // The request is built before the job is queued and holds what it needs from the id. The
    // result of the run is not looked at, so a failure to show the note changes no state here.
    m_worker->post([runner, request = ScriptRequest::notesShow(id)] { runner->run(request); });
}

// --- Replies

QString AppleNotesService::preview(const QString &text, const QString &title)
{
    // Splits at line breaks, the Unicode ones included, trims each line, drops blank ones and
    // joins the rest with spaces. With the title "Shopping", the text "Milk", an empty line and "
    // 2 l " become "Milk 2 l".
    static const QRegularExpression newline(QStringLiteral("\\r\\n|[\\n\\r\\x{0B}\\x{0C}\\x{85}\\x{2028}\\x{2029}]"));
    const auto trim = [](QString s) {
        qsizetype start = 0, end = s.size();
        // The lines hold no breaks any more after the split, so sparing these two characters
        // matters only for the title.
        const auto blank = [](QChar c) { return c.isSpace() && c != QLatin1Char('\n') && c != QLatin1Char('\r'); };
        while (start < end && blank(s.at(start)))
            ++start;
        while (end > start && blank(s.at(end - 1)))
            --end;
        return s.mid(start, end - start);
    };
    QStringList lines;
    for (const QString &line : text.split(newline)) {
        const QString t = trim(line);
        if (!t.isEmpty())
            lines << t;
    }
    // The card shows the title by itself, so a first line equal to it is left out. Only the first
    // line is checked; a later repeat stays. With the title "Milk", the text above would give "2
    // l".
    if (!lines.isEmpty() && lines.first() == trim(title))
        lines.removeFirst();
    return Graphemes::left(lines.join(QLatin1Char(' ')), kPreviewLength);
}

QString AppleNotesService::message(const std::optional<QVariant> &errorNumber)
{
    // Only a value that really is an integer is taken as a code. Other types, unknown numbers and
    // no number at all end in the general text below.
    if (errorNumber && (errorNumber->typeId() == QMetaType::Int || errorNumber->typeId() == QMetaType::LongLong)) {
        switch (errorNumber->toLongLong()) {
        case ScriptRunner::NotInstalled:
            return QStringLiteral("Gnote isn't installed on this computer. Install it, then refresh.");
        case ScriptRunner::NotPermitted:
            return QStringLiteral("Gnote refused to let Sarvel read your notes.");
        case ScriptRunner::TimedOut:
            return QStringLiteral("Gnote took too long to answer. Try refreshing.");
        default:
            break;
        }
    }
    return QStringLiteral("Couldn't read Gnote. Try refreshing.");
}

// The reply is a list of groups, each holding three parallel lists: identifiers, names and dates.
// A group of another shape is skipped without failing the rest. The identifiers decide how many
// notes there are: two of them with one name and one date give a second note with an empty title
// and a date far in the past.
QList<AppleNotesService::Note> AppleNotesService::notesFromListing(const QVariantList &reply)
{
    QList<Note> notes;
    QSet<QString> seen;
    for (const QVariant &item : reply) {
        if (item.typeId() != QMetaType::QVariantList)
            continue;
        const QVariantList parts = item.toList();
        if (parts.size() != 3 || parts.at(0).typeId() != QMetaType::QVariantList ||
            parts.at(1).typeId() != QMetaType::QVariantList || parts.at(2).typeId() != QMetaType::QVariantList)
            continue;
        const QVariantList ids = parts.at(0).toList(), names = parts.at(1).toList(), dates = parts.at(2).toList();
        for (qsizetype i = 0; i < ids.size(); ++i) {
            if (ids.at(i).typeId() != QMetaType::QString)
                continue;
            const QString id = ids.at(i).toString();
            // The set spans all groups, so a note listed in two of them appears once, with the
            // first one's name and date.
            if (seen.contains(id))
                continue;
            seen.insert(id);
            Note n;
            n.id = id;
            n.title = i < names.size() && names.at(i).typeId() == QMetaType::QString ? names.at(i).toString() : QString();
            // A missing or invalid date becomes one far in the past, so the note sorts behind the
            // dated ones and is cut first, yet is not lost from a short list.
            n.modified = i < dates.size() && dates.at(i).typeId() == QMetaType::QDateTime && dates.at(i).toDateTime().isValid()
                ? dates.at(i).toDateTime()
                : QDateTime::fromMSecsSinceEpoch(std::numeric_limits<qint64>::min() / 2);
            notes.append(n);
        }
    }
    // Stable, so notes changed at the same moment keep the reply's order and do not swap places
    // between reads, which would count as a change.
    std::stable_sort(notes.begin(), notes.end(), [](const Note &a, const Note &b) { return a.modified > b.modified; });
    // Cut only after sorting, or newer notes late in the reply would be lost. A shorter list comes
    // back whole.
    return notes.mid(0, kKeptNotes);
}

// Runs on the worker and is static, so it works only with what it is handed. It makes up to two
// requests: the listing, whose failure fails the read, and the texts, whose failure does not.
AppleNotesService::FetchResult AppleNotesService::fetchNotes(ScriptRunner *runner,
                                                             const std::shared_ptr<const std::atomic<bool>> &cancelled)
{
    // Only the notes kept need their names.
    const ScriptResult listing = runner->run(ScriptRequest::notesListing(kKeptNotes, cancelled));
    if (listing.failed) {
        std::optional<QVariant> number;
        if (listing.errorNumber)
            number = QVariant(*listing.errorNumber);
        return message(number);
    }
    if (!listing.listValue)
        return message(std::nullopt);
    QList<Note> notes = notesFromListing(*listing.listValue);
    if (notes.isEmpty())
        return notes;
    QStringList ids;
    for (const Note &n : std::as_const(notes))
        ids << n.id;
    const ScriptResult texts = runner->run(ScriptRequest::notesTexts(ids, cancelled));
    // Without the texts only the previews are missing; titles and dates are still worth showing,
    // so this counts as a success.
    if (texts.failed || !texts.listValue)
        return notes;
    for (qsizetype i = 0; i < notes.size(); ++i) {
        // Texts are matched to notes by position, in the order the identifiers were sent. A reply
        // that is too short yields an invalid value here, and thus an empty preview.
        const QVariant t = texts.listValue->value(i);
        notes[i].preview = preview(t.typeId() == QMetaType::QString ? t.toString() : QString(), notes[i].title);
    }
    return notes;
}
