#pragma once

// What a screen reader is told of this process's windows, read from the desktop's accessibility
// bus (AT-SPI over D-Bus, through the registry, as Orca reads it), and held against what the
// views set in QML. Only the view tests include this; they run on a private session bus whose
// accessibility bus the bus itself starts (tests/integration/private-bus.sh), with
// QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 so that Qt puts its tree there.
//
// The rules (`faults`), for every item under the scope that carries accessibility, is shown and
// is not ignored:
// - it is in the tree the bus hands out, reached from the application through its windows;
// - the bus tells what QML sets: its name, selected, checked (where it can be checked or is),
//   enabled or not, a slider's value and its range, and a control's value (`accessibleValue`,
//   which the bus carries first in the description: it has no text value for a button);
// - an item set to be ignored is not in the tree, and neither is a web page that is only a
//   picture (its host's `takesInput` off, or under an ignored item): not its view, not a
//   document in its place.
// The bus is read while the event loop runs: this process answers its own questions there.

#include "ScreenCheck.h"

#include <QPointer>
#include <QAccessible>
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusVariant>
#include <QEventLoop>
#include <QHash>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRect>
#include <QSet>
#include <QStringList>
#include <QTimer>
#include <QUuid>

#include <array>
#include <cmath>
#include <memory>
#include <optional>

namespace AccessibilityBus {

// The AT-SPI states the checks read (atspi-constants.h).
enum State : int {
    Checked = 4,
    Enabled = 8,
    Focusable = 11,
    Focused = 12,
    Pressed = 20,
    Selectable = 22,
    Selected = 23,
    Sensitive = 24,
    Showing = 25,
    Visible = 30,
};

struct Node
{
    QString path;
    QString role;
    QString parent;
};

// Where the tests ask for the bus (their CTest entry sets it): without it they do not read it.
inline bool wanted()
{
    return qEnvironmentVariableIntValue("SARVEL_ACCESSIBILITY_BUS") == 1;
}

inline QString pathOf(QAccessibleInterface *face)
{
    return face ? QStringLiteral("/org/a11y/atspi/accessible/") + QString::number(QAccessible::uniqueId(face)) : QString();
}

// The `Accessible` attached object of `item`, or null.
inline QObject *attachedOf(const QQuickItem *item)
{
    for (QObject *child : item->children())
        if (ScreenCheck::inherits(child, "QQuickAccessibleAttached"))
            return child;
    return nullptr;
}

class Reader
{
public:
    // Connects to the accessibility bus of this session and finds this process there; `why`
    // says what failed.
    bool open(QString *why)
    {
        // Asking starts Qt's bridge to the bus, which registers this process there.
        QAccessible::isActive();
        QDBusConnection session = QDBusConnection::sessionBus();
        if (!session.isConnected())
            return fail(why, QStringLiteral("no session bus"));
        QDBusMessage ask = QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                                          QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress"));
        const QDBusMessage address = session.call(ask, QDBus::BlockWithGui, 10000);
        if (address.type() != QDBusMessage::ReplyMessage || address.arguments().isEmpty())
            return fail(why, QStringLiteral("the session has no accessibility bus: ") + address.errorMessage());
        m_name = QStringLiteral("sarvel-accessibility-reader-") + QUuid::createUuid().toString(QUuid::Id128);
        m_bus = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(address.arguments().first().toString(), m_name));
        if (!m_bus->isConnected())
            return fail(why, QStringLiteral("cannot reach the accessibility bus: ") + m_bus->lastError().message());
        // The application registers once Qt's bridge is up: look for it a while.
        for (int tries = 0; tries < 100 && m_app.isEmpty(); ++tries) {
            findApplication();
            if (m_app.isEmpty())
                wait(100);
        }
        if (m_app.isEmpty())
            return fail(why, QStringLiteral("this process is not on the accessibility bus (is QT_LINUX_ACCESSIBILITY_ALWAYS_ON set?)"));
        return true;
    }
    ~Reader()
    {
        if (m_bus)
            QDBusConnection::disconnectFromBus(m_name);
    }

    // Every node reached from the application's root, parents first. A web document's own
    // content is not walked into: the document itself is what the checks look at.
    QList<Node> tree()
    {
        QList<Node> out;
        QList<Node> queue{{QStringLiteral("/org/a11y/atspi/accessible/root"), QStringLiteral("application"), QString()}};
        QSet<QString> seen;
        while (!queue.isEmpty()) {
            Node node = queue.takeFirst();
            if (seen.contains(node.path))
                continue;
            seen.insert(node.path);
            if (!node.parent.isEmpty())
                node.role = roleName(node.path);
            out << node;
            if (node.role.startsWith(QLatin1String("document")) || out.size() > 20000)
                continue;
            for (const QString &child : children(node.path))
                queue << Node{child, QString(), node.path};
        }
        return out;
    }

