/*
 * Publishes a tray icon on the session bus and keeps a tray host up to date with it. The item
 * holds the state; an adaptor parented to it exposes that state as bus properties, turns the
 * item's change signals into bus signals, and turns the host's method calls into signals of the
 * item. Publishing starts a watch on the host's service, exports the item once, then registers it
 * with the host asynchronously. The reply, or a change of the host's owner, decides what happens
 * next.
 */
#include "TrayStatusItem.h"

#include <QCoreApplication>
#include <QDBusAbstractAdaptor>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusReply>
#include <QDBusServiceWatcher>
#include <QtEndian>

#include <QLoggingCategory>

namespace {
Q_LOGGING_CATEGORY(lcApp, "sarvel.app")
} // namespace

// The order of the fields is the wire layout, two integers and then the byte array, and the
// reading operator must take them in the same order.
QDBusArgument &operator<<(QDBusArgument &arg, const TrayPixmap &p)
{
    arg.beginStructure();
    arg << p.width << p.height << p.bytes;
    arg.endStructure();
    return arg;
}

const QDBusArgument &operator>>(const QDBusArgument &arg, TrayPixmap &p)
{
    arg.beginStructure();
    arg >> p.width >> p.height >> p.bytes;
    arg.endStructure();
    return arg;
}

// The icon list sits between the two leading and trailing strings on the wire, so this order must
// stay matched with the reader below.
QDBusArgument &operator<<(QDBusArgument &arg, const TrayToolTip &t)
{
    arg.beginStructure();
    arg << t.iconName << t.icon << t.title << t.text;
    arg.endStructure();
    return arg;
}

const QDBusArgument &operator>>(const QDBusArgument &arg, TrayToolTip &t)
{
    arg.beginStructure();
    arg >> t.iconName >> t.icon >> t.title >> t.text;
    arg.endStructure();
    return arg;
}

namespace {

// The item's bus face. Property and member names are the protocol's own.
class StatusNotifierItemAdaptor : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierItem")
    Q_PROPERTY(QString Category READ category)
    Q_PROPERTY(QString Id READ id)
    Q_PROPERTY(QString Title READ title)
    Q_PROPERTY(QString Status READ status)
    Q_PROPERTY(int WindowId READ windowId)
    Q_PROPERTY(QString IconName READ iconName)
    Q_PROPERTY(TrayPixmapList IconPixmap READ iconPixmap)
    Q_PROPERTY(QString OverlayIconName READ empty)
    Q_PROPERTY(QString AttentionIconName READ empty)
    Q_PROPERTY(TrayToolTip ToolTip READ toolTip)
    Q_PROPERTY(bool ItemIsMenu READ itemIsMenu)
    Q_PROPERTY(QDBusObjectPath Menu READ menu)
    Q_PROPERTY(QString XAyatanaLabel READ label)
    Q_PROPERTY(QString XAyatanaLabelGuide READ labelGuide)

public:
    // As a child of the item the adaptor is exported together with it and never outlives the
    // pointer it keeps.
    explicit StatusNotifierItemAdaptor(TrayStatusItem *item) : QDBusAbstractAdaptor(item), m_item(item)
    {
        connect(item, &TrayStatusItem::iconChanged, this, &StatusNotifierItemAdaptor::NewIcon);
        connect(item, &TrayStatusItem::toolTipChanged, this, &StatusNotifierItemAdaptor::NewToolTip);
        connect(item, &TrayStatusItem::titleChanged, this, &StatusNotifierItemAdaptor::NewTitle);
        // This signal carries its values, unlike the icon, tooltip and title signals, which only
        // tell the host to read the property again.
        connect(item, &TrayStatusItem::labelChanged, this, [this] { emit XAyatanaNewLabel(m_item->label(), labelGuide()); });
    }

