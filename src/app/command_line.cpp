/*
 * Settles the command line before anything is drawn: no arguments return nothing and let the toy
 * start, one exact option prints its answer on out and returns 0. Anything else names the refused
 * argument on err, followed by the usage.
 */
#include "app/command_line.h"

#include <cstring>

namespace {

constexpr const char* USAGE =
    "Usage: zephra [--help | --version]\n"
    "A small 3D flying car over the desktop, with an instrument panel beside it.\n"
    "\n"
    "  --help     print this help and exit\n"
    "  --version  print the version and exit\n"
    "\n"
    "Without options the toy starts on the display of $DISPLAY; one runs per display.\n"
    "Click the car or the panel, then press Esc to end it.\n";

}  // namespace

std::optional<int> AnswerCommandLine(int argc, const char* const* argv, std::FILE* out, std::FILE* err) {
    if (argc <= 1) return std::nullopt;
    const char* option = argv[1];
    if (argc == 2 && std::strcmp(option, "--help") == 0) {
        std::fputs(USAGE, out);
        return 0;
    }
    if (argc == 2 && std::strcmp(option, "--version") == 0) {
        std::fputs("zephra " ZEPHRA_VERSION "\n", out);
        return 0;
    }
    // Blames the word that is really wrong: "--bad extra" names --bad, while "--version extra"
    // names extra. argv[2] is read only when argc is at least 3.
    const char* refused = argc == 2 || (std::strcmp(option, "--help") != 0 && std::strcmp(option, "--version") != 0)
                              ? option
                              : argv[2];
    std::fprintf(err, "zephra: unknown option '%s'\n%s", refused, USAGE);
    return EXIT_USAGE;
}
