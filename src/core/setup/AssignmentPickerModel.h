#pragma once

#include "coursework/CanvasAPIManager.h"

#include <QAbstractListModel>
#include <QLocale>
#include <QTimeZone>

// The assignment picker: the assignments that match the query, which one is chosen and which
// hovered, and the message shown when none is listed.
class AssignmentPickerModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(bool isLoading READ isLoading WRITE setIsLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(QString errorMessage READ errorMessage WRITE setErrorMessage NOTIFY errorMessageChanged)
    Q_PROPERTY(QString selectedID READ selectedID WRITE setSelectedID NOTIFY selectedIDChanged)
    Q_PROPERTY(QString emptyMessage READ emptyMessage NOTIFY emptyMessageChanged)
public:
    enum Role { IdRole = Qt::UserRole + 1, TitleRole, SubtitleRole, IsSelectedRole, IsHoveredRole };

    explicit AssignmentPickerModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The rules, on plain values.
    static QList<CanvasAssignment> filtered(const QList<CanvasAssignment> &all, const QString &query);
    static QString emptyMessage(bool isLoading, bool hasAssignments, const QString &query);

    void setAssignments(const QList<CanvasAssignment> &assignments);
    // Follows the source's assignments, loading flag and error text as they change.
    Q_INVOKABLE void follow(CanvasAPIManager *source);
    QString query() const { return m_query; }
    void setQuery(const QString &query);
    bool isLoading() const { return m_isLoading; }
    void setIsLoading(bool on);
    QString errorMessage() const { return m_errorMessage; }
    void setErrorMessage(const QString &text);
    QString selectedID() const { return m_selectedID; }
    void setSelectedID(const QString &id);
    QString emptyMessage() const;
    // For the subtitles; the user's own by default.
    void setLocale(const QLocale &locale, const QTimeZone &zone);

    // The pointer entered or left a row.
    Q_INVOKABLE void hoverEntered(const QString &id);
    Q_INVOKABLE void hoverLeft(const QString &id);
    // Return in the search field: the first listed assignment's id, or empty when none is listed.
    Q_INVOKABLE QString submit() const;

signals:
    void countChanged();
    void queryChanged();
    void isLoadingChanged();
    void errorMessageChanged();
    void selectedIDChanged();
    void emptyMessageChanged();

private:
    void refilter();
    void flagsChanged(int role);

    QList<CanvasAssignment> m_all;
    QList<CanvasAssignment> m_rows;
    QString m_query;
    bool m_isLoading = false;
    QString m_errorMessage;
    QString m_selectedID;
    QString m_hoveredID;
    QLocale m_locale;
    QTimeZone m_zone = QTimeZone::systemTimeZone();
};
