#include "AccountActivation.h"

namespace {
using When = AccountActivation::When;
const std::array<AccountActivation::Step, 20> kTable = {{
    {1, "noteAccount", When::Always},      {2, "accountScope", When::Always},      {3, "ageGate", When::Always},
    {4, "habitStore", When::Always},       {5, "appState", When::Always},          {6, "screenUsage", When::Always},
    {7, "nowPlaying", When::Always},       {8, "assignmentsSource", When::Always}, {9, "appBlocking", When::Always},
    {10, "adminManager", When::Always},    {11, "workspaceLineup", When::Always},  {12, "aiClient", When::Always},
    {13, "elevenLabsVoice", When::Always}, {14, "notesApp", When::Always},         {15, "assistantReset", When::DifferentAccount},
    {16, "assistantHotkey", When::Always}, {17, "digestReset", When::Always},      {18, "assignmentsRefresh", When::SourceLinked},
    {19, "markActivated", When::Always},   {20, "feedbackManager", When::Always},
}};
} // namespace

AccountActivation::AccountActivation() : m_steps(kTable)
{}

const std::array<AccountActivation::Step, 20> &AccountActivation::table()
{
    return kTable;
}

std::optional<int> AccountActivation::stepNamed(const QString &name)
{
    return StepTable<Step, 20>::numberOf(kTable, name);
}

bool AccountActivation::run(const QString &userID) const
{
    const std::optional<QString> before = scopeReader ? scopeReader() : std::nullopt;
    const bool different = !before || *before != userID;
    for (const Step &s : kTable) {
        if (s.when == When::DifferentAccount && !different)
            continue;
        if (s.when == When::SourceLinked && !(sourceLinked && sourceLinked()))
            continue;
        if (const Action &a = m_steps.action(s))
            a(userID);
    }
    return different;
}
