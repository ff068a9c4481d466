#pragma once

#include <QAbstractListModel>
#include <QString>
#include <QStringList>

class Worker;

// The save dialog drawn inside the window (the desktop's own needs modules a fresh machine lacks):
// where it starts, the folders and files it lists, the typed name with the file type's suffix,
// and what it says when a name cannot be used. Folders are read on a worker; a reading that
// comes back after the dialog moved on is dropped.
class SaveDialogModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(QString folder READ folder NOTIFY folderChanged)
    // The folder's own name, "Home" for the home folder.
    Q_PROPERTY(QString folderTitle READ folderTitle NOTIFY folderChanged)
    Q_PROPERTY(bool canGoUp READ canGoUp NOTIFY folderChanged)
    Q_PROPERTY(QString fileName READ fileName WRITE setFileName NOTIFY fileNameChanged)
    // The file type's suffix without the dot ("json"); added to a typed name that lacks it.
    Q_PROPERTY(QString suffix READ suffix WRITE setSuffix NOTIFY suffixChanged)
    // The file type's name ("JSON"), and the line a folder with nothing to list shows.
    Q_PROPERTY(QString typeName READ typeName WRITE setTypeName NOTIFY typeNameChanged)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY typeNameChanged)
    // Why the name cannot be used yet; empty when there is nothing to say.
    Q_PROPERTY(QString message READ message NOTIFY messageChanged)
    // How that line is drawn.
    Q_PROPERTY(MessageTone messageTone READ messageTone NOTIFY messageChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
public:
    enum Role { NameRole = Qt::UserRole + 1, IsFolderRole };
    // Every line the dialog says refuses the press (nothing was saved), so it is drawn as a
    // failure, never in the colour of what worked; None while there is nothing to say.
    enum class MessageTone { None, Refusal };
    Q_ENUM(MessageTone)

    // `worker` reads the folders; it may not be null.
    explicit SaveDialogModel(Worker *worker, QObject *parent = nullptr);

    // Where a save starts: the documents folder as the XDG user-dirs file names it (~/Documents
    // when it names none), made when it is missing, as the user-dirs tool makes the folders it
    // names; the home folder when it cannot be made or is the home folder itself. Touches the
    // disk: run on a worker.
    static QString startFolder();
    // The entries of `folder` a save shows: its folders, then its files with `suffix`, by name,
    // hidden ones left out; none when it cannot be read. Touches the disk: run on a worker.
    struct Listing
    {
        bool readable = false;
        QStringList folders;
        QStringList files;
    };
    static Listing list(const QString &folder, const QString &suffix);

    QString folder() const { return m_folder; }
    QString folderTitle() const;
    bool canGoUp() const;
    QString fileName() const { return m_fileName; }
    void setFileName(const QString &name);
    QString suffix() const { return m_suffix; }
    void setSuffix(const QString &suffix);
    QString typeName() const { return m_typeName; }
    void setTypeName(const QString &name);
    QString emptyText() const;
    QString message() const { return m_message; }
    MessageTone messageTone() const { return m_messageTone; }
    bool loading() const { return m_loading; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // A new save: the proposed name in the field, the start folder read.
    Q_INVOKABLE void begin(const QString &proposedName);
    Q_INVOKABLE void openFolder(const QString &name);
    Q_INVOKABLE void goUp();
    // A listed file's name into the field, to save over it.
    Q_INVOKABLE void pickFile(const QString &name);
    // The typed name in the folder shown: `chosen` with the whole path, or a message. A file
    // of that name is replaced only on a second press.
    Q_INVOKABLE void save();

signals:
    void folderChanged();
    void fileNameChanged();
    void suffixChanged();
    void typeNameChanged();
    void messageChanged();
    void loadingChanged();
    void chosen(const QString &path);

private:
    void show(const QString &folder);
    // Says why the press saved nothing.
    void refuse(const QString &why);
    void clearMessage();
    void setLoading(bool on);

    Worker *m_worker;
    QString m_folder;
    QString m_fileName;
    QString m_suffix;
    QString m_typeName;
    QString m_message;
    MessageTone m_messageTone = MessageTone::None;
    bool m_loading = false;
    QStringList m_folders;
    QStringList m_files;
    QString m_replaceConfirmed;
    quint64 m_generation = 0;
};
