/*
 * Runs the program, then shuts the framework down, whatever the exit code.
 */
#include "app/zephra.h"
#include "platform/framework.h"

int main() {
    const int exitCode = RunZephra();
    platform::framework::Shutdown();
    return exitCode;
}
