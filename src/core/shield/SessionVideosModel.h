#pragma once

#include <QAbstractListModel>
#include <QStringList>

class AppBlockingManager;
class ScriptRunner;

// The session videos card: the links field, its note and one row per video the Shield lets
// through this session. The Shield's list is the only store; rows follow it whoever changes it.
class SessionVideosModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(QString links READ links WRITE setLinks NOTIFY linksChanged)
    Q_PROPERTY(QString note READ note NOTIFY noteChanged)
    Q_PROPERTY(bool hasNote READ hasNote NOTIFY noteChanged)
    Q_PROPERTY(bool canAllow READ canAllow NOTIFY linksChanged)
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString explanation READ explanation NOTIFY explanationChanged)
    Q_PROPERTY(QString placeholder READ placeholder CONSTANT)
    Q_PROPERTY(QString fieldAccessibleName READ fieldAccessibleName CONSTANT)
    Q_PROPERTY(QString allowText READ allowText CONSTANT)
public:
    enum Role { VideoIDRole = Qt::UserRole + 1, LinkLabelRole, LinkURLRole, RemoveAccessibleNameRole };

    // `scripts` tells whether a browser is connected, so tabs close at all.
    explicit SessionVideosModel(AppBlockingManager *blocker, const ScriptRunner *scripts = nullptr, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    QString links() const { return m_links; }
    void setLinks(const QString &links);
    QString note() const { return m_note; }
    bool hasNote() const { return !m_note.isEmpty(); }
    bool canAllow() const;

    static QString title() { return QStringLiteral("VIDEOS FOR THIS SESSION"); }
    // `tabsClosed`: a browser is connected here, so YouTube tabs other than these close.
    static QString explanation(bool tabsClosed);
    QString explanation() const;
    static QString placeholder();
    static QString fieldAccessibleName() { return QStringLiteral("YouTube video links"); }
    static QString allowText() { return QStringLiteral("Allow"); }
    static QString notFoundText();
    static QString linkLabel(const QString &id);
    static QString linkURL(const QString &id);
    static QString removeAccessibleName(const QString &id);

    // The Allow button and Return in the field.
    Q_INVOKABLE void add();
    // A row's remove button.
    Q_INVOKABLE void remove(const QString &id);

signals:
    void linksChanged();
    void noteChanged();
    void countChanged();
    void explanationChanged();

private:
    void setNote(const QString &note);
    void follow();

    AppBlockingManager *m_blocker;
    const ScriptRunner *m_scripts;
    QStringList m_ids;
    QString m_links;
    QString m_note;
};
