#pragma once

#include "AdminData.h"

#include <QString>

// The Analytics page's Feedback tab: three figures, the star text and details of each message.
namespace AdminFeedback {

struct Figure
{
    QString label;
    QString value;
    QString note;
};
// Messages, Average rating, Low ratings: over every entry, whatever the chart window.
QList<Figure> figures(const AdminData &data);
// "★★★★☆": the rating's black stars then white ones up to five; clamped to 0–5, so a rating
// beyond that range still draws a row of five.
QString stars(qint64 rating);
// "4 out of 5 stars", with the rating as given.
QString starsLabel(qint64 rating);
// The date (abbreviated, with the time of day) and the version, those present, joined by " · ".
QString details(const AdminData::Feedback &entry);
QString emptyText();

} // namespace AdminFeedback