    QStringList children(const QString &path)
    {
        QStringList out;
        for (const auto &[service, object] : references(call(path, "org.a11y.atspi.Accessible", "GetChildren")))
            if (service == m_app && object != QLatin1String("/org/a11y/atspi/null"))
                out << object;
        return out;
    }
    QString roleName(const QString &path)
    {
        const QDBusMessage reply = call(path, "org.a11y.atspi.Accessible", "GetRoleName");
        return reply.arguments().isEmpty() ? QString() : reply.arguments().first().toString();
    }
    QString name(const QString &path) { return property(path, "org.a11y.atspi.Accessible", "Name").toString(); }
    QString description(const QString &path) { return property(path, "org.a11y.atspi.Accessible", "Description").toString(); }
    quint64 states(const QString &path)
    {
        const QDBusMessage reply = call(path, "org.a11y.atspi.Accessible", "GetState");
        if (reply.arguments().isEmpty())
            return 0;
        const QDBusArgument arg = reply.arguments().first().value<QDBusArgument>();
        QList<uint> words;
        arg.beginArray();
        while (!arg.atEnd()) {
            uint word = 0;
            arg >> word;
            words << word;
        }
        arg.endArray();
        return quint64(words.value(0)) | (quint64(words.value(1)) << 32);
    }
    static bool has(quint64 states, State state) { return states & (quint64(1) << int(state)); }
    // A value the bus tells through its Value interface: current, minimum and maximum.
    std::optional<std::array<double, 3>> value(const QString &path)
    {
        std::array<double, 3> v{};
        const char *names[] = {"CurrentValue", "MinimumValue", "MaximumValue"};
        for (int i = 0; i < 3; ++i) {
            const QVariant read = property(path, "org.a11y.atspi.Value", names[i]);
            if (!read.isValid())
                return std::nullopt;
            v[size_t(i)] = read.toDouble();
        }
        return v;
    }
    QRect extents(const QString &path)
    {
        const QDBusMessage reply = call(path, "org.a11y.atspi.Component", "GetExtents", {QVariant::fromValue(uint(0))});
        if (reply.arguments().isEmpty())
            return {};
        const QDBusArgument arg = reply.arguments().first().value<QDBusArgument>();
        int x = 0, y = 0, w = 0, h = 0;
        arg.beginStructure();
        arg >> x >> y >> w >> h;
        arg.endStructure();
        return {x, y, w, h};
    }
    QStringList actions(const QString &path)
    {
        QStringList out;
        const QVariant count = property(path, "org.a11y.atspi.Action", "NActions");
        for (int i = 0; i < count.toInt(); ++i) {
            const QDBusMessage reply = call(path, "org.a11y.atspi.Action", "GetName", {QVariant::fromValue(i)});
            out << (reply.arguments().isEmpty() ? QString() : reply.arguments().first().toString());
        }
        return out;
    }
    // Runs the named action ("Press") as a screen reader does; false when the bus refused it.
    bool doAction(const QString &path, const QString &action)
    {
        const int index = int(actions(path).indexOf(action));
        if (index < 0)
            return false;
        const QDBusMessage reply = call(path, "org.a11y.atspi.Action", "DoAction", {QVariant::fromValue(index)});
        return reply.type() == QDBusMessage::ReplyMessage;
    }

    QString application() const { return m_app; }

private:
    static bool fail(QString *why, const QString &what)
    {
        if (why)
            *why = what;
        return false;
    }
    static void wait(int ms)
    {
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
    }
    // A call to this process through the bus; the event loop runs meanwhile, so this process's
    // own bridge can answer it.
    QDBusMessage call(const QString &path, const char *interface, const char *method, const QVariantList &args = {})
    {
        QDBusMessage m = QDBusMessage::createMethodCall(m_app, path, QLatin1String(interface), QLatin1String(method));
        m.setArguments(args);
        return m_bus->call(m, QDBus::BlockWithGui, 10000);
    }
    QVariant property(const QString &path, const char *interface, const char *name)
    {
        const QDBusMessage reply = call(path, "org.freedesktop.DBus.Properties", "Get",
                                        {QString::fromLatin1(interface), QString::fromLatin1(name)});
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return {};
        return reply.arguments().first().value<QDBusVariant>().variant();
    }
    // The objects a reply lists (an array of bus name and object path).
    static QList<std::pair<QString, QString>> references(const QDBusMessage &reply)
    {
        QList<std::pair<QString, QString>> out;
        if (reply.arguments().isEmpty())
            return out;
        const QDBusArgument arg = reply.arguments().first().value<QDBusArgument>();
        arg.beginArray();
        while (!arg.atEnd()) {
            QString service;
            QDBusObjectPath object;
            arg.beginStructure();
            arg >> service >> object;
            arg.endStructure();
            out.append({service, object.path()});
        }
        arg.endArray();
        return out;
    }
    void findApplication()
    {
        QDBusMessage ask = QDBusMessage::createMethodCall(QStringLiteral("org.a11y.atspi.Registry"),
                                                          QStringLiteral("/org/a11y/atspi/accessible/root"),
                                                          QStringLiteral("org.a11y.atspi.Accessible"), QStringLiteral("GetChildren"));
        for (const auto &[service, object] : references(m_bus->call(ask, QDBus::BlockWithGui, 10000))) {
            const QDBusReply<uint> pid = m_bus->interface()->servicePid(service);
            if (pid.isValid() && qint64(pid.value()) == QCoreApplication::applicationPid() && service != m_bus->baseService())
                m_app = service;
        }
    }

