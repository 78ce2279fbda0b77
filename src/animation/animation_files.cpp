#include "animation/animation_files.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cwchar>
#include <limits>
#include <optional>
#include <sstream>
#include <unordered_map>

#include "animation/animation_system.h"
#include "markup/markup_reader.h"
#include "markup/markup_writer.h"
#include "markup/safe_save.h"
#include "platform/image.h"
#include "platform/process.h"
#include "platform/places.h"

namespace {

using markup::CloseStartTag;
using markup::EndTag;
using markup::StartTag;

constexpr std::string_view CRLF = markup::LINE_END;
constexpr std::size_t LINE_LENGTH = 499;
constexpr std::size_t LONG_LINE_LENGTH = 999;  // angle, lead and time lines
// Far more than any library of ours; a larger file is not one.
constexpr std::uint64_t MAX_PACKED_FILE_BYTES = 64u << 20;
// How many records are read between two looks at a quit request.
constexpr int RECORDS_PER_QUIT_CHECK = 256;

constexpr std::string_view ANIMATION_HEADER_START = "<?TZ_xml TZ_AI_AS";
constexpr std::string_view POSE_COUNT_TAG = "<Number of Poses>";
constexpr std::string_view ANIMATION_COUNT_TAG = "<Number of Animations>";
constexpr std::string_view POSE_START = "<pose>";
constexpr std::string_view ANIMATION_START = "<Segment>";

// The search for the terminator stops at NAME_LENGTH, so a completely filled array is not overrun.
// The view points into the array and is valid only as long as the array is.
std::wstring_view NameOf(const wchar_t (&name)[NAME_LENGTH]) { return {name, ::wcsnlen(name, NAME_LENGTH)}; }

// A line break inside a name would split its line of a markup file.
wchar_t WithoutLineBreak(wchar_t c) { return c == L'\r' || c == L'\n' ? L' ' : c; }

void SetName(wchar_t (&name)[NAME_LENGTH], std::wstring_view value) {
    std::fill(std::begin(name), std::end(name), L'\0');
    std::transform(value.begin(), value.begin() + std::min<std::size_t>(value.size(), READ_NAME_LENGTH), name,
                   WithoutLineBreak);
}

std::string NameText(const wchar_t (&name)[NAME_LENGTH]) {
    std::wstring text(NameOf(name));
    std::transform(text.begin(), text.end(), text.begin(), WithoutLineBreak);
    return markup::FileTextFromWide(text);
}

// What a file can carry of a real: a value that is not finite is read back as 0 by
// every reader, so infinities are kept as the largest finite value.
float Writable(float value) {
    if (std::isnan(value)) return 0.0f;
    return std::clamp(value, -std::numeric_limits<float>::max(), std::numeric_limits<float>::max());
}

std::string Real(float value) { return markup::FormatFixed(Writable(value), 7, 8); }

// A bone's text may take 40 characters: three values of at most 11 ("-99.9999924") and
// their separators. Larger angles are kept at the largest that fits, so that every
// value reaches the file whole.
constexpr float MAX_MARKUP_ANGLE = 99.99999f;

std::string AngleText(const CPose& pose) {
    std::string text;
    for (int i = 0; i < 3 * BONE_COUNT; ++i) {
        text += Real(std::clamp(pose.m_afAngles[i], -MAX_MARKUP_ANGLE, MAX_MARKUP_ANGLE));
        text += i % 3 == 2 ? ",  " : ", ";
    }
    return text;
}

// One element on its own line, after its indentation.
void WriteElement(markup::CMarkupWriter& writer, std::string_view indent, const char* name, std::string_view value) {
    writer << indent << StartTag(name) << CloseStartTag() << value << EndTag();
}

// Reals from a file: one that is not finite would poison every matrix it reaches.
float Finite(float value) { return std::isfinite(value) ? value : 0.0f; }

std::string_view Trimmed(std::string_view line) {
    const std::size_t first = line.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return line.substr(first, line.find_last_not_of(" \t") - first + 1);
}

// Whether the text starts with a number as atoi and atof read one. A value without one
// comes from a line out of its place.
bool HoldsNumber(std::string_view text) {
    text = text.substr(std::min(text.size(), text.find_first_not_of(" \t\v\f\r\n")));
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) text.remove_prefix(1);
    if (!text.empty() && text[0] == '.') text.remove_prefix(1);
    return !text.empty() && text[0] >= '0' && text[0] <= '9';
}

