#include "animation/animation_files.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cwchar>
#include <optional>
#include <sstream>

#include "animation/animation_system.h"
#include "markup/markup_reader.h"
#include "markup/markup_writer.h"
#include "markup/safe_save.h"
#include "platform/image.h"
#include "platform/places.h"

namespace {

using markup::CloseStartTag;
using markup::EndTag;
using markup::StartTag;

constexpr std::string_view CRLF = markup::LINE_END;
constexpr std::size_t LINE_LENGTH = 499;
constexpr std::size_t LONG_LINE_LENGTH = 999;  // angle, lead and time lines
constexpr std::size_t BONE_TEXT_LENGTH = 40;
// Far more than any library of ours; a larger file is not one.
constexpr std::uint64_t MAX_PACKED_FILE_BYTES = 64u << 20;

std::wstring_view NameOf(const wchar_t (&name)[NAME_LENGTH]) { return {name, ::wcsnlen(name, NAME_LENGTH)}; }

void SetName(wchar_t (&name)[NAME_LENGTH], std::wstring_view value) {
    std::fill(std::begin(name), std::end(name), L'\0');
    std::copy_n(value.begin(), std::min<std::size_t>(value.size(), READ_NAME_LENGTH), name);
}

std::string Real(float value) { return markup::FormatFixed(value, 7, 8); }

std::string AngleText(const CPose& pose) {
    std::string text;
    for (int b = 0; b < BONE_COUNT; ++b) {
        const float* angles = &pose.m_afAngles[3 * b];
        std::string bone = Real(angles[0]) + ", " + Real(angles[1]) + ", " + Real(angles[2]) + ",  ";
        text += bone.substr(0, BONE_TEXT_LENGTH);
    }
    return text;
}

// One element on its own line, after its indentation.
void WriteElement(markup::CMarkupWriter& writer, std::string_view indent, const char* name, std::string_view value) {
    writer << indent << StartTag(name) << CloseStartTag() << value << EndTag();
}

// Reals from a file: one that is not finite would poison every matrix it reaches.
float Finite(float value) { return std::isfinite(value) ? value : 0.0f; }

// Reads the lines of one file in order; any line missing or without its value marks the
// record being read as broken.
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
        return value ? std::optional<int>(markup::ParseInt(*value)) : std::nullopt;
    }
    std::optional<float> Real() {
        const auto value = Value(LONG_LINE_LENGTH);
        return value ? std::optional<float>(Finite(markup::ParseReal(*value))) : std::nullopt;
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
            if (comma == std::string_view::npos) return false;
            angle = Finite(markup::ParseReal(rest.substr(0, comma)));
            rest.remove_prefix(comma + 1);
        }
        return true;
    }

private:
    markup::MarkupLines m_lines;
};

void BeginLoad(CAnimationSystem& system) {
    system.Clear();
    system.Editor().EmptyEditorLists();
}

void ShowSelectedPose(CAnimationSystem& system) {
    if (CPose* pose = system.Editor().SelectedListPose()) system.Editor().ShowPose(*pose);
}

std::unique_ptr<CPose> ReadMarkupPose(CAnimationSystem& system, RecordReader& in) {
    auto pose = CAnimationSystem::NewPose();
    if (!in.Skip() || !in.Name(pose->m_szName)) return nullptr;
    const std::optional<int> id = in.Int();
    if (!id) return nullptr;
    pose->m_nId = *id;
    system.NoteLoadedPoseId(*id);
    if (!in.Angles(pose->m_afAngles) || !in.Skip()) return nullptr;
    return pose;
}

std::unique_ptr<CAnimation> ReadMarkupAnimation(CAnimationSystem& system, RecordReader& in) {
    auto animation = std::make_unique<CAnimation>();
    if (!in.Skip() || !in.Name(animation->m_szName)) return nullptr;
    const std::optional<int> id = in.Int();
    const std::optional<float> leadIn = id ? in.Real() : std::nullopt;
    const std::optional<float> leadOut = leadIn ? in.Real() : std::nullopt;
    if (!leadOut || !in.Skip()) return nullptr;
    animation->m_nId = *id;
    animation->m_fLeadIn = *leadIn;
    animation->m_fLeadOut = *leadOut;
    for (CPoseSlot& slot : animation->m_aSlots) {
        if (!in.Skip()) return nullptr;  // the slot's pose name: the identifier decides
        const std::optional<int> poseId = in.Int();
        const std::optional<float> time = poseId ? in.Real() : std::nullopt;
        if (!time || !in.Skip()) return nullptr;
        slot.m_nPoseId = *poseId;
        slot.m_pPose = system.FindPose(*poseId);
        slot.m_fTime = *time;
    }
    if (!in.Skip()) return nullptr;
    return animation;
}