    QString m_name;
    QString m_app;
    std::unique_ptr<QDBusConnection> m_bus;
};

// Whether `item` stands in a web page that is only a picture: under an item set to be ignored, or
// in a host whose `takesInput` is off.
inline bool inPicturePage(const QQuickItem *item)
{
    for (const QQuickItem *i = item; i; i = i->parentItem()) {
        const QVariant takesInput = i->property("takesInput");
        if (takesInput.isValid() && !takesInput.toBool())
            return true;
        if (QObject *a = attachedOf(i); a && a->property("ignored").toBool())
            return true;
    }
    return false;
}

inline bool isWebView(const QQuickItem *item)
{
    return ScreenCheck::inherits(item, "QQuickWebEngineView");
}

inline bool underWebView(const QQuickItem *item)
{
    for (const QQuickItem *i = item->parentItem(); i; i = i->parentItem())
        if (isWebView(i))
            return true;
    return false;
}

// Whether a control of `role` is one a student presses, picks or types into: those say whether
// they can be used.
inline bool isControlRole(int role)
{
    switch (QAccessible::Role(role)) {
    case QAccessible::Button:
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::Slider:
    case QAccessible::SpinBox:
    case QAccessible::ComboBox:
    case QAccessible::EditableText:
    case QAccessible::PageTab:
    case QAccessible::Link:
    case QAccessible::MenuItem:
        return true;
    default:
        return false;
    }
}

// A role as the bus names it, for the ones the checks tell apart.
inline QString busRole(int role)
{
    switch (QAccessible::Role(role)) {
    case QAccessible::Button:
        return QStringLiteral("push button");
    case QAccessible::CheckBox:
        return QStringLiteral("check box");
    case QAccessible::Slider:
        return QStringLiteral("slider");
    case QAccessible::PageTab:
        return QStringLiteral("page tab");
    default:
        return {};
    }
}

