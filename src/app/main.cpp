#include <cstdio>

#include "app/command_line.h"
#include "app/zephra.h"
#include "platform/framework.h"

int main(int argc, char** argv) {
    if (const auto answered = AnswerCommandLine(argc, argv, stdout, stderr)) return *answered;
    const int exitCode = RunZephra();
    platform::framework::Shutdown();
    return exitCode;
}
