#include "ScriptRunner.h"

namespace {
ScriptRunner *g_instance = nullptr;
}

ScriptResult ScriptRunner::run(const QString &source)
{
    Q_UNUSED(source);
    ScriptResult r;
    r.failed = true;
    r.errorNumber = NotPermitted;
    r.errorMessage = QStringLiteral("Not authorized to send scripts to other applications on this desktop.");
    return r;
}

ScriptRunner *ScriptRunner::shared()
{
    static ScriptRunner unavailable;
    return g_instance ? g_instance : &unavailable;
}

void ScriptRunner::setShared(ScriptRunner *instance)
{
    g_instance = instance;
}
