#pragma once

// The profiles table of the row interface: each caller reads and changes their own row only.

#include "RowTable.h"

#include <QHttpServerRequest>
#include <QHttpServerResponse>

class Profiles : public RowTable
{
public:
    using RowTable::RowTable;

    QHttpServerResponse route(const QHttpServerRequest &r) const;
};
