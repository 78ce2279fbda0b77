// The end of a program whose X display went away (the server ended or dropped us): one
// line on standard error and the given exit code, never a core dump and never the exit
// handlers and static destructors, which would talk to the lost display or a GL
// context that went with it.
#pragma once

namespace platform {

// Installs the X I/O error handler and a check, on a crash, of whether it is the lost
// display that crashed a library (Mesa's GLX does when the server vanishes under it).
// Crashes with the display alive stay crashes. Call it before the display is opened,
// and OpenDisplayWatch once it is.
void CatchDisplayLoss(const char* program, int exitCode);
// Opens the connection that tells a lost display from a crash of our own.
void OpenDisplayWatch();
// Ends the program as above if the display has gone, for code that has just waited
// without talking to it (a message box shown by a child).
void CheckDisplay();

}  // namespace platform
