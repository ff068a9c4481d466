#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <functional>

// Replaces this process's image with a fresh start of its own executable: the same process id,
// nothing of the old image's memory, libraries or threads. Descriptors are closed across the
// exec, so the new image inherits no socket, file or lock of the old one.
namespace SelfExec {

// The executable this process runs, as the kernel knows it.
QString executablePath();

// The executable on disk is still the one this image was started from (an update may have
// replaced it since).
bool executableUnchanged();

// Records what the executable is now; `executableUnchanged` compares against it.
void rememberExecutable();

// Sets the variables, then execs the executable with the process's own arguments, the quit
// signals held for the new image. Returns only when the exec failed or a quit signal came
// first, with the reason. `whileHeld` runs once the signals are held, just before the exec.
QString restart(const QList<QPair<QByteArray, QByteArray>> &environment, const std::function<void()> &whileHeld = {});

} // namespace SelfExec
