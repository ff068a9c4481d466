#pragma once

// The feedback table of the row interface: a signed-in student sends a rating and a message,
// and reads back their own.

#include "RowTable.h"

#include <QHttpServerRequest>
#include <QHttpServerResponse>

class Feedback : public RowTable
{
public:
    using RowTable::RowTable;

    QHttpServerResponse route(const QHttpServerRequest &r) const;
};
