// The toy's few options: --help and --version answer and end; anything else is refused.
#pragma once

#include <cstdio>
#include <optional>

inline constexpr int EXIT_USAGE = 2;

// The exit code when the command line asks for no toy (an answer, or a refusal with the
// usage on err); nothing when the toy is to start.
std::optional<int> AnswerCommandLine(int argc, const char* const* argv, std::FILE* out, std::FILE* err);
