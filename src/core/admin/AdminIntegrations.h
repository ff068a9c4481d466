#pragma once

#include "AdminData.h"

#include <QString>

// The Integrations page: the two sign-in methods, the update server and the backend as cards of
// label and value lines, and the connections that run only on students' computers.
namespace AdminIntegrations {

enum class Status { Good, Bad, Neutral };

struct Line
{
    QString label;
    QString value;
    bool attention = false; // drawn in amber
};

struct Card
{
    QString title;
    QString subtitle;
    Status status = Status::Neutral;
    QString statusText;
    QList<Line> lines;
};
// Google sign-in, Email sign-in & codes, Update server, Supabase.
QList<Card> cards(const AdminData &data);

struct LocalRow
{
    QString name;
    QString detail;
};
QString localTitle();
QString localSubtitle();
QList<LocalRow> localRows();

} // namespace AdminIntegrations