// The poses and animations of a file, read before any of them reaches the library, so
// that a file that turns out not to be one leaves the library alone.
struct ReadLibrary {
    std::vector<std::unique_ptr<CPose>> poses;
    std::vector<std::unique_ptr<CAnimation>> animations;
    // As FindPose: the first pose of an identifier, none for -1.
    std::unordered_map<std::int32_t, CPose*> firstWithId;

    void AddPose(std::unique_ptr<CPose> pose) {
        firstWithId.try_emplace(pose->m_nId, pose.get());
        poses.push_back(std::move(pose));
    }
    CPose* FindPose(std::int32_t id) const {
        const auto found = id == -1 ? firstWithId.end() : firstWithId.find(id);
        return found == firstWithId.end() ? nullptr : found->second;
    }
};

// Every so many records: whether a quit signal asks us to stop reading.
bool QuitBetweenRecords(std::size_t records) {
    return records % RECORDS_PER_QUIT_CHECK == 0 && platform::IsQuitRequested();
}

// Reads the lines of one file in order. Inside a record every value is taken by its
// line's position; a line missing, without its value or without the number it should
// hold marks the record broken. The starts of records and the counts are found by their
// tags, so that reading goes on after a broken record.
class RecordReader {
public:
    explicit RecordReader(std::string_view text) : m_lines(text) {}

    bool Skip() { return m_lines.Next(LINE_LENGTH).has_value(); }
    std::optional<std::string_view> Value(std::size_t maxLength = LINE_LENGTH) {
        const std::optional<std::string_view> line = m_lines.Next(maxLength);
        return line ? markup::LineValue(*line) : std::nullopt;
    }
    std::optional<int> Int() {
        const auto value = Value();
        return value && HoldsNumber(*value) ? std::optional<int>(markup::ParseInt(*value)) : std::nullopt;
    }
    std::optional<float> Real() {
        const auto value = Value(LONG_LINE_LENGTH);
        return value && HoldsNumber(*value) ? std::optional<float>(Finite(markup::ParseReal(*value))) : std::nullopt;
    }
    bool Name(wchar_t (&name)[NAME_LENGTH]) {
        const auto value = Value();
        if (value) SetName(name, markup::WideFromFileText(*value));
        return value.has_value();
    }
    bool Angles(float (&angles)[3 * BONE_COUNT]) {
        const auto value = Value(LONG_LINE_LENGTH);
        if (!value) return false;
        std::string_view rest = *value;
        for (float& angle : angles) {
            const std::size_t comma = rest.find(',');
            if (comma == std::string_view::npos || !HoldsNumber(rest.substr(0, comma))) return false;
            angle = Finite(markup::ParseReal(rest.substr(0, comma)));
            rest.remove_prefix(comma + 1);
        }
        return true;
    }

    // The first line, when it is the animation header or (the header lost) the pose count.
    bool Header() {
        const std::optional<std::string_view> line = Peek();
        if (!line) return false;
        if (Trimmed(*line).starts_with(ANIMATION_HEADER_START)) return Skip();
        return Trimmed(*line).starts_with(POSE_COUNT_TAG);
    }
    // The count of the tag, read from the next line that has it; the largest int when a
    // record starts first (a lost count line: every record is read); nothing when the
    // file ends first.
    std::optional<int> Count(std::string_view tag, std::string_view recordStart) {
        for (std::optional<std::string_view> line; (line = Peek()); Skip()) {
            if (Trimmed(*line).starts_with(tag)) return Int().value_or(0);
            if (Trimmed(*line) == recordStart) return std::numeric_limits<int>::max();
        }
        return std::nullopt;
    }
    // Moves to the next line that starts a record, stopping at a line that starts
    // something else; false when there is no such record.
    bool NextRecord(std::string_view start, std::initializer_list<std::string_view> stops) {
        for (std::optional<std::string_view> line; (line = Peek()); Skip()) {
            const std::string_view trimmed = Trimmed(*line);
            if (trimmed == start) return true;
            for (std::string_view stop : stops)
                if (trimmed.starts_with(stop)) return false;
        }
        return false;
    }

private:
    std::optional<std::string_view> Peek() const {
        markup::MarkupLines ahead = m_lines;
        return ahead.Next(LONG_LINE_LENGTH);
    }

