#pragma once

class ScriptRunner;

// Whether a browser here takes the Shield's tab sweep: only then are social media and video
// tabs closed, and only then may a text promise it. Answered without asking the person.
namespace BrowserConnection {

// `runner` defaults to the process's script runner.
bool isConnected(const ScriptRunner *runner = nullptr);

} // namespace BrowserConnection
