#pragma once

#include "AdminAccountsCsv.h"

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QVariantList>

class AdminConsoleModel;
class AdminSnapshot;

// A save dialog asked for by C++ and answered by the view: `asked` opens the dialog, and the
// view answers with the chosen file or a cancel. One question at a time.
class AdminSaveFileRequest : public QObject, public SaveFileChooser
{
    Q_OBJECT
    Q_PROPERTY(QString suggestedName READ suggestedName NOTIFY asked)
    Q_PROPERTY(bool pending READ isPending NOTIFY pendingChanged)
public:
    explicit AdminSaveFileRequest(QObject *parent = nullptr);

    void choose(const QString &suggestedName, std::function<void(std::optional<QString>)> done) override;

    QString suggestedName() const { return m_suggestedName; }
    bool isPending() const { return bool(m_done); }

    // A file chosen in the dialog; a URL that names no local file counts as a cancel.
    Q_INVOKABLE void answer(const QUrl &file);
    // A local path chosen in the dialog; an empty one counts as a cancel.
    Q_INVOKABLE void answerPath(const QString &path);
    Q_INVOKABLE void cancel();

signals:
    void asked(const QString &suggestedName);
    void pendingChanged();

private:
    void finish(std::optional<QString> path);

    QString m_suggestedName;
    std::function<void(std::optional<QString>)> m_done;
};

// The Admin Settings page: the console's live switch and default window (the console's own
// settings), the administrators of the snapshot, the accounts export and the explanations.
class AdminSettingsPageModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool autoRefresh READ autoRefresh WRITE setAutoRefresh NOTIFY autoRefreshChanged)
    Q_PROPERTY(int rangeDays READ rangeDays WRITE setRangeDays NOTIFY rangeChanged)
    // The window's place among rangeLabels, as the picker shows it.
    Q_PROPERTY(int rangeIndex READ rangeIndex WRITE setRangeIndex NOTIFY rangeChanged)
    Q_PROPERTY(QStringList rangeLabels READ rangeLabels CONSTANT)
    Q_PROPERTY(QVariantList admins READ admins NOTIFY adminsChanged)
    Q_PROPERTY(QVariantList explanations READ explanations CONSTANT)
    Q_PROPERTY(QString exportResult READ exportResult NOTIFY exportResultChanged)
    Q_PROPERTY(AdminSaveFileRequest *fileRequest READ fileRequest CONSTANT)
public:
    struct Services
    {
        AdminSnapshot *snapshot = nullptr;
        AdminConsoleModel *console = nullptr;
        const Clock *clock = nullptr;
    };

    explicit AdminSettingsPageModel(Services services, QObject *parent = nullptr);

    bool autoRefresh() const;
    void setAutoRefresh(bool on);
    int rangeDays() const;
    // 7, 30 or 90; any other count is not a window and changes nothing.
    void setRangeDays(int days);
    int rangeIndex() const;
    // A place past the labels changes nothing.
    void setRangeIndex(int index);
    static QStringList rangeLabels();
    // {id, email, lastSeen}: the administrators in reply order.
    QVariantList admins() const;
    // {term, text}.
    static QVariantList explanations();
    QString exportResult() const;
    AdminSaveFileRequest *fileRequest() const { return m_request; }
    AdminConsoleModel *console() const { return m_console; }

    // Asks where to save the accounts of the snapshot shown now, then writes them.
    Q_INVOKABLE void exportAccounts();

signals:
    void autoRefreshChanged();
    void rangeChanged();
    void adminsChanged();
    void exportResultChanged();

private:
    QPointer<AdminSnapshot> m_snapshot;
    QPointer<AdminConsoleModel> m_console;
    AdminSaveFileRequest *m_request;
    AdminAccountsExport *m_export;
};
