// Reads the .x file format (text, binary and MSZIP-compressed binary, 32- or 64-bit
// floats) into a tree of data objects. Template declarations are skipped; the data
// of each object is kept as flat lists of its numbers and strings, because every
// template the loader interprets is fixed-size or count-prefixed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace models {

struct XDataObject {
    std::string type;          // template name, e.g. "Frame"; empty for a reference
    std::string name;          // instance name, or the referenced name of a reference
    bool bReference = false;   // "{ Name }" inside another object
    std::vector<double> numbers;
    std::vector<std::string> strings;
    std::vector<XDataObject> children;  // nested objects and references, in file order
};

struct XDocument {
    std::vector<XDataObject> objects;  // top-level data objects in file order
};

// Limits that keep hostile files from exhausting the stack or memory.
// A real model is a few megabytes and a few thousand objects; the limits leave
// ample room while keeping the parsed form of a hostile file to a few hundred MiB.
inline constexpr int MAX_OBJECT_DEPTH = 64;
inline constexpr std::size_t MAX_OBJECTS = 1u << 20;
inline constexpr std::size_t MAX_FILE_BYTES = 64u << 20;  // also the limit of an expanded file

// Empty result when the bytes are not a well-formed .x file.
std::optional<XDocument> ParseXFile(std::span<const std::uint8_t> bytes);

// Expands an MSZIP-compressed file ("tzip"/"bzip") to the equivalent uncompressed
// file, header included; empty result on any inconsistency.
std::optional<std::vector<std::uint8_t>> DecompressXFile(std::span<const std::uint8_t> bytes);

}  // namespace models
