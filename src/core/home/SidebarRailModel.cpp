#include "SidebarRailModel.h"

#include "foundation/Pages.h"
#include "foundation/PrintfFigure.h"
#include "session/MeboAppStateManager.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <cmath>

QList<SidebarRailModel::Page> SidebarRailModel::pages(bool isAdmin)
{
    QList<Page> list;
    for (const Pages::Page &p : Pages::all()) {
        if (p.group == Pages::Group::Admin && !isAdmin)
            continue;
        list.append({p.railId, p.railTitle, p.id, p.railId, p.group != Pages::Group::Main});
    }
    return list;
}

bool SidebarRailModel::isBottom(const Page &page)
{
    return page.bottom;
}

QString SidebarRailModel::selectedID(const QString &tab)
{
    const Pages::Page *page = Pages::markedFor(tab);
    return page ? QString(page->railId) : tab;
}

double SidebarRailModel::gapFor(double height, int entries)
{
    const double g = (height - 60 - 40.0 * entries) / std::max(entries, 1);
    return std::clamp(std::isnan(g) ? 18.0 : g, 18.0, 30.0);
}

QString SidebarRailModel::gapText(double gap)
{
    return printfFixed(gap, 0);
}

QVariantMap SidebarRailModel::props(const QList<Page> &pages, double gap, const QString &selectedID, bool closing)
{
    QJsonArray items;
    for (const Page &p : pages)
        items.append(
            QJsonObject{{QStringLiteral("id"), p.id}, {QStringLiteral("label"), p.label}, {QStringLiteral("icon"), p.icon}});
    return {
        {QStringLiteral("items"), QString::fromUtf8(QJsonDocument(items).toJson(QJsonDocument::Compact))},
        {QStringLiteral("value"), selectedID},
        {QStringLiteral("size"), QStringLiteral("40")},
        {QStringLiteral("gap"), gapText(gap)},
        {QStringLiteral("closing"), closing ? QStringLiteral("1") : QString()},
    };
}

std::optional<QSizeF> SidebarRailModel::parseSize(const QString &message)
{
    if (!message.startsWith(QLatin1String("size:")))
        return std::nullopt;
    QList<double> numbers;
    for (const QString &piece : message.mid(5).split(QLatin1Char('x'), Qt::SkipEmptyParts)) {
        bool ok = false;
        const double v = piece.toDouble(&ok);
        if (ok)
            numbers.append(v);
    }
    // Only finite sizes: an infinite one would make the rail's frame unbounded.
    if (numbers.size() != 2 || !std::isfinite(numbers[0]) || !std::isfinite(numbers[1]) || numbers[0] <= 0 || numbers[1] <= 0)
        return std::nullopt;
    return QSizeF(numbers[0], numbers[1]);
}

SidebarRailModel::SidebarRailModel(MeboAppStateManager *state, QObject *parent) : QObject(parent), m_state(state)
{
    if (m_state)
        connect(m_state, &MeboAppStateManager::selectedTabChanged, this, &SidebarRailModel::propsChanged);
}

void SidebarRailModel::setIsAdmin(bool on)
{
    if (m_isAdmin == on)
        return;
    m_isAdmin = on;
    emit propsChanged();
}

void SidebarRailModel::setIsClosing(bool on)
{
    if (m_isClosing == on)
        return;
    m_isClosing = on;
    emit propsChanged();
}

void SidebarRailModel::setAvailableHeight(double h)
{
    if (m_height == h)
        return;
    m_height = h;
    emit propsChanged();
}

double SidebarRailModel::gap() const
{
    return gapFor(m_height, int(pages(m_isAdmin).size()));
}

QVariantMap SidebarRailModel::mainProps() const
{
    QList<Page> main;
    for (const Page &p : pages(m_isAdmin)) {
        if (!isBottom(p))
            main.append(p);
    }
    return props(main, gap(), selectedID(m_state ? m_state->selectedTab() : QString()), m_isClosing);
}

QVariantMap SidebarRailModel::bottomProps() const
{
    QList<Page> bottom;
    for (const Page &p : pages(m_isAdmin)) {
        if (isBottom(p))
            bottom.append(p);
    }
    return props(bottom, gap(), selectedID(m_state ? m_state->selectedTab() : QString()), m_isClosing);
}

void SidebarRailModel::handle(const QString &group, const QString &message)
{
    if (message.startsWith(QLatin1String("size:"))) {
        const auto size = parseSize(message);
        if (!size)
            return;
        if (group == QLatin1String("bottom")) {
            if (m_bottomSize != *size) {
                m_bottomSize = *size;
                emit bottomSizeChanged();
            }
        } else if (m_railSize != *size) {
            m_railSize = *size;
            emit railSizeChanged();
        }
        return;
    }
    if (message.startsWith(QLatin1String("select:"))) {
        const QString id = message.mid(7);
        for (const Page &p : pages(m_isAdmin)) {
            if (p.id == id) {
                if (m_state)
                    m_state->setSelectedTab(p.tab);
                return;
            }
        }
    }
}
