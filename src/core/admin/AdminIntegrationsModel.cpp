#include "AdminIntegrationsModel.h"

#include "AdminIntegrations.h"

#include <cmath>

AdminIntegrationsModel::AdminIntegrationsModel(AdminSnapshot *snapshot, QObject *parent) : AdminPageModel(snapshot, parent)
{
    update();
}

QString AdminIntegrationsModel::localTitle() const
{
    return AdminIntegrations::localTitle();
}

QString AdminIntegrationsModel::localSubtitle() const
{
    return AdminIntegrations::localSubtitle();
}

QVariantList AdminIntegrationsModel::localRows() const
{
    QVariantList out;
    for (const AdminIntegrations::LocalRow &r : AdminIntegrations::localRows())
        out.append(QVariantMap{{"name", r.name}, {"detail", r.detail}});
    return out;
}

int AdminIntegrationsModel::columnsFor(double width)
{
    constexpr double kMin = 340, kGap = 16;
    if (!(width > 0))
        return 1;
    return std::max(1, int(std::floor((width + kGap) / (kMin + kGap))));
}

void AdminIntegrationsModel::update()
{
    QVariantList cards;
    for (const AdminIntegrations::Card &c : AdminIntegrations::cards(data())) {
        QVariantList lines;
        for (const AdminIntegrations::Line &l : c.lines)
            lines.append(QVariantMap{{"label", l.label}, {"value", l.value}, {"attention", l.attention}});
        const QString status = c.status == AdminIntegrations::Status::Good ? QStringLiteral("good")
            : c.status == AdminIntegrations::Status::Bad                   ? QStringLiteral("bad")
                                                                           : QStringLiteral("neutral");
        cards.append(QVariantMap{{"title", c.title},
                                 {"subtitle", c.subtitle},
                                 {"status", status},
                                 {"statusText", c.statusText},
                                 {"lines", lines}});
    }
    assign(m_cards, cards, &AdminIntegrationsModel::cardsChanged);
}
