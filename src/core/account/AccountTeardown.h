#pragma once

#include "StepTable.h"

#include <QString>
#include <array>
#include <functional>
#include <optional>

// Removes what this computer holds for a deleted account, in one fixed order. The table names
// each step; the process binds the steps to its services (src/app), tests bind recorders. An
// unbound step stays in the table, named, and does nothing.
//
// The whole table runs only once the backend has confirmed the deletion; no step has a
// condition of its own. Each step hands its keyring removals to the keyring's one ordered
// worker, so the account service's own removal of the session, queued after the table, ends
// after every step's.
class AccountTeardown
{
public:
    struct Step
    {
        int number; // 1 ... 11
        const char *name;
    };

    using Action = std::function<void(const QString &userID)>;

    AccountTeardown();

    static const std::array<Step, 11> &table();
    // The table's number for a name; none for a name it does not hold.
    static std::optional<int> stepNamed(const QString &name);

    // Binds a step by name; false when the table holds no such step.
    bool bind(const QString &name, Action action) { return m_steps.bind(name, std::move(action)); }
    bool isBound(const QString &name) const { return m_steps.isBound(name); }

    // Runs every bound step for the deleted account `userID`, in the table's order, synchronously.
    void run(const QString &userID) const;

private:
    StepTable<Step, 11> m_steps;
};
