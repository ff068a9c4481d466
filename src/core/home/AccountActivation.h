#pragma once

#include "account/StepTable.h"

#include <QList>
#include <QString>
#include <array>
#include <functional>
#include <optional>

// Switches every per-account store to the signed-in account, in one fixed order. The table
// names each step; the process binds the steps to its services (src/app), tests bind recorders.
// A step whose store is not built yet stays in the table, named and unbound.
class AccountActivation
{
public:
    enum class When {
        Always,
        DifferentAccount, // only when the account differs from the one in scope before
        SourceLinked, // only when an assignments source is linked, read at that step
    };
    struct Step
    {
        int number; // 1 ... 21
        const char *name;
        When when;
    };

    using Action = std::function<void(const QString &userID)>;

    AccountActivation();

    static const std::array<Step, 21> &table();
    // The table's number for a name; none for a name it does not hold.
    static std::optional<int> stepNamed(const QString &name);

    // Binds a step by name; false when the table holds no such step.
    bool bind(const QString &name, Action action) { return m_steps.bind(name, std::move(action)); }
    bool isBound(const QString &name) const { return m_steps.isBound(name); }

    // The account in scope before this activation (step 1 reads it).
    std::function<std::optional<QString>()> scopeReader;
    // Whether an assignments source is linked now (step 19 reads it when it is reached).
    std::function<bool()> sourceLinked;

    // Runs the table for `userID`, synchronously. Returns whether the account differed from
    // the one in scope before (nothing in scope counts as different).
    bool run(const QString &userID) const;

private:
    StepTable<Step, 21> m_steps;
};
