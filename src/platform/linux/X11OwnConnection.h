#pragma once

struct _XDisplay;

// Xlib keeps one error handler and one handler of lost connections for the whole process, and
// its default ones end the process. A connection of our own is adopted: its errors are dropped
// (the request's reply tells of the failure) and its loss goes on to the connection's exit
// handler, which returns; any other connection's go to whichever handler was there before.
namespace X11OwnConnection {

void adopt(_XDisplay *display);
void release(_XDisplay *display);

} // namespace X11OwnConnection