// --- Packed ------------------------------------------------------------------------

class PackedWriter {
public:
    void U32(std::uint32_t value) {
        for (int i = 0; i < 4; ++i) m_bytes.push_back(char((value >> (8 * i)) & 0xFF));
    }
    void I32(std::int32_t value) { U32(std::uint32_t(value)); }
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
            if (code >= 0x10000 && code <= 0x10FFFF) {
                units.push_back(char16_t(0xD800 + ((code - 0x10000) >> 10)));
                units.push_back(char16_t(0xDC00 + ((code - 0x10000) & 0x3FF)));
            } else {
                units.push_back(code > 0x10FFFF ? u'\uFFFD' : char16_t(code));
            }
        }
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

    bool Has(std::size_t count) const { return m_bytes.size() - m_nPosition >= count; }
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
                m_nPosition += 2 * (PACKED_NAME_UNITS - 1 - i);
                break;
            }
            units.push_back(unit);
        }
        std::wstring wide;
        for (std::size_t i = 0; i < units.size(); ++i) {
            char32_t code = units[i];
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

}  // namespace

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
        WriteElement(writer, "        ", "pose_name", markup::FileTextFromWide(NameOf(pose->m_szName)));
        WriteElement(writer, "        ", "pose_id", std::to_string(pose->m_nId));
        WriteElement(writer, "        ", "pose_vecs", AngleText(*pose));
        writer << EndTag("pose");
    }
    WriteElement(writer, "", "Number of Animations", std::to_string(system.m_Animations.size()));
    for (const auto& animation : system.m_Animations) {
        writer << StartTag("Segment") << CloseStartTag() << CRLF;
        WriteElement(writer, "    ", "animation_name", markup::FileTextFromWide(NameOf(animation->m_szName)));
        WriteElement(writer, "    ", "animation_id", std::to_string(animation->m_nId));
        WriteElement(writer, "    ", "lead_in", Real(animation->m_fLeadIn));
        WriteElement(writer, "    ", "lead_out", Real(animation->m_fLeadOut));
        writer << "    " << StartTag("poses") << CloseStartTag() << CRLF;
        for (int k = 0; k < SLOT_COUNT; ++k) {
            const CPoseSlot& slot = animation->m_aSlots[k];
            const std::string name = slot.m_pPose ? markup::FileTextFromWide(NameOf(slot.m_pPose->m_szName)) : "NONE";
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

void ReadMarkupText(CAnimationSystem& system, std::string_view text) {
    BeginLoad(system);
    RecordReader in(text);
    if (!in.Skip()) return;  // the header, not interpreted
    const std::optional<int> poseCount = in.Int();
    if (!poseCount || *poseCount <= 0) return;
    bool broken = false;
    for (int i = 0; i < *poseCount && !broken; ++i) {
        std::unique_ptr<CPose> pose = ReadMarkupPose(system, in);
        broken = !pose;
        if (pose) system.Editor().AddPoseToLists(*system.AddPose(std::move(pose)));
    }
    ShowSelectedPose(system);
    if (broken) return;
    const std::optional<int> animationCount = in.Int();
    if (!animationCount) return;
    for (int i = 0; i < *animationCount; ++i) {
        std::unique_ptr<CAnimation> animation = ReadMarkupAnimation(system, in);
        if (!animation) break;
        system.Editor().AddAnimationToList(*system.AddAnimation(std::move(animation)));
    }
}

std::string PackedBytes(const CAnimationSystem& system) {
    PackedWriter out;
    out.U32(std::uint32_t(system.m_Poses.size()));
    for (const auto& pose : system.m_Poses) {
        out.Name(pose->m_szName);
        out.I32(pose->m_nId);
        for (float angle : pose->m_afAngles) out.Float(angle);
    }
    out.U32(std::uint32_t(system.m_Animations.size()));
    for (const auto& animation : system.m_Animations) {
        out.Name(animation->m_szName);
        out.I32(animation->m_nId);
        out.Float(animation->m_fLeadIn);
        out.Float(animation->m_fLeadOut);
        for (int k = 0; k < PACKED_SLOTS; ++k) {
            out.I32(animation->m_aSlots[k].m_nPoseId);
            out.Float(animation->m_aSlots[k].m_fTime);
        }
    }
    return std::move(out.m_bytes);
}

void ReadPackedBytes(CAnimationSystem& system, std::span<const std::uint8_t> bytes) {
    BeginLoad(system);
    PackedReader in(bytes);
    if (!in.Has(4)) return;
    const std::uint32_t poseCount = in.U32();
    if (poseCount == 0) return;
    for (std::uint32_t i = 0; i < poseCount && in.Has(PACKED_POSE_BYTES); ++i) {
        auto pose = CAnimationSystem::NewPose();
        in.Name(pose->m_szName);
        pose->m_nId = in.I32();
        system.NoteLoadedPoseId(pose->m_nId);
        for (float& angle : pose->m_afAngles) angle = in.Float();
        system.Editor().AddPoseToLists(*system.AddPose(std::move(pose)));
    }
    ShowSelectedPose(system);
    // Only a complete pose list is followed by the animation count.
    if (system.m_Poses.size() == poseCount && in.Has(4)) {
        const std::uint32_t animationCount = in.U32();
        for (std::uint32_t i = 0; i < animationCount && in.Has(PACKED_ANIMATION_BYTES); ++i) {
            auto animation = std::make_unique<CAnimation>();
            in.Name(animation->m_szName);
            animation->m_nId = in.I32();
            animation->m_fLeadIn = in.Float();
            animation->m_fLeadOut = in.Float();
            for (int k = 0; k < PACKED_SLOTS; ++k) {
                CPoseSlot& slot = animation->m_aSlots[k];
                slot.m_nPoseId = in.I32();
                slot.m_pPose = system.FindPose(slot.m_nPoseId);
                slot.m_fTime = in.Float();
            }
            system.Editor().AddAnimationToList(*system.AddAnimation(std::move(animation)));
        }
    }
    system.Editor().SelectAnimation(0);
    system.Stop();
}

std::string EnumText(const CAnimationSystem& system) {
    std::string text = "enum _TZ_Animations_V002\r\n{\r\n";
    for (const auto& animation : system.m_Animations)
        text += "   " + markup::FileTextFromWide(NameOf(animation->m_szName)) + " = " + std::to_string(animation->m_nId) + ",\r\n";
    return text + "};\r\n";
}

bool SaveMarkup(const CAnimationSystem& system, const std::filesystem::path& path) {
    return markup::SaveFileSafely(path, MarkupText(system));
}

bool SavePacked(const CAnimationSystem& system, const std::filesystem::path& path) {
    return markup::SaveFileSafely(path, PackedBytes(system));
}

void LoadMarkup(CAnimationSystem& system, const std::filesystem::path& path) {
    const std::optional<std::string> text = markup::ReadMarkupFile(path);
    ReadMarkupText(system, text ? std::string_view(*text) : std::string_view());
}

void LoadPacked(CAnimationSystem& system, const std::filesystem::path& path) {
    const std::optional<std::vector<std::uint8_t>> bytes = platform::ReadFileBytes(path, MAX_PACKED_FILE_BYTES);
    ReadPackedBytes(system, bytes ? std::span<const std::uint8_t>(*bytes) : std::span<const std::uint8_t>());
}

bool SaveAnimationFile(const CAnimationSystem& system, const std::filesystem::path& path) {
    return IsMarkupPath(path) ? SaveMarkup(system, path) : SavePacked(system, path);
}

void LoadAnimationFile(CAnimationSystem& system, const std::filesystem::path& path) {
    if (IsMarkupPath(path))
        LoadMarkup(system, path);
    else
        LoadPacked(system, path);
}

void LoadStartupFile(CAnimationSystem& system) {
    LoadMarkup(system, platform::FindDataFile(STARTUP_ANIMATION_FILE));
}

bool ExportEnum(const CAnimationSystem& system) { return markup::SaveFileSafely(ANIMATION_ENUM_FILE, EnumText(system)); }
