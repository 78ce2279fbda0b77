// The toy's life: start-up in its fixed order, the message loop and the shutdown.
#pragma once

// Returns the program's exit code.
int RunZephra();
