#pragma once

// A QML error or warning is only a log line: the view draws on with a default and nothing fails.
// The test kit's message handler makes it a failure of the test that printed it. What counts as
// one, and the few that may pass with a reason, is one list (tests/support/qml-messages.txt) that
// the journeys' check of the application's log reads too.

#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <atomic>
#include <functional>

namespace QmlMessageCheck {

struct Allowed
{
    QRegularExpression pattern;
    QString reason;
};

struct Rules
{
    QList<QRegularExpression> fails;
    QList<Allowed> allowed;
    // What is wrong with the list's text; empty when every line reads.
    QString error;
};

// The rules of a list's text.
Rules parse(const QString &text);

// The project's list, read once.
const Rules &rules();

enum class Verdict { NotQml, Allowed, Fails };

// How `printed` (a message as the application prints it, one line or several) stands by `rules`:
// it fails when a line of it is a QML message that no allowed pattern finds.
Verdict verdictOf(const Rules &rules, const QString &printed);

// A message as Qt's default handler prints it: "<category>: <text>" unless its category is
// "default".
QString printedForm(const char *category, const QString &message);

// Puts the check in front of the current message handler: every message is still written as
// before, and each warning or error that fails by the project's list is handed to `report` (from
// whichever thread printed it). Returns false, having said why on stderr, when the list does not
// read.
bool install(std::function<void(const QString &printed)> report);

// While it lives, a QML message that `pattern` finds is one the test provokes on purpose: it fails
// nothing, and `seen()` says whether one came. A message every test may print goes in the list
// with its reason instead.
class Expected
{
public:
    explicit Expected(const QString &pattern);
    ~Expected();
    Expected(const Expected &) = delete;
    Expected &operator=(const Expected &) = delete;

    bool seen() const { return m_seen; }

private:
    friend bool takeExpected(const QString &printed);
    const QRegularExpression m_pattern;
    std::atomic<bool> m_seen{false};
};

} // namespace QmlMessageCheck
