#pragma once

#include "AdminChart.h"

#include <QtQml/qqmlregistration.h>

// The console's chart item, made by the views.
struct AdminChartForeign
{
    Q_GADGET
    QML_FOREIGN(AdminChart)
    QML_NAMED_ELEMENT(AdminChart)
};
