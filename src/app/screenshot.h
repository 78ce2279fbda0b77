// F11's picture of the car popup: a 24-bit bitmap "screen.bmp" in the working folder.
#pragma once

#include <optional>
#include <string>

#include "platform/device.h"

constexpr const char* SCREENSHOT_FILE = "screen.bmp";

// Writes the system-memory picture as a bottom-up 24-bit bitmap. On failure returns the
// text that says so; nothing is written then.
std::optional<std::string> WriteScreenshot(const platform::Surface& picture, const char* fileName);

// Writes the car's picture to SCREENSHOT_FILE and prints the file's path on standard
// output; a failure is reported on standard error.
void Screenshot(const platform::Surface& picture);
