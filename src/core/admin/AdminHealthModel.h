#pragma once

#include "AdminPageModel.h"

// The System Health page's face: four figures, the builds in use as bars, who has not updated
// and what is live.
class AdminHealthModel : public AdminPageModel
{
    Q_OBJECT
    // {label, value, note, tint}: tint green, red or white.
    Q_PROPERTY(QVariantList figures READ figures NOTIFY figuresChanged)
    // {category, people, live, fraction}: fraction is the bar's length against the longest.
    Q_PROPERTY(QVariantList buildBars READ buildBars NOTIFY buildBarsChanged)
    Q_PROPERTY(double chartHeight READ chartHeight NOTIFY buildBarsChanged)
    // {id, email, build}
    Q_PROPERTY(QVariantList notUpdated READ notUpdated NOTIFY notUpdatedChanged)
    // {label, value}
    Q_PROPERTY(QVariantList whatsLive READ whatsLive NOTIFY whatsLiveChanged)
public:
    explicit AdminHealthModel(AdminSnapshot *snapshot, QObject *parent = nullptr);

    QVariantList figures() const { return m_figures; }
    QVariantList buildBars() const { return m_bars; }
    double chartHeight() const;
    QVariantList notUpdated() const { return m_notUpdated; }
    QVariantList whatsLive() const { return m_whatsLive; }

signals:
    void figuresChanged();
    void buildBarsChanged();
    void notUpdatedChanged();
    void whatsLiveChanged();

protected:
    void update() override;

private:
    QVariantList m_figures, m_bars, m_notUpdated, m_whatsLive;
};