    markup::MarkupLines m_lines;
};

// A pose from its start line; its end line is left for the search of the next record.
std::unique_ptr<CPose> ReadMarkupPose(RecordReader& in) {
    auto pose = CAnimationSystem::NewPose();
    if (!in.Skip() || !in.Name(pose->m_szName)) return nullptr;
    const std::optional<int> id = in.Int();
    if (!id || !in.Angles(pose->m_afAngles)) return nullptr;
    pose->m_nId = *id;
    return pose;
}

std::unique_ptr<CAnimation> ReadMarkupAnimation(const ReadLibrary& library, RecordReader& in) {
    auto animation = std::make_unique<CAnimation>();
    if (!in.Skip() || !in.Name(animation->m_szName)) return nullptr;
    const std::optional<int> id = in.Int();
    const std::optional<float> leadIn = id ? in.Real() : std::nullopt;
    const std::optional<float> leadOut = leadIn ? in.Real() : std::nullopt;
    if (!leadOut || !in.Skip()) return nullptr;
    animation->m_nId = *id;
    animation->m_fLeadIn = *leadIn;
    animation->m_fLeadOut = *leadOut;
    for (int k = 0; k < SLOT_COUNT; ++k) {
        CPoseSlot& slot = animation->m_aSlots[std::size_t(k)];
        if (!in.Skip()) return nullptr;  // the slot's pose name: the identifier decides
        const std::optional<int> poseId = in.Int();
        const std::optional<float> time = poseId ? in.Real() : std::nullopt;
        // The empty line between two slots.
        if (!time || (k < SLOT_COUNT - 1 && !in.Skip())) return nullptr;
        slot.m_nPoseId = *poseId;
        slot.m_pPose = library.FindPose(*poseId);
        slot.m_fTime = *time;
    }
    return animation;
}

// The library of a markup text: Loaded, or why there is none.
LoadResult ParseMarkup(std::string_view text, ReadLibrary& library) {
    RecordReader in(text);
    if (!in.Header()) return LoadResult::NotAnimationFile;
    const std::optional<int> poseCount = in.Count(POSE_COUNT_TAG, POSE_START);
    if (!poseCount) return LoadResult::NotAnimationFile;
    if (*poseCount <= 0) return LoadResult::Loaded;  // without poses the animations are not read
    std::size_t records = 0;
    for (int i = 0; i < *poseCount && in.NextRecord(POSE_START, {ANIMATION_COUNT_TAG, ANIMATION_START}); ++i) {
        if (QuitBetweenRecords(++records)) return LoadResult::Interrupted;
        if (std::unique_ptr<CPose> pose = ReadMarkupPose(in)) library.AddPose(std::move(pose));
    }
    // As in a file without poses, and as a save of the library would then write it.
    if (library.poses.empty()) return LoadResult::Loaded;
    const int animationCount = in.Count(ANIMATION_COUNT_TAG, ANIMATION_START).value_or(0);
    for (int i = 0; i < animationCount && in.NextRecord(ANIMATION_START, {}); ++i) {
        if (QuitBetweenRecords(++records)) return LoadResult::Interrupted;
        if (std::unique_ptr<CAnimation> animation = ReadMarkupAnimation(library, in))
            library.animations.push_back(std::move(animation));
    }
    return LoadResult::Loaded;
}

// Replaces the library with what was read and fills the editor's lists. The packed
// reader also shows its first animation, stopped on slot 0.
void Replace(CAnimationSystem& system, ReadLibrary&& library, bool selectFirstAnimation) {
    system.Clear();
    system.Editor().EmptyEditorLists();
    for (auto& pose : library.poses) {
        system.NoteLoadedPoseId(pose->m_nId);
        system.Editor().AddPoseToLists(*system.AddPose(std::move(pose)));
    }
    if (CPose* pose = system.Editor().SelectedListPose()) system.Editor().ShowPose(*pose);
    for (auto& animation : library.animations)
        system.Editor().AddAnimationToList(*system.AddAnimation(std::move(animation)));
    if (selectFirstAnimation && !system.m_Animations.empty()) {
        system.Editor().SelectAnimation(0);
        system.Stop();
    }
}