    QString category() const { return QStringLiteral("ApplicationStatus"); }
    QString id() const { return QStringLiteral("sarvel"); }
    QString title() const { return m_item->title(); }
    QString status() const { return QStringLiteral("Active"); }
    int windowId() const { return 0; }
    QString iconName() const { return {}; }
    TrayPixmapList iconPixmap() const { return m_item->iconPixmap(); }
    QString empty() const { return {}; }
    TrayToolTip toolTip() const { return m_item->toolTip(); }
    bool itemIsMenu() const { return false; }
    // No menu is exported over the bus; a request for one arrives through ContextMenu and the
    // application pops up its own.
    QDBusObjectPath menu() const { return QDBusObjectPath(QStringLiteral("/NO_DBUSMENU")); }
    QString label() const { return m_item->label(); }
    // The widest label the item shows, so the host keeps its width steady as digits change.
    QString labelGuide() const { return m_item->label().isEmpty() ? QString() : QStringLiteral("00:00:00"); }

public slots:
    void Activate(int x, int y) { emit m_item->activated(QPoint(x, y)); }
    void SecondaryActivate(int x, int y) { emit m_item->secondaryActivated(QPoint(x, y)); }
    void ContextMenu(int x, int y) { emit m_item->contextMenuRequested(QPoint(x, y)); }
    // Accepted and ignored, so a host that forwards the wheel gets a normal reply instead of an
    // unknown-method error.
    void Scroll(int, const QString &) {}

signals:
    void NewIcon();
    void NewToolTip();
    void NewTitle();
    void NewStatus(const QString &status);
    void XAyatanaNewLabel(const QString &label, const QString &guide);

private:
    TrayStatusItem *m_item;
};

const QString kItemPath = QStringLiteral("/StatusNotifierItem");
const QString kWatcherService = QStringLiteral("org.kde.StatusNotifierWatcher");

} // namespace

TrayStatusItem::TrayStatusItem(QDBusConnection bus, QObject *parent) : QObject(parent), m_bus(std::move(bus))
{
    // The bus can only marshal these types once they are registered, so this comes before any
    // export.
    qDBusRegisterMetaType<TrayPixmap>();
    qDBusRegisterMetaType<TrayPixmapList>();
    qDBusRegisterMetaType<TrayToolTip>();
    new StatusNotifierItemAdaptor(this);
    m_toolTip.title = m_title;
}

TrayStatusItem::~TrayStatusItem()
{
    unexport();
}

// Does nothing unless both the name and the object are registered, so the destructor and the
// failure path can both call it.
void TrayStatusItem::unexport()
{
    if (!m_exported)
        return;
    m_bus.unregisterObject(kItemPath);
    m_bus.unregisterService(m_serviceName);
    m_exported = false;
}

// Packs the image row by row as four bytes per pixel in the order alpha, red, green, blue. A 22 by
// 22 icon gives 22 * 22 * 4 = 1936 bytes.
TrayPixmap TrayStatusItem::toPixmap(const QImage &image)
{
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    TrayPixmap p;
    p.width = argb.width();
    p.height = argb.height();
    p.bytes.resize(qsizetype(argb.width()) * argb.height() * 4);
    auto *out = reinterpret_cast<quint32 *>(p.bytes.data());
    for (int y = 0; y < argb.height(); ++y) {
        const auto *line = reinterpret_cast<const quint32 *>(argb.constScanLine(y));
        // Swapping to big-endian fixes the byte order whatever the machine: 0xFF102030 is stored
        // as FF 10 20 30.
        for (int x = 0; x < argb.width(); ++x)
            *out++ = qToBigEndian(line[x]);
    }
    return p;
}

