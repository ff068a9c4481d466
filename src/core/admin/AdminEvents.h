#pragma once

#include "AdminData.h"
#include "AdminPages.h"

#include <optional>

// The Events & Logs page: the window's events by kind, narrowed by a kind and an e-mail search.
// The window counts back from the clock at each call, so it moves while the page is open.
namespace AdminEvents {

using Kind = AdminData::Event::Kind;

// "Sign-up", "Email confirmed", "Sign-in", "Two-factor on", "Feedback", "Data change".
QString kindLabel(Kind kind);
// The label of the kind menu: the chosen kind's, or "All events".
QString filterLabel(const std::optional<Kind> &kind);

// Events later than now minus the window (7, 30 or 90 days of seconds); none has an upper bound.
QList<AdminData::Event> rows(const AdminData &data, AdminRange range, const std::optional<Kind> &kind, const QString &search);
// The window's events of one kind, whatever the filter and the search.
qint64 count(const AdminData &data, AdminRange range, Kind kind);
// "5 in the last 7 days".
QString countLine(qint64 rows, AdminRange range);

} // namespace AdminEvents
