// The library's files: a markup text file (a path ending in "xml", in any case) and a
// packed little-endian file (every other path), and the identifier export.
//
// Loading replaces the whole library and tells the editor (see animation_editor.h); a
// file that cannot be read, or is not an animation file, leaves both as they were. In a
// broken markup file each broken pose or animation is skipped and the rest is read; a
// truncated packed file keeps its whole records. Saving never leaves a damaged file: on
// any failure the old one stays.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <system_error>

class CAnimationSystem;

inline constexpr const char* STARTUP_ANIMATION_FILE = "start_up.xml";
inline constexpr const char* ANIMATION_ENUM_FILE = "TZ_ANIMATIONS.txt";
inline constexpr std::size_t PACKED_POSE_BYTES = 240;
inline constexpr std::size_t PACKED_ANIMATION_BYTES = 132;
inline constexpr int PACKED_SLOTS = 8;  // packed files keep slots 0 to 7 only
inline constexpr int PACKED_NAME_UNITS = 28;
inline constexpr int READ_NAME_LENGTH = 27;  // names read from a file are cut to this

bool IsMarkupPath(const std::filesystem::path& path);

enum class LoadResult {
    Loaded,
    Unreadable,        // missing, not a regular file, or too large
    NotAnimationFile,  // read, but none of ours: the library stays as it was
    Interrupted,       // a quit signal came first: the library stays as it was
};

// False when the file could not be written completely; the library is unchanged.
bool SaveMarkup(const CAnimationSystem& system, const std::filesystem::path& path);
bool SavePacked(const CAnimationSystem& system, const std::filesystem::path& path);
LoadResult LoadMarkup(CAnimationSystem& system, const std::filesystem::path& path);
LoadResult LoadPacked(CAnimationSystem& system, const std::filesystem::path& path);
// By the kind the path names: the editor's save and load commands.
bool SaveAnimationFile(const CAnimationSystem& system, const std::filesystem::path& path);
LoadResult LoadAnimationFile(CAnimationSystem& system, const std::filesystem::path& path);
// "start_up.xml" of the working folder, once at start-up; without one the library is empty.
void LoadStartupFile(CAnimationSystem& system);
// "TZ_ANIMATIONS.txt" in the working folder: the animations' names and identifiers as a
// C enumeration.
bool ExportEnum(const CAnimationSystem& system, std::error_code* pFailure = nullptr);

// The files' contents, as they are written and read.
std::string MarkupText(const CAnimationSystem& system);
std::string PackedBytes(const CAnimationSystem& system);
std::string EnumText(const CAnimationSystem& system);
LoadResult ReadMarkupText(CAnimationSystem& system, std::string_view text);
LoadResult ReadPackedBytes(CAnimationSystem& system, std::span<const std::uint8_t> bytes);
