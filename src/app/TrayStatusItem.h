#pragma once

#include <QDBusArgument>
#include <QDBusConnection>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPoint>

class QDBusServiceWatcher;

// One icon image as the tray protocol carries it: width, height and ARGB32 bytes in network order.
struct TrayPixmap
{
    int width = 0;
    int height = 0;
    QByteArray bytes;
};
using TrayPixmapList = QList<TrayPixmap>;

struct TrayToolTip
{
    QString iconName;
    TrayPixmapList icon;
    QString title;
    QString text;
};

Q_DECLARE_METATYPE(TrayPixmap)
Q_DECLARE_METATYPE(TrayToolTip)

QDBusArgument &operator<<(QDBusArgument &arg, const TrayPixmap &p);
const QDBusArgument &operator>>(const QDBusArgument &arg, TrayPixmap &p);
QDBusArgument &operator<<(QDBusArgument &arg, const TrayToolTip &t);
const QDBusArgument &operator>>(const QDBusArgument &arg, TrayToolTip &t);

// Our own StatusNotifierItem on the session bus: unlike a plain tray icon it carries a text
// label beside the icon (shown by hosts that support labels), so the tray can show the time left.
class TrayStatusItem : public QObject
{
    Q_OBJECT
public:
    explicit TrayStatusItem(QDBusConnection bus = QDBusConnection::sessionBus(), QObject *parent = nullptr);
    ~TrayStatusItem() override;

    static TrayPixmap toPixmap(const QImage &image);

    // Publishes the item and asks the tray host's watcher to show it. False when there is no
    // session bus or no watcher yet (no tray host that speaks this protocol); a later refusal
    // comes as publishFailed(). Either way the item follows the watcher's name on the bus from
    // then on: a watcher that comes later, or starts again, is asked to show the item.
    bool publish();
    bool isPublished() const { return m_published; }
    QString serviceName() const { return m_serviceName; }

    void setIcon(const QImage &image);
    void setLabel(const QString &label);
    void setToolTip(const QString &title, const QString &text);
    void setTitle(const QString &title);

    // Read by the bus adaptor.
    QString title() const { return m_title; }
    QString label() const { return m_label; }
    TrayPixmapList iconPixmap() const { return m_icon; }
    TrayToolTip toolTip() const { return m_toolTip; }

signals:
    void activated(const QPoint &pos);
    void secondaryActivated(const QPoint &pos);
    void contextMenuRequested(const QPoint &pos);

    // The host took the item, or refused it after publish() (then fall back to a plain icon).
    void hostAccepted();
    void publishFailed();

    // Change notices for the adaptor.
    void iconChanged();
    void labelChanged();
    void toolTipChanged();
    void titleChanged();

private:
    // Puts the item on the bus (once) and asks the watcher there to show it.
    bool registerWithWatcher();
    void unexport();

    QDBusConnection m_bus;
    QString m_serviceName;
    QDBusServiceWatcher *m_watcher = nullptr;
    bool m_exported = false; // the item's name and object are on the bus
    bool m_published = false; // a watcher was asked to show it and has not refused
    quint64 m_registration = 0; // an answer to an earlier request is dropped
    QString m_title = QStringLiteral("Sarvel");
    QString m_label;
    TrayPixmapList m_icon;
    TrayToolTip m_toolTip;
};
