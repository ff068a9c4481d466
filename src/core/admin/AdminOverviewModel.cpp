#include "AdminOverviewModel.h"

#include "AdminFormat.h"
#include "AdminOverview.h"
#include "AdminRows.h"
#include "AdminSnapshot.h"
#include "AdminTone.h"
#include "foundation/DateText.h"

namespace {

AdminTone::Tone toneOf(AdminOverview::Tint t)
{
    switch (t) {
    case AdminOverview::Tint::Green:
        return AdminTone::Tone::Green;
    case AdminOverview::Tint::Red:
        return AdminTone::Tone::Red;
    case AdminOverview::Tint::White:
        break;
    }
    return AdminTone::Tone::White;
}

QString statusName(AdminOverview::Status s)
{
    switch (s) {
    case AdminOverview::Status::Good:
        return QStringLiteral("good");
    case AdminOverview::Status::Warning:
        return QStringLiteral("warning");
    case AdminOverview::Status::Bad:
        return QStringLiteral("bad");
    case AdminOverview::Status::Neutral:
        break;
    }
    return QStringLiteral("neutral");
}

} // namespace

AdminOverviewModel::AdminOverviewModel(AdminSnapshot *snapshot, QObject *parent) : QObject(parent), m_snapshot(snapshot)
{
    if (m_snapshot)
        connect(m_snapshot, &AdminSnapshot::changed, this, &AdminOverviewModel::rebuild);
    rebuild();
}

void AdminOverviewModel::setRangeDays(int days)
{
    const AdminRange range = AdminRanges::fromStored(days);
    if (range == m_range)
        return;
    m_range = range;
    emit rangeDaysChanged();
    rebuild();
}

void AdminOverviewModel::rebuild()
{
    static const AdminData empty;
    const AdminData &data = m_snapshot ? m_snapshot->data() : empty;
    const QDateTime now = data.now();
    const qint64 n = AdminRanges::days(m_range);

    m_kpis.clear();
    for (const AdminOverview::Kpi &k : AdminOverview::kpis(data, m_range)) {
        QVariantList spark;
        for (qint64 v : k.spark)
            spark.append(v);
        m_kpis.append(QVariantMap{{QStringLiteral("label"), k.label},
                                  {QStringLiteral("value"), k.value},
                                  {QStringLiteral("note"), k.note},
                                  {QStringLiteral("deltaText"), k.delta.value_or(QString())},
                                  {QStringLiteral("deltaTone"), int(AdminTone::ofTrend(k.trend))},
                                  {QStringLiteral("tint"), int(toneOf(k.tint))},
                                  {QStringLiteral("spark"), spark}});
    }

    m_chartSubtitle = AdminOverview::chartSubtitle(m_range);
    const QList<AdminData::Day> current = data.days(n, 0);
    const QList<AdminData::Day> previous = data.days(n, 1);
    m_chartDays.clear();
    m_chartNow.clear();
    m_chartBefore.clear();
    for (const AdminData::Day &d : current) {
        m_chartDays.append(d.day.toMSecsSinceEpoch());
        m_chartNow.append(d.active);
    }
    // Paired by position from the start of each window; as long as the shorter one.
    for (qsizetype i = 0; i < current.size() && i < previous.size(); ++i)
        m_chartBefore.append(previous.at(i).active);

    m_health.clear();
    for (const AdminOverview::HealthLine &h : AdminOverview::health(data))
        m_health.append(QVariantMap{{QStringLiteral("title"), h.title},
                                    {QStringLiteral("state"), statusName(h.status)},
                                    {QStringLiteral("detail"), h.detail}});

    m_attentionSubtitle = AdminOverview::attentionSubtitle(data);
    m_alerts.clear();
    for (const AdminData::Alert &a : AdminOverview::attention(data))
        m_alerts.append(AdminRows::alertRow(a));
    m_allClear = m_alerts.isEmpty();

    m_events.clear();
    for (const AdminData::Event &e : AdminOverview::recentActivity(data))
        m_events.append(AdminRows::eventRow(e, true, now));

    m_signups.clear();
    for (const AdminData::User &u : data.recentSignups())
        m_signups.append(QVariantMap{{QStringLiteral("id"), u.id},
                                     {QStringLiteral("email"), AdminFormat::oneLine(u.email)},
                                     {QStringLiteral("time"), u.created ? DateText::relative(*u.created, now) : QString()}});

    m_routes.clear();
    for (const AdminOverview::Route &r : AdminOverview::routes(data))
        m_routes.append(QVariantMap{{QStringLiteral("page"), AdminPages::title(r.page)},
                                    {QStringLiteral("icon"), AdminPages::icon(r.page)},
                                    {QStringLiteral("text"), r.text}});
    emit changed();
}
