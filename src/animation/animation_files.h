// The library's files: a markup text file (a path ending in "xml", in any case) and a
// packed little-endian file (every other path), and the identifier export.
//
// Loading replaces the whole library and tells the editor (see animation_editor.h).
// Broken or truncated files are read up to the first broken pose or animation; what came
// before it is kept. Saving never leaves a damaged file: on any failure the old one stays.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

class CAnimationSystem;

inline constexpr const char* STARTUP_ANIMATION_FILE = "start_up.xml";
inline constexpr const char* ANIMATION_ENUM_FILE = "TZ_ANIMATIONS.txt";
inline constexpr std::size_t PACKED_POSE_BYTES = 240;
inline constexpr std::size_t PACKED_ANIMATION_BYTES = 132;
inline constexpr int PACKED_SLOTS = 8;  // packed files keep slots 0 to 7 only
inline constexpr int PACKED_NAME_UNITS = 28;
inline constexpr int READ_NAME_LENGTH = 27;  // names read from a file are cut to this

bool IsMarkupPath(const std::filesystem::path& path);

// False when the file could not be written completely; the library is unchanged.
bool SaveMarkup(const CAnimationSystem& system, const std::filesystem::path& path);
bool SavePacked(const CAnimationSystem& system, const std::filesystem::path& path);
// A file that cannot be read leaves the library empty.
void LoadMarkup(CAnimationSystem& system, const std::filesystem::path& path);
void LoadPacked(CAnimationSystem& system, const std::filesystem::path& path);
// By the kind the path names: the editor's save and load commands.
bool SaveAnimationFile(const CAnimationSystem& system, const std::filesystem::path& path);
void LoadAnimationFile(CAnimationSystem& system, const std::filesystem::path& path);
// "start_up.xml" of the working folder, once at start-up.
void LoadStartupFile(CAnimationSystem& system);
// "TZ_ANIMATIONS.txt" in the working folder: the animations' names and identifiers as a
// C enumeration.
bool ExportEnum(const CAnimationSystem& system);

// The files' contents, as they are written and read.
std::string MarkupText(const CAnimationSystem& system);
std::string PackedBytes(const CAnimationSystem& system);
std::string EnumText(const CAnimationSystem& system);
void ReadMarkupText(CAnimationSystem& system, std::string_view text);
void ReadPackedBytes(CAnimationSystem& system, std::span<const std::uint8_t> bytes);
