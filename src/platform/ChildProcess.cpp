#include "ChildProcess.h"

#include <QProcess>

#include <csignal>

namespace ChildProcess {

void startsWithNoSignalBlocked(QProcess &process)
{
    // Runs in the child between its start and the program's: a single system call, safe there.
    process.setChildProcessModifier([] {
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
    });
}

} // namespace ChildProcess
