#pragma once

#include <QLatin1String>
#include <QString>
#include <array>
#include <functional>
#include <optional>

// The actions of a fixed table of numbered, named steps (1 ... N, in order), bound by name.
// `Step` has `int number` and `const char *name`.
template <class Step, std::size_t N> class StepTable
{
public:
    using Action = std::function<void(const QString &userID)>;

    // The table's number for a name; none for a name it does not hold.
    static std::optional<int> numberOf(const std::array<Step, N> &table, const QString &name)
    {
        for (const Step &s : table) {
            if (name == QLatin1String(s.name))
                return s.number;
        }
        return std::nullopt;
    }

    explicit StepTable(const std::array<Step, N> &table) : m_table(&table) {}

    // Binds a step by name; false when the table holds no such step.
    bool bind(const QString &name, Action action)
    {
        const auto n = numberOf(*m_table, name);
        if (!n)
            return false;
        m_actions[*n - 1] = std::move(action);
        return true;
    }
    bool isBound(const QString &name) const
    {
        const auto n = numberOf(*m_table, name);
        return n && bool(m_actions[*n - 1]);
    }
    // The step's action; empty while unbound.
    const Action &action(const Step &step) const { return m_actions[step.number - 1]; }

private:
    const std::array<Step, N> *m_table;
    std::array<Action, N> m_actions;
};
