/*
 * Sorts printed messages by a list of patterns and reports the QML ones no test expected. The
 * install function reads the list through rules and parse, then puts check in front of the handler
 * in force. From then on check writes each message, brings warnings and errors into printed form,
 * asks verdictOf about them, and for a failing one asks takeExpected before it calls the report.
 * Expected objects register themselves in g_expected, which a mutex guards because messages can
 * come from several threads.
 */
#include "QmlMessageCheck.h"

#include <QFile>
#include <QMutex>

#include <algorithm>
#include <cstdio>

namespace QmlMessageCheck {

// Whether a test provokes `printed` on purpose (an `Expected` finds it), marking it seen.
bool takeExpected(const QString &printed);

namespace {

// The handler that was in force before check. While it is null, write prints to stderr itself.
QtMessageHandler g_next = nullptr;
std::function<void(const QString &)> g_report;
// The messages tests provoke on purpose, while they do.
QMutex g_expectedLock;
// Not owned: each Expected adds itself when built and takes itself out when destroyed.
QList<Expected *> g_expected;

QRegularExpression patternOf(const QString &text)
{
    // Multiline lets ^ and $ match at the line breaks inside a message, because takeExpected tries
    // the whole text at once.
    return QRegularExpression(text, QRegularExpression::MultilineOption);
}

void write(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (g_next) {
        g_next(type, context, message);
        return;
    }
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
    std::fflush(stderr);
}

void check(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    write(type, context, message);
    if (type == QtDebugMsg || type == QtInfoMsg)
        return;
    const QString printed = printedForm(context.category, message);
    // The order matters: an Expected is marked seen only by a message that would otherwise fail,
    // and its lock is released before the report runs.
    if (verdictOf(rules(), printed) == Verdict::Fails && !takeExpected(printed) && g_report)
        g_report(printed);
}

} // namespace

bool takeExpected(const QString &printed)
{
    const QMutexLocker lock(&g_expectedLock);
    for (Expected *e : std::as_const(g_expected)) {
        if (e->m_pattern.match(printed).hasMatch()) {
            e->m_seen = true;
            return true;
        }
    }
    return false;
}

Expected::Expected(const QString &pattern) : m_pattern(patternOf(pattern))
{
    const QMutexLocker lock(&g_expectedLock);
    g_expected << this;
}

Expected::~Expected()
{
    const QMutexLocker lock(&g_expectedLock);
    g_expected.removeOne(this);
}

Rules parse(const QString &text)
{
    Rules rules;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString line = lines.at(i).trimmed();
        const QString where = QStringLiteral("line %1: ").arg(i + 1);
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        // Only the first colon splits the line, so a pattern may hold colons of its own.
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        const QString key = line.left(colon);
        const QString value = line.mid(colon + 1).trimmed();
        if (colon < 0 || value.isEmpty() || (key != QLatin1String("fail") && key != QLatin1String("allow"))) {
            rules.error = where + QStringLiteral("not \"fail: <pattern>\" or \"allow: <pattern>\": ") + line;
            return rules;
        }
        const QRegularExpression pattern = patternOf(value);
        if (!pattern.isValid()) {
            rules.error = where + QStringLiteral("the pattern does not read: ") + pattern.errorString();
            return rules;
        }
        if (key == QLatin1String("fail")) {
            rules.fails << pattern;
            continue;
        }
        const QString why = i + 1 < lines.size() ? lines.at(i + 1).trimmed() : QString();
        if (!why.startsWith(QLatin1String("why:")) || why.mid(4).trimmed().isEmpty()) {
            rules.error = where + QStringLiteral("an allowed message needs its reason on the next line (\"why: ...\")");
            return rules;
        }
        rules.allowed << Allowed{pattern, why.mid(4).trimmed()};
        // Steps over the "why:" line, which the loop would otherwise refuse as an unknown key.
        ++i;
    }
    // Without a fail pattern every message would come out as NotQml and nothing could fail.
    if (rules.fails.isEmpty())
        rules.error = QStringLiteral("no \"fail:\" pattern");
    return rules;
}

const Rules &rules()
{
    static const Rules read = [] {
        QFile file(QStringLiteral(SARVEL_QML_MESSAGES));
        if (!file.open(QIODevice::ReadOnly)) {
            Rules none;
            none.error = QStringLiteral("cannot read ") + file.fileName();
            return none;
        }
        Rules r = parse(QString::fromUtf8(file.readAll()));
        if (!r.error.isEmpty())
            r.error = file.fileName() + QStringLiteral(", ") + r.error;
        return r;
    }();
    return read;
}

Verdict verdictOf(const Rules &rules, const QString &printed)
{
    Verdict verdict = Verdict::NotQml;
    for (const QString &line : printed.split(QLatin1Char('\n'))) {
        const bool qml = std::any_of(rules.fails.begin(), rules.fails.end(),
                                     [&](const QRegularExpression &p) { return p.match(line).hasMatch(); });
        if (!qml)
            continue;
        const bool allowed = std::any_of(rules.allowed.begin(), rules.allowed.end(),
                                         [&](const Allowed &a) { return a.pattern.match(line).hasMatch(); });
        // One line that no allowed pattern finds decides the whole message, even when the lines
        // before it were allowed.
        if (!allowed)
            return Verdict::Fails;
        verdict = Verdict::Allowed;
    }
    return verdict;
}

QString printedForm(const char *category, const QString &message)
{
    if (!category || qstrcmp(category, "default") == 0)
        return message;
    return QString::fromLatin1(category) + QStringLiteral(": ") + message;
}

bool install(std::function<void(const QString &printed)> report)
{
    if (!rules().error.isEmpty()) {
        std::fprintf(stderr, "The list of QML messages does not read: %s\n", qPrintable(rules().error));
        return false;
    }
    // Set before the handler goes in, because another thread may print as soon as it does.
    g_report = std::move(report);
    const QtMessageHandler previous = qInstallMessageHandler(check);
    // A second install gets check itself back. Keeping that as g_next would make write and check
    // call each other without end.
    if (previous != check)
        g_next = previous;
    return true;
}

} // namespace QmlMessageCheck
