#pragma once

#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QQmlListProperty>
#include <QQuickItem>

// What the window draws beneath this item, bottom first: the window's own content items painted
// below the one that holds it and, when it stands in a popup, the popups painted below that one.
// A material that blurs what lies beneath copies these. Kept current only while `active`.
class WindowBeneath : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)
    Q_PROPERTY(QQmlListProperty<QQuickItem> layers READ layerList NOTIFY layersChanged)

public:
    explicit WindowBeneath(QQuickItem *parent = nullptr);

    bool active() const { return m_active; }
    void setActive(bool on);
    QList<QQuickItem *> layers() const;
    QQmlListProperty<QQuickItem> layerList();

    // The layers beneath `item` in its window, bottom first (none when it is in no window).
    static QList<QQuickItem *> beneath(const QQuickItem *item);

signals:
    void activeChanged();
    void layersChanged();

protected:
    void componentComplete() override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;

private:
    void refresh();

    bool m_active = true;
    QList<QPointer<QQuickItem>> m_layers;
    QList<QMetaObject::Connection> m_watches;
};
