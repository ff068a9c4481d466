#include "AdminPageModel.h"

#include "AdminSnapshot.h"

AdminPageModel::AdminPageModel(AdminSnapshot *snapshot, QObject *parent) : QObject(parent), m_snapshot(snapshot)
{
    if (m_snapshot)
        connect(m_snapshot, &AdminSnapshot::changed, this, [this] { update(); });
}

void AdminPageModel::setRangeDays(int days)
{
    const AdminRange range = AdminRanges::fromStored(days);
    if (range == m_range)
        return;
    m_range = range;
    emit rangeDaysChanged();
    update();
}

const AdminData &AdminPageModel::data() const
{
    static const AdminData empty;
    return m_snapshot ? m_snapshot->data() : empty;
}
