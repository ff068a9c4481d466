#include "AccountTeardown.h"

namespace {
const std::array<AccountTeardown::Step, 11> kTable = {{
    {1, "session state"},
    {2, "habits"},
    {3, "screen time"},
    {4, "listening counters"},
    {5, "voice assistant"},
    {6, "assistant history"},
    {7, "assignments source"},
    {8, "AI key"},
    {9, "ElevenLabs key"},
    {10, "pending notifications"},
    {11, "local data"},
}};
} // namespace

AccountTeardown::AccountTeardown() : m_steps(kTable)
{}

const std::array<AccountTeardown::Step, 11> &AccountTeardown::table()
{
    return kTable;
}

std::optional<int> AccountTeardown::stepNamed(const QString &name)
{
    return StepTable<Step, 11>::numberOf(kTable, name);
}

void AccountTeardown::run(const QString &userID) const
{
    for (const Step &s : kTable) {
        if (const Action &a = m_steps.action(s))
            a(userID);
    }
}
