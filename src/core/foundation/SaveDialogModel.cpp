/*
 * Drives a save dialog: it lists one folder at a time as model rows and turns a typed name into a
 * full path. begin() asks the worker for the start folder and hands it to show(), which
 * openFolder() and goUp() also use; show() lists the folder on the worker and swaps the result
 * into the model. begin() and show() both advance m_generation, and a result carrying an older
 * number is ignored. save() checks the name against the rows held in memory and ends in either a
 * message or the chosen signal.
 */
#include "SaveDialogModel.h"

#include "platform/Worker.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {
// A folder of tens of thousands of entries is cut; what is typed can still be saved there.
constexpr int kMaxEntries = 2000;

// Cleaned so that it can be compared as a plain string with the documents path and with m_folder,
// which show() cleans too.
QString homeFolder()
{
    return QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::HomeLocation));
}
} // namespace

SaveDialogModel::SaveDialogModel(Worker *worker, QObject *parent) : QAbstractListModel(parent), m_worker(worker)
{}

QString SaveDialogModel::startFolder()
{
    const QString home = homeFolder();
    // Qt reads XDG_DOCUMENTS_DIR from the user-dirs file, and gives ~/Documents without one.
    const QString documents = QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    if (documents.isEmpty() || documents == home)
        return home;
    if (QFileInfo(documents).isDir() || QDir().mkpath(documents))
        return documents;
    return home;
}

SaveDialogModel::Listing SaveDialogModel::list(const QString &folder, const QString &suffix)
{
    Listing out;
    QDir dir(folder);
    out.readable = dir.exists() && dir.isReadable();
    if (!out.readable)
        return out;
    const QFileInfoList entries = dir.entryInfoList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot,
                                                    QDir::Name | QDir::IgnoreCase | QDir::DirsFirst);
    // The dot is part of the match: with "json", "a.json" is listed and "ajson" is not.
    const QString wanted = suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix;
    for (const QFileInfo &e : entries) {
        // Counts the rows kept, so files with another suffix use up no room. Folders sort first
        // and fill it first: 1990 folders leave room for 10 files.
        if (out.folders.size() + out.files.size() >= kMaxEntries)
            break;
        if (e.isDir())
            out.folders.append(e.fileName());
        else if (wanted.isEmpty() || e.fileName().endsWith(wanted, Qt::CaseInsensitive))
            out.files.append(e.fileName());
    }
    return out;
}

QString SaveDialogModel::folderTitle() const
{
    if (m_folder.isEmpty())
        return QString();
    if (m_folder == homeFolder())
        return QStringLiteral("Home");
    // The root has no last path component, so its whole path serves as the title.
    const QString name = QFileInfo(m_folder).fileName();
    return name.isEmpty() ? m_folder : name;
}

bool SaveDialogModel::canGoUp() const
{
    return !m_folder.isEmpty() && !QDir(m_folder).isRoot();
}

void SaveDialogModel::setFileName(const QString &name)
{
    if (name == m_fileName)
        return;
    m_fileName = name;
    emit fileNameChanged();
    // What was said was about the name before.
    clearMessage();
}

void SaveDialogModel::setTypeName(const QString &name)
{
    if (name == m_typeName)
        return;
    m_typeName = name;
    emit typeNameChanged();
}

QString SaveDialogModel::emptyText() const
{
    return m_typeName.isEmpty() ? QStringLiteral("No folders here.")
                                : QStringLiteral("No folders or %1 files here.").arg(m_typeName);
}

void SaveDialogModel::setSuffix(const QString &suffix)
{
    if (suffix == m_suffix)
        return;
    m_suffix = suffix;
    emit suffixChanged();
}

void SaveDialogModel::refuse(const QString &why)
{
    if (why == m_message && m_messageTone == MessageTone::Refusal)
        return;
    m_message = why;
    m_messageTone = MessageTone::Refusal;
    emit messageChanged();
}

void SaveDialogModel::clearMessage()
{
    if (m_message.isEmpty() && m_messageTone == MessageTone::None)
        return;
    m_message.clear();
    m_messageTone = MessageTone::None;
    emit messageChanged();
}

void SaveDialogModel::setLoading(bool on)
{
    if (on == m_loading)
        return;
    m_loading = on;
    emit loadingChanged();
}

int SaveDialogModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_folders.size() + m_files.size());
}