// --- Packed ------------------------------------------------------------------------

class PackedWriter {
public:
    // Lowest byte first on every machine: 0x01020304 is stored as 04 03 02 01.
    void U32(std::uint32_t value) {
        for (int i = 0; i < 4; ++i) m_bytes.push_back(char((value >> (8 * i)) & 0xFF));
    }
    void I32(std::int32_t value) { U32(std::uint32_t(value)); }
    // Stores the bit pattern unchanged; replacing values that are not finite is left to
    // PackedReader::Float.
    void Float(float value) {
        std::uint32_t bits;
        std::memcpy(&bits, &value, 4);
        U32(bits);
    }
    // UTF-16, zero-filled; a name of 28 units has no terminator.
    void Name(const wchar_t (&name)[NAME_LENGTH]) {
        std::u16string units;
        for (wchar_t c : NameOf(name)) {
            const char32_t code = char32_t(c);
            // Where wchar_t is 32 bits wide, a character beyond 0xFFFF becomes two units: 0x1F600
            // gives 0xD83D and 0xDE00. Where it is 16 bits wide, the units are already in this
            // form and take the other branch.
            if (code >= 0x10000 && code <= 0x10FFFF) {
                units.push_back(char16_t(0xD800 + ((code - 0x10000) >> 10)));
                units.push_back(char16_t(0xDC00 + ((code - 0x10000) & 0x3FF)));
            } else {
                units.push_back(code > 0x10FFFF ? u'\uFFFD' : char16_t(code));
            }
        }
        // Pads a short name and cuts a long one, so every name takes 28 × 2 = 56 bytes. The fixed
        // record sizes depend on that.
        units.resize(PACKED_NAME_UNITS, u'\0');
        // A pair cut in half by the limit is dropped rather than left as a lone surrogate.
        if (units.back() >= 0xD800 && units.back() < 0xDC00) units.back() = u'\0';
        for (char16_t unit : units) {
            m_bytes.push_back(char(unit & 0xFF));
            m_bytes.push_back(char(unit >> 8));
        }
    }
    std::string m_bytes;
};

class PackedReader {
public:
    explicit PackedReader(std::span<const std::uint8_t> bytes) : m_bytes(bytes) {}

    // Subtracts instead of adding the count to the position, so a huge count cannot overflow the
    // test. The position must never pass the end, or the difference would wrap.
    bool Has(std::size_t count) const { return m_bytes.size() - m_nPosition >= count; }
    // Does not check the length; as with the other reading methods, the caller must have asked Has
    // for the whole record first.
    std::uint32_t U32() {
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i) value |= std::uint32_t(m_bytes[m_nPosition + i]) << (8 * i);
        m_nPosition += 4;
        return value;
    }
    std::int32_t I32() { return std::int32_t(U32()); }
    float Float() {
        const std::uint32_t bits = U32();
        float value;
        std::memcpy(&value, &bits, 4);
        return Finite(value);
    }
    void Name(wchar_t (&name)[NAME_LENGTH]) {
        std::u16string units;
        for (int i = 0; i < PACKED_NAME_UNITS; ++i) {
            const char16_t unit = char16_t(m_bytes[m_nPosition] | (m_bytes[m_nPosition + 1] << 8));
            m_nPosition += 2;
            if (unit == 0) {
                // Skips the units after the terminator so that 56 bytes are consumed in every
                // case. With the zero at i = 3, 8 bytes are read and 2 × 24 = 48 skipped.
                m_nPosition += 2 * (PACKED_NAME_UNITS - 1 - i);
                break;
            }
            units.push_back(unit);
        }
        std::wstring wide;
        for (std::size_t i = 0; i < units.size(); ++i) {
            char32_t code = units[i];
            // Reverses the writer's split: 0xD83D and 0xDE00 give 0x10000 + 0xF400 + 0x200 =
            // 0x1F600, and ++i consumes the second unit. A half without its partner becomes
            // 0xFFFD.
            if (code >= 0xD800 && code < 0xDC00 && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] < 0xE000)
                code = 0x10000 + ((code - 0xD800) << 10) + (units[++i] - 0xDC00);
            else if (code >= 0xD800 && code < 0xE000)
                code = 0xFFFD;
            wide.push_back(wchar_t(code));
        }
        SetName(name, wide);
    }

