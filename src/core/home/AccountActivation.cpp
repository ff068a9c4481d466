#include "AccountActivation.h"

namespace {
using When = AccountActivation::When;
// Step 2 writes what the account in scope could not save, while every store still holds it.
const std::array<AccountActivation::Step, 21> kTable = {{
    {1, "noteAccount", When::Always},
    {2, "unsavedChanges", When::Always},
    {3, "accountScope", When::Always},
    {4, "ageGate", When::Always},
    {5, "habitStore", When::Always},
    {6, "appState", When::Always},
    {7, "screenUsage", When::Always},
    {8, "nowPlaying", When::Always},
    {9, "assignmentsSource", When::Always},
    {10, "appBlocking", When::Always},
    {11, "adminManager", When::Always},
    {12, "workspaceLineup", When::Always},
    {13, "aiClient", When::Always},
    {14, "elevenLabsVoice", When::Always},
    {15, "notesApp", When::Always},
    {16, "assistantReset", When::DifferentAccount},
    {17, "assistantHotkey", When::Always},
    {18, "digestReset", When::Always},
    {19, "assignmentsRefresh", When::SourceLinked},
    {20, "markActivated", When::Always},
    {21, "feedbackManager", When::Always},
}};
} // namespace

AccountActivation::AccountActivation() : m_steps(kTable)
{}

const std::array<AccountActivation::Step, 21> &AccountActivation::table()
{
    return kTable;
}

std::optional<int> AccountActivation::stepNamed(const QString &name)
{
    return StepTable<Step, 21>::numberOf(kTable, name);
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
