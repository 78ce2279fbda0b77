#pragma once

#include <string>
#include <vector>

// One thing a run did not remove, and why: a name it keeps on purpose, an error of the
// system, or a place it could not look in.
struct LeftBehind {
    std::string what;
    std::string why;
};

inline constexpr int EXIT_REMOVED = 1;
inline constexpr int EXIT_CANCELLED = 2;
inline constexpr int EXIT_PARTLY_REMOVED = 3;

inline constexpr const char* KEPT_DOT_NAME = "kept, as its name begins with '.'";

// How many of the things left behind the result names; the rest are counted.
inline constexpr std::size_t RESULT_LINES = 10;

// "what: why", as the result names one thing left behind.
std::string LeftBehindLine(const LeftBehind& entry);

int ExitCodeFor(const std::vector<LeftBehind>& left);

// The result's text: the success notice when nothing was left, else what stayed and why.
std::string ResultText(const std::vector<LeftBehind>& left);
