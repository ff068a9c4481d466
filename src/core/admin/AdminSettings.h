#pragma once

#include "AdminData.h"

#include <QString>

// The Admin Settings page: the administrators of the snapshot and how the numbers are worked out.
namespace AdminSettings {

struct Line
{
    QString left;
    QString right;
};
// The accounts marked as administrators, in reply order, each with "last seen …".
QList<Line> adminAccounts(const AdminData &data);
// The six terms and what they mean.
QList<Line> explanations();

} // namespace AdminSettings
