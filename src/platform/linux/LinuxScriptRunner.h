#pragma once

#include "platform/ScriptRunner.h"

// No browser, music player or notes application on this desktop takes scripts: every script is
// answered as a refused one (`NotPermitted`), so callers take the path of a refused script.
class LinuxScriptRunner : public ScriptRunner
{
public:
    bool isAvailable() const override { return false; }
    ScriptResult run(const QString &source) override { return ScriptRunner::run(source); }
};