QVariant SaveDialogModel::data(const QModelIndex &index, int role) const
{
    const int row = index.row();
    if (!index.isValid() || row < 0 || row >= rowCount())
        return {};
    // Folders take the first rows and files follow: with 3 folders, row 3 is the first file.
    const bool isFolder = row < m_folders.size();
    if (role == NameRole)
        return isFolder ? m_folders.at(row) : m_files.at(row - m_folders.size());
    if (role == IsFolderRole)
        return isFolder;
    return {};
}

QHash<int, QByteArray> SaveDialogModel::roleNames() const
{
    return {{NameRole, "name"}, {IsFolderRole, "isFolder"}};
}

void SaveDialogModel::begin(const QString &proposedName)
{
    setFileName(proposedName);
    clearMessage();
    m_replaceConfirmed.clear();
    // Advanced before the start folder is known, so a listing still under way from earlier use
    // cannot land in the new save.
    const quint64 generation = ++m_generation;
    setLoading(true);
    m_worker->run(this, [] { return startFolder(); }, [this, generation](const QString &start) {
        if (generation == m_generation)
            show(start);
    });
}

void SaveDialogModel::openFolder(const QString &name)
{
    if (!m_folder.isEmpty() && !name.isEmpty() && !name.contains(QLatin1Char('/')))
        show(QDir(m_folder).filePath(name));
}

void SaveDialogModel::goUp()
{
    if (!canGoUp())
        return;
    QDir dir(m_folder);
    dir.cdUp();
    show(dir.absolutePath());
}

void SaveDialogModel::pickFile(const QString &name)
{
    setFileName(name);
    // setFileName() returns early when the name is unchanged, which would leave an old message
    // standing.
    clearMessage();
}

void SaveDialogModel::show(const QString &folder)
{
    const quint64 generation = ++m_generation;
    setLoading(true);
    // Copied because the listing runs on the worker, which must not read members. A suffix set
    // later counts from the next listing.
    const QString suffix = m_suffix;
    m_worker->run(this, [folder, suffix] { return list(folder, suffix); }, [this, folder, generation](const Listing &listing) {
        // Leaves the loading flag alone: it now belongs to the newer request.
        if (generation != m_generation)
            return;
        setLoading(false);
        if (!listing.readable) {
            // The folder shown before stays; the start folder at least is always listed.
            refuse(QStringLiteral("Couldn't open that folder."));
            // With no folder shown yet, the empty listing is installed and the message stays;
            // save() does nothing while m_folder is empty.
            if (!m_folder.isEmpty())
                return;
        } else {
            clearMessage();
        }
        // The folder and both lists change inside one reset, since rowCount() and data() read both
        // lists; folderChanged follows once they agree.
        beginResetModel();
        m_folder = QDir::cleanPath(folder);
        m_folders = listing.folders;
        m_files = listing.files;
        endResetModel();
        m_replaceConfirmed.clear();
        emit folderChanged();
    });
}

void SaveDialogModel::save()
{
    // While a listing is under way, m_folders and m_files still describe the previous folder.
    if (m_folder.isEmpty() || m_loading)
        return;
    QString name = m_fileName.trimmed();
    if (name.isEmpty()) {
        refuse(QStringLiteral("Enter a name for the file."));
        return;
    }
    if (name.contains(QLatin1Char('/')) || name.contains(QChar(0))) {
        refuse(QStringLiteral("A file name can't contain \u201c/\u201d."));
        return;
    }
    if (name == QLatin1String(".") || name == QLatin1String("..")) {
        refuse(QStringLiteral("Choose another name."));
        return;
    }
    // Completed before the checks below, so they see the final name: with suffix "json", "a"
    // becomes "a.json" and "A.JSON" stays as typed.
    const QString wanted = QLatin1Char('.') + m_suffix;
    if (!m_suffix.isEmpty() && !name.endsWith(wanted, Qt::CaseInsensitive))
        name += wanted;
    // What exists is known from the listing: no disk is touched here.
    if (m_folders.contains(name)) {
        refuse(QStringLiteral("\u201c%1\u201d is a folder. Choose another name.").arg(name));
        return;
    }
    const QString path = QDir(m_folder).filePath(name);
    // The confirmation is tied to the full path: after a first press on "a.json", changing the
    // name to an existing "b.json" asks again.
    if (m_files.contains(name) && m_replaceConfirmed != path) {
        m_replaceConfirmed = path;
        refuse(QStringLiteral("\u201c%1\u201d already exists. Press Save again to replace it.").arg(name));
        return;
    }
    clearMessage();
    emit chosen(path);
}
