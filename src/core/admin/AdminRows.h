#pragma once

#include "AdminData.h"
#include "AdminTone.h"

#include <QDateTime>
#include <QVariantMap>
#include <optional>

// What one alert row and one event row show, as the console's row views take it.
namespace AdminRows {

using Kind = AdminData::Event::Kind;

// The colour of a kind's label: teal, green, dim, amber or dim amber.
AdminTone::Tone kindTone(Kind kind);
// The detail as the full row shows it: "build 57" for a sign-in, "4 ★" for feedback; none for
// an absent or empty detail.
std::optional<QString> detailText(const AdminData::Event &event);
// The account's address, or "deleted account" when the event names none.
QString emailText(const AdminData::Event &event);
// Compact: relative to `now` ("2 hours ago"); full: the abbreviated date and the short time.
QString timeText(const AdminData::Event &event, bool compact, const QDateTime &now);

// {id, kindLabel, tone, email, detail, time}; the detail is empty in the compact form.
QVariantMap eventRow(const AdminData::Event &event, bool compact, const QDateTime &now);
// {id, tone (red for critical, amber for a warning, teal for information), title, detail, page
// (the page's title)}.
QVariantMap alertRow(const AdminData::Alert &alert);

} // namespace AdminRows
