#pragma once

#include "AdminPageModel.h"
#include "AdminTone.h"

#include <QAbstractListModel>
#include <optional>

// The event log's rows, keyed by the event's id and changed by difference: a new snapshot or
// filter removes, inserts and updates only the rows that differ, so the view keeps the
// delegates of the rows that stay.
class AdminEventListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role { IdRole = Qt::UserRole + 1, KindLabelRole, ToneRole, EmailRole, DetailRole, DateRole };

    // One event as its row shows it.
    struct Row
    {
        qint64 id = 0;
        QString kindLabel;
        AdminTone::Tone tone = AdminTone::Tone::Dim;
        QString email; // "deleted account" when the event names no account
        QString detail; // empty when there is none
        QString date;
        bool operator==(const Row &) const = default;
    };
    static Row rowOf(const AdminData::Event &event);

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<Row> &rows() const { return m_rows; }
    void setRows(const QList<Row> &rows);

private:
    QList<Row> m_rows;
};

// The Events & Logs page's face: the window's count per kind, the kind filter, the e-mail search
// and the rows they leave.
class AdminEventsModel : public AdminPageModel
{
    Q_OBJECT
    // {label, value, note}, one per kind in kind order.
    Q_PROPERTY(QVariantList figures READ figures NOTIFY figuresChanged)
    // The kinds' labels, in kind order: the menu's items after "All events".
    Q_PROPERTY(QStringList kindLabels READ kindLabels CONSTANT)
    // -1 for every kind, else the position of the kind in `kindLabels`.
    Q_PROPERTY(int kindIndex READ kindIndex WRITE setKindIndex NOTIFY kindIndexChanged)
    Q_PROPERTY(QString filterLabel READ filterLabel NOTIFY kindIndexChanged)
    Q_PROPERTY(QString search READ search WRITE setSearch NOTIFY searchChanged)
    Q_PROPERTY(QString countLine READ countLine NOTIFY countLineChanged)
    // The number of rows listed.
    Q_PROPERTY(int count READ count NOTIFY countLineChanged)
    Q_PROPERTY(AdminEventListModel *rows READ rows CONSTANT)
public:
    explicit AdminEventsModel(AdminSnapshot *snapshot, QObject *parent = nullptr);

    QVariantList figures() const { return m_figures; }
    QStringList kindLabels() const;
    int kindIndex() const;
    void setKindIndex(int index);
    QString filterLabel() const;
    QString search() const { return m_search; }
    void setSearch(const QString &search);
    QString countLine() const { return m_countLine; }
    int count() const { return m_rows->rowCount(); }
    AdminEventListModel *rows() const { return m_rows; }

signals:
    void figuresChanged();
    void kindIndexChanged();
    void searchChanged();
    void countLineChanged();

protected:
    void update() override;

private:
    AdminEventListModel *m_rows;
    QVariantList m_figures;
    std::optional<AdminData::Event::Kind> m_kind;
    QString m_search;
    QString m_countLine;
};