// True means a registration has been sent or accepted, not that the host shows the item; a later
// refusal arrives as publishFailed. False means there is no bus, no host yet, or the export
// failed.
bool TrayStatusItem::publish()
{
    if (m_published)
        return true;
    if (!m_bus.isConnected() || !m_bus.interface())
        return false;
    if (!m_watcher) {
        // At login the panel often starts after the programs it shows; and a panel that restarts
        // knows none of the items it showed before.
        m_watcher = new QDBusServiceWatcher(kWatcherService, m_bus, QDBusServiceWatcher::WatchForOwnerChange, this);
        connect(m_watcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
                [this](const QString &, const QString &, const QString &newOwner) {
                    // The host has gone. The export stays in place, so the next owner needs only a
                    // new registration call.
                    if (newOwner.isEmpty()) {
                        m_published = false;
                        return;
                    }
                    registerWithWatcher();
                });
    }
    // The watch is already set up here, so after a false return a host that starts later still
    // gets the item and hostAccepted follows.
    if (!m_bus.interface()->isServiceRegistered(kWatcherService).value())
        return false;
    return registerWithWatcher();
}

bool TrayStatusItem::registerWithWatcher()
{
    if (!m_exported) {
        // The process id keeps the name distinct between running copies: process 4242 asks for
        // org.kde.StatusNotifierItem-4242-1.
        m_serviceName = QStringLiteral("org.kde.StatusNotifierItem-%1-1").arg(QCoreApplication::applicationPid());
        if (!m_bus.registerService(m_serviceName))
            return false;
        if (!m_bus.registerObject(kItemPath, this, QDBusConnection::ExportAdaptors)) {
            // Gives the name back so that a failed export leaves nothing behind and the next
            // attempt starts from the beginning.
            m_bus.unregisterService(m_serviceName);
            return false;
        }
        m_exported = true;
    }
    // Registered without waiting, so start-up never blocks on the tray host.
    QDBusMessage call = QDBusMessage::createMethodCall(kWatcherService, QStringLiteral("/StatusNotifierWatcher"), kWatcherService,
                                                       QStringLiteral("RegisterStatusNotifierItem"));
    call << m_serviceName;
    // Numbers each call so that only the latest reply counts. If the panel restarts while call 1
    // is pending, call 2 is sent and a late error for call 1 cannot withdraw the item.
    const quint64 registration = ++m_registration;
    auto *watch = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watch, &QDBusPendingCallWatcher::finished, this, [this, registration](QDBusPendingCallWatcher *w) {
        w->deleteLater();
        if (registration != m_registration)
            return;
        if (w->isError()) {
            qCWarning(lcApp, "TrayStatusItem: the tray host refused the item: %s", qPrintable(w->error().message()));
            // Withdraws the item but leaves the watch running, so a new host owner causes a fresh
            // export and registration.
            unexport();
            m_published = false;
            emit publishFailed();
            return;
        }
        emit hostAccepted();
    });
    // Set before the reply comes, so a second publish in the meantime does not register again.
    m_published = true;
    return true;
}

void TrayStatusItem::setIcon(const QImage &image)
{
    // The list holds a single size. There is no comparison with the old image, so each call
    // signals the host; callers should set an icon only when it differs.
    m_icon = {toPixmap(image)};
    m_toolTip.icon = m_icon;
    emit iconChanged();
}

void TrayStatusItem::setLabel(const QString &label)
{
    // An unchanged label sends nothing, so frequent refreshes cause no bus traffic until the text
    // differs.
    if (label == m_label)
        return;
    m_label = label;
    emit labelChanged();
}

void TrayStatusItem::setToolTip(const QString &title, const QString &text)
{
    // Compares only the two texts; the tooltip's icon is replaced in setIcon, which announces it
    // as an icon change.
    if (title == m_toolTip.title && text == m_toolTip.text)
        return;
    m_toolTip.title = title;
    m_toolTip.text = text;
    emit toolTipChanged();
}

void TrayStatusItem::setTitle(const QString &title)
{
    if (title == m_title)
        return;
    // The tooltip keeps its own title, copied at construction, and changes only through
    // setToolTip.
    m_title = title;
    emit titleChanged();
}

#include "TrayStatusItem.moc"
