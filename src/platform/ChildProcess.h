#pragma once

class QProcess;

// Programs Sarvel starts. A program started from a thread other than the main one would inherit
// that thread's blocked signals (the application keeps its quit signals blocked in every thread
// but the main one), and so would not end on SIGTERM or a hang-up.
namespace ChildProcess {

// The program `process` starts begins with no signal blocked, as when a shell starts it.
void startsWithNoSignalBlocked(QProcess &process);

} // namespace ChildProcess