// Everything the bus tells differently from what the views under `scope` set, one line each,
// read through `reader`.
inline QStringList faults(Reader &reader, QQuickItem *scope)
{
    QStringList out;
    if (!scope || !scope->window())
        return {QStringLiteral("nothing to read")};
    // The items, and the paths their interfaces have on the bus.
    // Reading the bus runs the event loop (the application answers the reader), and a view may
    // let items go meanwhile: they are held weakly and passed over once gone.
    struct Expected
    {
        QPointer<QQuickItem> item;
        QPointer<QObject> attached;
        QString path;
    };
    QList<Expected> expected;
    QList<QPair<QPointer<QQuickItem>, QString>> hidden; // set to be ignored, or a picture's web view
    QList<QQuickItem *> items{scope};
    for (int i = 0; i < items.size(); ++i) {
        QQuickItem *item = items.at(i);
        items += item->childItems();
        if (underWebView(item))
            continue;
        // A picture's page is looked for even while it fades in: it is in the tree or not.
        if (isWebView(item)) {
            if (item->isVisible() && inPicturePage(item))
                hidden << qMakePair(item, QStringLiteral("a web page that is only a picture"));
            continue;
        }
        if (!ScreenCheck::shown(item))
            continue;
        QObject *attached = attachedOf(item);
        if (!attached)
            continue;
        if (attached->property("ignored").toBool()) {
            hidden << qMakePair(item, QStringLiteral("set to be ignored"));
            continue;
        }
        if (QAccessibleInterface *face = QAccessible::queryAccessibleInterface(item))
            expected << Expected{item, attached, pathOf(face)};
    }

    QHash<QString, Node> reached;
    for (const Node &n : reader.tree())
        reached.insert(n.path, n);

    const auto what = [](QQuickItem *item, QObject *attached) {
        QString name = attached ? attached->property("name").toString() : QString();
        return ScreenCheck::describe(item) + (name.isEmpty() ? QString() : QStringLiteral(" (\"%1\")").arg(name));
    };

    for (const Expected &e : expected) {
        if (!e.item || !e.attached)
            continue;
        // What QML holds, read before the bus is asked (the asking may let the item go).
        const QString who = what(e.item, e.attached);
        const bool selected = e.attached->property("selected").toBool();
        // A control's own state where it has one: Qt's controls keep the attached copy apart.
        const QVariant ownCheckable = e.item->property("checkable");
        const bool checkable = ownCheckable.isValid() ? ownCheckable.toBool() : e.attached->property("checkable").toBool();
        const bool checked = ownCheckable.isValid() ? e.item->property("checked").toBool() : e.attached->property("checked").toBool();
        const int role = e.attached->property("role").toInt();
        const bool enabled = e.item->isEnabled();
        const QString name = e.attached->property("name").toString();
        const bool hasValue = role == QAccessible::Slider && e.item->property("value").isValid();
        const double current = e.item->property("value").toDouble();
        const double from = e.item->property("from").toDouble();
        const double to = e.item->property("to").toDouble();
        const QString valueText = e.item->property("accessibleValue").toString();

        if (!reached.contains(e.path)) {
            out << who + QStringLiteral(": not in the tree the bus hands a screen reader");
            continue;
        }
        QStringList lines;
        const quint64 states = reader.states(e.path);
        if (Reader::has(states, Selected) != selected)
            lines << who + (selected ? QStringLiteral(": selected in QML, not on the bus") : QStringLiteral(": selected on the bus only"));
        if ((checkable || checked) && Reader::has(states, Checked) != checked)
            lines << who + (checked ? QStringLiteral(": checked in QML, not on the bus") : QStringLiteral(": checked on the bus only"));
        if (isControlRole(role) && Reader::has(states, Enabled) != enabled)
            lines << who + (enabled ? QStringLiteral(": told as unavailable") : QStringLiteral(": disabled, told as available"));
        if (!name.isEmpty() && reader.name(e.path) != name)
            lines << who + QStringLiteral(": named \"%1\" on the bus").arg(reader.name(e.path));
        const QString expectedRole = busRole(role);
        if (!expectedRole.isEmpty() && reached.value(e.path).role != expectedRole)
            lines << who + QStringLiteral(": a %1 on the bus, not a %2").arg(reached.value(e.path).role, expectedRole);
        // A value: a slider's number, a control's words.
        if (hasValue) {
            const auto v = reader.value(e.path);
            if (!v)
                lines << who + QStringLiteral(": a slider whose value the bus does not tell");
            else if (std::abs((*v)[0] - current) > 1e-6 || std::abs((*v)[1] - from) > 1e-6 || std::abs((*v)[2] - to) > 1e-6)
                lines << who + QStringLiteral(": the bus tells %1 of %2 to %3, QML holds %4").arg((*v)[0]).arg((*v)[1]).arg((*v)[2]).arg(current);
        }
        if (!valueText.isEmpty() && !reader.description(e.path).startsWith(valueText))
            lines << who + QStringLiteral(": its value \"%1\" is not told (the bus says \"%2\")").arg(valueText, reader.description(e.path));
        // An item let go while the bus was asked (its view remade its rows) has nothing to answer for.
        if (e.item)
            out << lines;
    }

    for (const auto &[item, why] : hidden) {
        if (!item)
            continue;
        const QString who = what(item, attachedOf(item)) + QLatin1String(", ") + why;
        if (QAccessibleInterface *face = QAccessible::queryAccessibleInterface(item); face && reached.contains(pathOf(face)))
            out << who + QStringLiteral(": in the tree the bus hands a screen reader");
        if (!isWebView(item))
            continue;
        // A document in the page's place, whoever put it in the tree.
        const QRect at(item->window()->mapToGlobal(item->mapToScene(QPointF(0, 0)).toPoint()),
                       QSize(int(item->width()), int(item->height())));
        for (const Node &n : std::as_const(reached)) {
            if (!n.role.startsWith(QLatin1String("document")))
                continue;
            const QRect document = reader.extents(n.path);
            if (!document.isEmpty() && at.contains(document.center()))
                out << who + QStringLiteral(": its page is in the tree as a %1 named \"%2\"").arg(n.role, reader.name(n.path));
        }
    }
    return out;
}

} // namespace AccessibilityBus