private:
    std::span<const std::uint8_t> m_bytes;
    std::size_t m_nPosition = 0;
};

LoadResult ParsePacked(std::span<const std::uint8_t> bytes, ReadLibrary& library) {
    PackedReader in(bytes);
    if (!in.Has(4)) return LoadResult::NotAnimationFile;
    const std::uint32_t poseCount = in.U32();
    if (poseCount == 0) return LoadResult::Loaded;
    std::size_t records = 0;
    for (std::uint32_t i = 0; i < poseCount && in.Has(PACKED_POSE_BYTES); ++i) {
        if (QuitBetweenRecords(++records)) return LoadResult::Interrupted;
        auto pose = CAnimationSystem::NewPose();
        in.Name(pose->m_szName);
        pose->m_nId = in.I32();
        for (float& angle : pose->m_afAngles) angle = in.Float();
        library.AddPose(std::move(pose));
    }
    // Only a complete pose list is followed by the animation count.
    if (library.poses.size() != poseCount || !in.Has(4)) return LoadResult::Loaded;
    const std::uint32_t animationCount = in.U32();
    for (std::uint32_t i = 0; i < animationCount && in.Has(PACKED_ANIMATION_BYTES); ++i) {
        if (QuitBetweenRecords(++records)) return LoadResult::Interrupted;
        auto animation = std::make_unique<CAnimation>();
        in.Name(animation->m_szName);
        animation->m_nId = in.I32();
        animation->m_fLeadIn = in.Float();
        animation->m_fLeadOut = in.Float();
        for (int k = 0; k < PACKED_SLOTS; ++k) {
            CPoseSlot& slot = animation->m_aSlots[std::size_t(k)];
            slot.m_nPoseId = in.I32();
            slot.m_pPose = library.FindPose(slot.m_nPoseId);
            slot.m_fTime = in.Float();
        }
        library.animations.push_back(std::move(animation));
    }
    return LoadResult::Loaded;
}

}  // namespace

// Compares the last three characters only, without asking for a dot. Setting bit 0x20 maps a
// capital letter to its small one, so "XML" and "Xml" match too.
bool IsMarkupPath(const std::filesystem::path& path) {
    const std::string text = path.string();
    if (text.size() < 3) return false;
    const std::string_view last(text.data() + text.size() - 3, 3);
    return (last[0] | 0x20) == 'x' && (last[1] | 0x20) == 'm' && (last[2] | 0x20) == 'l';
}

std::string MarkupText(const CAnimationSystem& system) {
    std::ostringstream out;
    markup::CMarkupWriter writer(out);
    writer << markup::AnimationHeader();
    WriteElement(writer, "", "Number of Poses", std::to_string(system.m_Poses.size()));
    for (const auto& pose : system.m_Poses) {
        writer << StartTag("pose") << CloseStartTag() << CRLF;
        WriteElement(writer, "        ", "pose_name", NameText(pose->m_szName));
        WriteElement(writer, "        ", "pose_id", std::to_string(pose->m_nId));
        WriteElement(writer, "        ", "pose_vecs", AngleText(*pose));
        writer << EndTag("pose");
    }
    WriteElement(writer, "", "Number of Animations", std::to_string(system.m_Animations.size()));
    for (const auto& animation : system.m_Animations) {
        writer << StartTag("Segment") << CloseStartTag() << CRLF;
        WriteElement(writer, "    ", "animation_name", NameText(animation->m_szName));
        WriteElement(writer, "    ", "animation_id", std::to_string(animation->m_nId));
        WriteElement(writer, "    ", "lead_in", Real(animation->m_fLeadIn));
        WriteElement(writer, "    ", "lead_out", Real(animation->m_fLeadOut));
        writer << "    " << StartTag("poses") << CloseStartTag() << CRLF;
        for (int k = 0; k < SLOT_COUNT; ++k) {
            const CPoseSlot& slot = animation->m_aSlots[k];
            const std::string name = slot.m_pPose ? NameText(slot.m_pPose->m_szName) : "NONE";
            WriteElement(writer, "        ", "pose_name", name);
            WriteElement(writer, "        ", "pose_id", std::to_string(slot.m_nPoseId));
            WriteElement(writer, "        ", "pose_time", Real(slot.m_fTime));
            if (k < SLOT_COUNT - 1) writer << CRLF;
        }
        writer << "    " << EndTag("poses");
        writer << EndTag("Segment");
    }
    writer.Finish();
    return out.str();
}

