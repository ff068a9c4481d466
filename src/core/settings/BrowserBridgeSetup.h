#pragma once

#include "settings/BrowserBridgeFiles.h"

#include <QAbstractListModel>
#include <functional>

class BrowserConnectionNotices;
class Worker;

// The browser set-up sheet: one row per installed browser, with the button that adds Sarvel's
// extension to it or removes it, and what the student does next. Lives only while the sheet is
// shown; the disk is read and written on a worker.
class BrowserBridgeSetup : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(bool loading READ loading NOTIFY loadedChanged)
    Q_PROPERTY(bool hasBrowsers READ hasBrowsers NOTIFY loadedChanged)
public:
    using Kind = BrowserBridgeFiles::Kind;
    // Shows a folder in the desktop's file manager.
    using OpenFolder = std::function<void(const QString &folder)>;
    // Whether the browser's extension is connected to Sarvel now; asked on the worker.
    using IsConnected = std::function<bool(const QString &browserId)>;

    enum Role {
        IdRole = Qt::UserRole + 1,
        NameRole,
        SetUpRole,
        BusyRole,
        ActionRole, // "Add Sarvel", "Remove", or none where nothing can be added
        NoteRole, // the next step, or what went wrong
        FailedRole, // the note says what went wrong
        HintRole, // a second line, where the browser needs one
        PrivateNoteRole, // shown while set up
        FolderRole, // the folder to load unpacked, while set up
    };

    // What the student does after "Add Sarvel" (for a browser that takes no copy, instead of it).
    static QString nextStep(Kind kind);
    // A row whose extension is connected: nothing is left to do.
    static QString connectedNote();
    // What follows "Remove" (none where nothing is left to tell).
    static QString removedNote(Kind kind);
    // Whether "Add Sarvel" can put a working copy in the browser. Where it cannot, the row
    // offers only to remove files an earlier set-up left.
    static bool canAdd(Kind kind);
    static QString hint(Kind kind);
    static QString privateNote();
    static QString failure(const QString &browserName, bool adding);

    // Whether Sarvel's host manifest is in the browser's folder; reads the disk.
    static bool isSetUp(const QString &browserId);

    // `worker` reads and writes the disk; never null. `notices`, when given, tells when a browser
    // connects or goes: the rows ask `isConnected` again then.
    BrowserBridgeSetup(BrowserBridgeFiles::Paths paths, Worker *worker, OpenFolder openFolder, IsConnected isConnected = {},
                       BrowserConnectionNotices *notices = nullptr, QObject *parent = nullptr);

    bool loading() const { return m_loading; }
    bool hasBrowsers() const { return !m_rows.isEmpty(); }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // "Add Sarvel" or "Remove" on a row; ignored while that row is busy.
    Q_INVOKABLE void toggle(int row);

signals:
    void loadedChanged();

private:
    struct Row
    {
        BrowserBridgeFiles::Browser browser;
        bool setUp = false;
        bool busy = false;
        bool failed = false;
        bool wasAdding = false;
        bool removed = false; // removed in this sheet
        bool connected = false; // its extension is connected (as last heard)
    };
    void changed(int row);
    // Asks again which browsers are connected, and changes the rows that differ.
    void followConnections();

    BrowserBridgeFiles::Paths m_paths;
    Worker *m_worker;
    OpenFolder m_openFolder;
    IsConnected m_isConnected;
    bool m_loading = true;
    QList<Row> m_rows;
    int m_connectionReads = 0; // an answer to an older question is dropped
    bool m_connectionsChangedWhileLoading = false;
};
