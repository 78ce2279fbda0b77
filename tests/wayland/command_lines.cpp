/*
 * Reads commands line by line, splits them at white space and either sleeps or calls the handler,
 * keeping going after a failed command but remembering it in the exit status.
 */
#include "command_lines.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <sstream>

#include "wayland_globals.h"

namespace wltools {

namespace {

Words Split(const std::string& line) {
    std::istringstream in(line);
    Words words;
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

std::string Sleep(const Words& words) {
    long ms = 0;
    if (words.size() != 2 || !ParseInteger(words[1], ms) || ms < 0) return "usage: sleep MILLISECONDS";
    // 1500 ms becomes 1 s and 500000000 ns, as nanosleep refuses a nanosecond part of a full
    // second or more.
    const timespec pause{ms / 1000, (ms % 1000) * 1000000};
    nanosleep(&pause, nullptr);
    return {};
}

}  // namespace

int RunCommands(wl_display* display, const CommandHandler& handler) {
    int status = 0;
    for (std::string line; std::getline(std::cin, line);) {
        const Words words = Split(line);
        if (words.empty() || words[0][0] == '#') continue;
        const std::string error = words[0] == "sleep" ? Sleep(words) : handler(words);
        if (wl_display_roundtrip(display) < 0) Die("the compositor closed the connection");
        if (error.empty()) {
            std::puts("ok");
        } else {
            std::printf("error: %s\n", error.c_str());
            status = 1;
        }
        // Output to a pipe is buffered in blocks, so without this a script would wait for an
        // answer still held here.
        std::fflush(stdout);
    }
    return status;
}

bool ParseInteger(const std::string& text, long& value) {
    if (text.empty()) return false;
    char* end = nullptr;
    value = std::strtol(text.c_str(), &end, 10);
    return *end == '\0';
}

}  // namespace wltools
