#pragma once

#include "AdminUserDetail.h"
#include "AdminTone.h"
#include "AdminUsers.h"

#include <QAbstractListModel>
#include <QObject>
#include <QPointer>
#include <QVariantList>

class AdminSnapshot;
class AdminUserDetailModel;

// The accounts table's rows, one per account id. A new list reaches the view as removals, moves,
// insertions and changed rows, so each account keeps its delegate across refreshes and re-sorts.
class AdminUsersListModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        EmailRole,
        MarkersRole,
        SignInRole,
        SignInToneRole,
        BuildRole,
        BuildToneRole,
        DaysRole,
        JoinedRole,
        LastSeenRole,
        LastSeenToneRole,
        SelectedRole,
    };

    struct Row
    {
        QString id;
        QString email;
        QVariantList markers; // {text, tone}
        QString signIn;
        AdminTone::Tone signInTone = AdminTone::Tone::Text;
        QString build;
        AdminTone::Tone buildTone = AdminTone::Tone::Text;
        qint64 days = 0;
        QString joined;
        QString lastSeen;
        AdminTone::Tone lastSeenTone = AdminTone::Tone::Text;
        bool selected = false;
        bool operator==(const Row &) const = default;
    };

    // A whole re-order of a long list is told as one reset rather than thousands of moves.
    static constexpr int kMostMoves = 200;

    explicit AdminUsersListModel(QObject *parent = nullptr);

    int count() const { return int(m_rows.size()); }
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<Row> &rows() const { return m_rows; }
    void setRows(const QList<Row> &rows);

    static Row row(const AdminData::User &user, const std::optional<qint64> &liveBuild, const QDateTime &now, bool selected);
    static AdminTone::Tone toneOf(AdminUsers::Tone tone);

signals:
    void countChanged();

private:
    QList<Row> m_rows;
};

// The Users page: search, filter, sort and selection over the console's snapshot, its four
// figures, the table's rows and the detail panel of the selected account. A new snapshot keeps
// the page's choices; the detail panel follows the selected account through the whole
// snapshot, so a filter that hides its row leaves it open.
class AdminUsersPageModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString search READ search WRITE setSearch NOTIFY searchChanged)
    Q_PROPERTY(int filterIndex READ filterIndex WRITE setFilterIndex NOTIFY filterChanged)
    Q_PROPERTY(int sortIndex READ sortIndex WRITE setSortIndex NOTIFY sortChanged)
    Q_PROPERTY(QStringList filterTitles READ filterTitles CONSTANT)
    Q_PROPERTY(QStringList sortTitles READ sortTitles CONSTANT)
    Q_PROPERTY(QString filterTitle READ filterTitle NOTIFY filterChanged)
    Q_PROPERTY(QString sortLabel READ sortLabel NOTIFY sortChanged)
    Q_PROPERTY(QString countLine READ countLine NOTIFY rowsChanged)
    Q_PROPERTY(QVariantList figures READ figures NOTIFY figuresChanged)
    Q_PROPERTY(AdminUsersListModel *rows READ rows CONSTANT)
    Q_PROPERTY(QString selectedId READ selectedId NOTIFY selectionChanged)
    Q_PROPERTY(bool detailOpen READ detailOpen NOTIFY selectionChanged)
    Q_PROPERTY(AdminUserDetailModel *detail READ detail CONSTANT)
public:
    struct Services
    {
        AdminSnapshot *snapshot = nullptr;
        AdminManager *admin = nullptr;
        AdminUserDetail::SetBan setBan;
    };

    explicit AdminUsersPageModel(Services services, QObject *parent = nullptr);

    QString search() const { return m_search; }
    void setSearch(const QString &search);
    int filterIndex() const { return m_filter; }
    void setFilterIndex(int index);
    int sortIndex() const { return m_sort; }
    void setSortIndex(int index);
    static QStringList filterTitles();
    static QStringList sortTitles();
    QString filterTitle() const;
    // "Sort: Last seen".
    QString sortLabel() const;
    QString countLine() const;
    // {label, value, note} for Accounts, Never signed in, Email not confirmed, Not updated.
    QVariantList figures() const;
    AdminUsersListModel *rows() const { return m_rows; }
    QString selectedId() const { return m_selectedId.value_or(QString()); }
    bool detailOpen() const { return m_detailOpen; }
    AdminUserDetailModel *detail() const { return m_detail; }

    // A click on a row selects it, or clears the selection when it was the selected one.
    Q_INVOKABLE void clickRow(const QString &id);
    Q_INVOKABLE void closeDetail();

signals:
    void searchChanged();
    void filterChanged();
    void sortChanged();
    void rowsChanged();
    void figuresChanged();
    void selectionChanged();

private:
    const AdminData &data() const;
    void update();

    QPointer<AdminSnapshot> m_snapshot;
    AdminUsersListModel *m_rows;
    AdminUserDetailModel *m_detail;
    QString m_search;
    int m_filter = 0;
    int m_sort = 0;
    std::optional<QString> m_selectedId;
    bool m_detailOpen = false;
    QString m_lastSelectedId;
    QVariantList m_figures;
};