LoadResult ReadMarkupText(CAnimationSystem& system, std::string_view text) {
    ReadLibrary library;
    const LoadResult result = ParseMarkup(text, library);
    if (result == LoadResult::Loaded) Replace(system, std::move(library), false);
    return result;
}

std::string PackedBytes(const CAnimationSystem& system) {
    PackedWriter out;
    out.U32(std::uint32_t(system.m_Poses.size()));
    for (const auto& pose : system.m_Poses) {
        out.Name(pose->m_szName);
        out.I32(pose->m_nId);
        for (float angle : pose->m_afAngles) out.Float(Writable(angle));
    }
    out.U32(std::uint32_t(system.m_Animations.size()));
    for (const auto& animation : system.m_Animations) {
        out.Name(animation->m_szName);
        out.I32(animation->m_nId);
        out.Float(Writable(animation->m_fLeadIn));
        out.Float(Writable(animation->m_fLeadOut));
        for (int k = 0; k < PACKED_SLOTS; ++k) {
            out.I32(animation->m_aSlots[k].m_nPoseId);
            out.Float(Writable(animation->m_aSlots[k].m_fTime));
        }
    }
    return std::move(out.m_bytes);
}

LoadResult ReadPackedBytes(CAnimationSystem& system, std::span<const std::uint8_t> bytes) {
    ReadLibrary library;
    const LoadResult result = ParsePacked(bytes, library);
    if (result == LoadResult::Loaded) Replace(system, std::move(library), true);
    return result;
}

std::string EnumText(const CAnimationSystem& system) {
    std::string text = "enum _TZ_Animations_V002\r\n{\r\n";
    for (const auto& animation : system.m_Animations)
        text += "   " + NameText(animation->m_szName) + " = " + std::to_string(animation->m_nId) + ",\r\n";
    return text + "};\r\n";
}

bool SaveMarkup(const CAnimationSystem& system, const std::filesystem::path& path) {
    return markup::SaveFileSafely(path, MarkupText(system));
}

bool SavePacked(const CAnimationSystem& system, const std::filesystem::path& path) {
    return markup::SaveFileSafely(path, PackedBytes(system));
}

LoadResult LoadMarkup(CAnimationSystem& system, const std::filesystem::path& path) {
    const std::optional<std::string> text = markup::ReadMarkupFile(path);
    return text ? ReadMarkupText(system, *text) : LoadResult::Unreadable;
}

LoadResult LoadPacked(CAnimationSystem& system, const std::filesystem::path& path) {
    const std::optional<std::vector<std::uint8_t>> bytes = platform::ReadFileBytes(path, MAX_PACKED_FILE_BYTES);
    return bytes ? ReadPackedBytes(system, *bytes) : LoadResult::Unreadable;
}

bool SaveAnimationFile(const CAnimationSystem& system, const std::filesystem::path& path) {
    return IsMarkupPath(path) ? SaveMarkup(system, path) : SavePacked(system, path);
}

LoadResult LoadAnimationFile(CAnimationSystem& system, const std::filesystem::path& path) {
    return IsMarkupPath(path) ? LoadMarkup(system, path) : LoadPacked(system, path);
}

// A missing start-up file leaves the library empty, as it is at start.
void LoadStartupFile(CAnimationSystem& system) {
    LoadMarkup(system, platform::FindDataFile(STARTUP_ANIMATION_FILE));
}

bool ExportEnum(const CAnimationSystem& system, std::error_code* pFailure) {
    return markup::SaveFileSafely(ANIMATION_ENUM_FILE, EnumText(system), markup::FileAccess::Everyone, pFailure);
}
