#pragma once

class ScriptRunner;

// Whether a browser here takes the Shield's tab sweep: only then are social media and video
// tabs closed, and only then may a text promise it. Answered without asking the person.
namespace BrowserConnection {

// No runner: nothing can reach a browser, so none is connected.
bool isConnected(const ScriptRunner *runner);

} // namespace BrowserConnection
