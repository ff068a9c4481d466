#include "AdminHealthModel.h"

#include "AdminHealth.h"
#include "AdminTone.h"

#include <algorithm>

AdminHealthModel::AdminHealthModel(AdminSnapshot *snapshot, QObject *parent) : AdminPageModel(snapshot, parent)
{
    update();
}

double AdminHealthModel::chartHeight() const
{
    return AdminHealth::chartHeight(m_bars.size());
}

void AdminHealthModel::update()
{
    const AdminData &d = data();

    QVariantList figures;
    for (const AdminHealth::Figure &f : AdminHealth::figures(d)) {
        using T = AdminTone::Tone;
        const T tint = f.tint == AdminHealth::Tint::Green ? T::Green : f.tint == AdminHealth::Tint::Red ? T::Red : T::White;
        figures.append(QVariantMap{{"label", f.label}, {"value", f.value}, {"note", f.note}, {"tint", int(tint)}});
    }
    assign(m_figures, figures, &AdminHealthModel::figuresChanged);

    const QList<AdminHealth::BuildBar> bars = AdminHealth::buildBars(d);
    qint64 longest = 0;
    for (const AdminHealth::BuildBar &b : bars)
        longest = std::max(longest, b.people);
    QVariantList barList;
    for (const AdminHealth::BuildBar &b : bars) {
        // A count below zero from a bad reply draws no bar rather than one pointing backwards.
        const double fraction = longest > 0 ? std::clamp(double(b.people) / double(longest), 0.0, 1.0) : 0.0;
        barList.append(
            QVariantMap{{"category", b.category}, {"people", QString::number(b.people)}, {"live", b.live}, {"fraction", fraction}});
    }
    assign(m_bars, barList, &AdminHealthModel::buildBarsChanged);

    // The rows follow the accounts on older builds one for one.
    const QList<AdminData::User> old = d.usersOnOldBuilds();
    const QList<AdminHealth::Row> rows = AdminHealth::notUpdated(d);
    QVariantList notUpdated;
    for (qsizetype i = 0; i < rows.size() && i < old.size(); ++i)
        notUpdated.append(QVariantMap{{"id", old[i].id}, {"email", rows[i].label}, {"build", rows[i].value}});
    assign(m_notUpdated, notUpdated, &AdminHealthModel::notUpdatedChanged);

    QVariantList live;
    for (const AdminHealth::Row &r : AdminHealth::whatsLive(d))
        live.append(QVariantMap{{"label", r.label}, {"value", r.value}});
    assign(m_whatsLive, live, &AdminHealthModel::whatsLiveChanged);
}
