#pragma once

// SIGTERM, SIGINT and SIGHUP as a request to quit: the handler only marks the request on a socket
// pair that the event loop reads, so the quit rules run on the GUI thread.
//
// Only the main thread ever takes them: every other thread starts with them blocked, whoever
// starts it (Qt, the web engine, the bus and sound libraries), from the first thread on. So one
// that comes while the main thread holds them for an exec of this process's own image (a rest)
// stays pending in the kernel across the exec, for the new image's handler, installed first thing
// in main(); no other thread can take it and be ended by the exec before passing it on.
namespace QuitSignals {

// Installs the handler on the calling (main) thread and lets the signals through there; false
// when the socket pair could not be made.
bool install();

// Readable while a request waits; -1 before install().
int readDescriptor();

// Takes the waiting requests off the descriptor; true when there was one.
bool take();

// Before an exec of this process's own image, on the main thread: the signals are held blocked,
// so one that comes during the exec waits for the new image. False, with nothing held, when a
// request came already: this image must handle it instead of starting afresh.
bool holdForExec();

// The exec failed: the signals are let through again, and one held meanwhile is handled here.
void releaseAfterFailedExec();

} // namespace QuitSignals
