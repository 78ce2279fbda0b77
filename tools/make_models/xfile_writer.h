// Writes a frame hierarchy as a text .x file ("xof 0303txt 0032").
#pragma once

#include <filesystem>
#include <string>

#include "frames.h"

namespace make_models {

std::string XFileText(const Frame& root);
bool WriteXFile(const std::filesystem::path& path, const Frame& root);

}  // namespace make_models
