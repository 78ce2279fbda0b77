// The animation files: exact texts of both kinds, round trips, the kind rule, what
// loading tells the editor, the identifier export, and broken files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "animation/animation_files.h"
#include "animation/animation_system.h"
#include "recording_editor.h"

namespace {

namespace fs = std::filesystem;

// The zero fill clears whatever followed a shorter name. The length is not checked: the text has
// to fit the array, with room for a zero if the name is later read as a string.
void SetName(wchar_t (&name)[NAME_LENGTH], const std::wstring& text) {
    std::fill(std::begin(name), std::end(name), L'\0');
    std::copy(text.begin(), text.end(), name);
}

// Each test gets its own library in m_system. The helpers return plain pointers to records the
// library owns, which are good only until it is cleared or read into again.
class AnimationFiles : public ::testing::Test {
protected:
    // These globals outlive a single test, so an identifier or selection from one would otherwise
    // reach the next.
    void SetUp() override {
        g_nNextPoseId = 0;
        g_pCurrentPose = nullptr;
        g_pCurrentAnimation = nullptr;
    }
    CPose* AddPose(std::int32_t id, const std::wstring& name, float angleBase = 0.0f) {
        auto pose = CAnimationSystem::NewPose();
        pose->m_nId = id;
        SetName(pose->m_szName, name);
        // A base other than 0 gives every angle its own value, 0.1 leading to 0.10, 0.11, 0.12 and
        // so on, so an angle read into the wrong place shows up. A base of 0 leaves them all 0.
        for (int i = 0; i < 3 * BONE_COUNT; ++i) pose->m_afAngles[i] = angleBase == 0.0f ? 0.0f : angleBase + i * 0.01f;
        return m_system.AddPose(std::move(pose));
    }
    CAnimation* AddAnimation(std::int32_t id, const std::wstring& name) {
        auto animation = std::make_unique<CAnimation>();
        animation->m_nId = id;
        SetName(animation->m_szName, name);
        return m_system.AddAnimation(std::move(animation));
    }
    void Slot(CAnimation& animation, int k, CPose* pose, float time) {
        // An empty slot carries the identifier -1 as well as the null pose.
        animation.m_aSlots[k] = {pose ? pose->m_nId : -1, pose, time};
    }
    // Saves and reads back through a real file of that name.
    void RoundTrip(const char* name) {
        // The process number in the name keeps test runs going on at the same time from sharing a
        // file.
        const fs::path path = fs::temp_directory_path() / ("zephra-" + std::to_string(::getpid()) + name);
        // A failed save leaves only this helper, not the calling test, which then goes on with the
        // library it had.
        ASSERT_TRUE(SaveAnimationFile(m_system, path));
        LoadAnimationFile(m_system, path);
        fs::remove(path);
    }
    CAnimationSystem m_system;
};

// One bone at rest as the markup writes it: seven decimals, a comma after each angle, and two
// spaces at the end.
const std::string ZERO_BONE = "0.0000000, 0.0000000, 0.0000000,  ";

std::string Repeat(const std::string& text, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) out += text;
    return out;
}

// The values are picked for how they print: -3.14159265 rounds to -3.1415927, a third stops after
// seven decimals, and the ü of the name becomes two UTF-8 bytes.
TEST_F(AnimationFiles, MarkupTextIsExact) {
    CPose* pose = AddPose(4, L"Türen");
    pose->m_afAngles[0] = -3.14159265f;
    pose->m_afAngles[1] = 0.5f;
    pose->m_afAngles[2] = 1.0f / 3.0f;
    CAnimation* animation = AddAnimation(2, L"OPEN");
    animation->m_fLeadIn = 0.25f;
    animation->m_fLeadOut = 1.5f;
    Slot(*animation, 0, pose, 0.0f);
    Slot(*animation, 1, nullptr, 0.0f);
    // The name is written as NONE because there is no pose, yet the identifier 9 and the time are
    // kept.
    animation->m_aSlots[2] = {9, nullptr, 2.5f};  // an identifier that did not resolve
    std::string expected =
        "<?TZ_xml TZ_AI_AS version=\"0.5\"?>\r\n"
        "<Number of Poses>1</Number of Poses>\r\n"
        "<pose>\r\n"
        "        <pose_name>T\xC3\xBCren</pose_name>\r\n"
        "        <pose_id>4</pose_id>\r\n"
        "        <pose_vecs>-3.1415927, 0.5000000, 0.3333333,  " + Repeat(ZERO_BONE, 14) + "</pose_vecs>\r\n"
        "</pose>\r\n"
        "<Number of Animations>1</Number of Animations>\r\n"
        "<Segment>\r\n"
        "    <animation_name>OPEN</animation_name>\r\n"
        "    <animation_id>2</animation_id>\r\n"
        "    <lead_in>0.2500000</lead_in>\r\n"
        "    <lead_out>1.5000000</lead_out>\r\n"
        "    <poses>\r\n"
        "        <pose_name>T\xC3\xBCren</pose_name>\r\n"
        "        <pose_id>4</pose_id>\r\n"
        "        <pose_time>0.0000000</pose_time>\r\n"
        "\r\n"
        "        <pose_name>NONE</pose_name>\r\n"
        "        <pose_id>-1</pose_id>\r\n"
        "        <pose_time>0.0000000</pose_time>\r\n"
        "\r\n"
        "        <pose_name>NONE</pose_name>\r\n"
        "        <pose_id>9</pose_id>\r\n"
        "        <pose_time>2.5000000</pose_time>\r\n";
    // Slots are parted by a blank line, so each further one brings its own line break in front.
    for (int k = 3; k < SLOT_COUNT; ++k)
        expected += "\r\n        <pose_name>NONE</pose_name>\r\n        <pose_id>-1</pose_id>\r\n"
                    "        <pose_time>0.0000000</pose_time>\r\n";
    expected += "    </poses>\r\n</Segment>\r\n";
    const std::string text = MarkupText(m_system);
    EXPECT_EQ(text, expected);
    // Two lines of head, five for the pose, one count, then 71 for the animation: 6 before the
    // slots, 16 slots of 3 lines with 15 blank lines between them, and 2 to close.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2 + 5 + 1 + 71);
}

TEST_F(AnimationFiles, PackedBytesAreExact) {
    CPose* pose = AddPose(-2, L"AB");
    pose->m_afAngles[44] = 1.0f;
    // 28 characters fill the packed name field completely, leaving no room for a closing zero.
    CAnimation* animation = AddAnimation(7, std::wstring(28, L'Z'));
    animation->m_fLeadIn = 0.5f;
    Slot(*animation, 0, pose, 2.0f);
    Slot(*animation, 9, pose, 3.0f);  // beyond what the kind keeps
    const std::string bytes = PackedBytes(m_system);
    // The two 4s are the record counts. A pose takes 56 bytes of name, 4 of identifier and 45
    // angles of 4, which is 240. An animation takes 56 and 4, two lead times of 4, and 8 slots of
    // 8, which is 132.
    ASSERT_EQ(bytes.size(), 4 + 240 + 4 + 132u);
    // The lengths are spelled out because the literals contain zero bytes, and a string made from
    // the bare pointer would end at the first.
    std::string expected("\x01\0\0\0" "A\0B\0", 8);
    // "AB" uses 4 of the name's 56 bytes, at two bytes a character; the rest must be zero.
    expected += std::string(52, '\0');
    // -2 with its lowest byte first.
    expected += std::string("\xFE\xFF\xFF\xFF", 4);
    expected += std::string(44 * 4, '\0') + std::string("\0\0\x80\x3F", 4);
    expected += std::string("\x01\0\0\0", 4);
    for (int i = 0; i < 28; ++i) expected += std::string("Z\0", 2);
    expected += std::string("\x07\0\0\0" "\0\0\0\x3F" "\0\0\0\0", 12);
    expected += std::string("\xFE\xFF\xFF\xFF" "\0\0\0\x40", 8);
    // The seven slots left are empty ones, identifier -1 and time 0. The pose put in slot 9 leaves
    // no trace.
    for (int k = 1; k < 8; ++k) expected += std::string("\xFF\xFF\xFF\xFF\0\0\0\0", 8);
    EXPECT_EQ(bytes, expected);
}

TEST_F(AnimationFiles, RoundTripsThroughBothKinds) {
    struct Case {
        const char* file;
        int keptSlots;
    };
    for (const Case c : {Case{"a.xml", SLOT_COUNT}, Case{"a.ptz", PACKED_SLOTS}}) {
        SCOPED_TRACE(c.file);
        m_system.Clear();
        CPose* a = AddPose(3, std::wstring(28, L'x'), 0.1f);
        CPose* b = AddPose(8, L"p>q", -0.2f);
        // The < tells the kinds apart: in markup it ends the name, so only "left" comes back,
        // while the packed kind keeps it whole.
        CPose* cut = AddPose(9, L"left<right");
        CAnimation* animation = AddAnimation(5, L"SHOW");
        animation->m_fLeadIn = 0.125f;
        animation->m_fLeadOut = 2.75f;
        // Even slots show the first pose and odd ones the second; slots 4 and 6 are then replaced.
        for (int k = 0; k < SLOT_COUNT; ++k) Slot(*animation, k, k % 2 ? b : a, 0.5f * k);
        Slot(*animation, 4, cut, 2.0f);
        Slot(*animation, 6, nullptr, 0.0f);
        // Reading replaces the poses, so a, b and cut must not be used from here on; the checks go
        // through m_system.
        RoundTrip(c.file);

        ASSERT_EQ(m_system.m_Poses.size(), 3u);
        const CPose& first = *m_system.m_Poses[0];
        EXPECT_EQ(std::wstring(first.m_szName), std::wstring(27, L'x'));  // read back cut to 27
        EXPECT_EQ(first.m_nId, 3);
        // Seven decimals can be off by half of the last one, 0.00000005, which the tolerance
        // covers.
        for (int i = 0; i < 3 * BONE_COUNT; ++i) EXPECT_NEAR(first.m_afAngles[i], 0.1f + i * 0.01f, 1e-7f);
        EXPECT_EQ(std::wstring(m_system.m_Poses[1]->m_szName), L"p>q");
        const bool markup = c.keptSlots == SLOT_COUNT;
        EXPECT_EQ(std::wstring(m_system.m_Poses[2]->m_szName), markup ? L"left" : L"left<right");

        ASSERT_EQ(m_system.m_Animations.size(), 1u);
        const CAnimation& read = *m_system.m_Animations[0];
        EXPECT_EQ(read.m_nId, 5);
        // 0.125 and 2.75 are exact both in binary and in seven decimals, so they can be compared
        // for equality.
        EXPECT_EQ(read.m_fLeadIn, 0.125f);
        EXPECT_EQ(read.m_fLeadOut, 2.75f);
        for (int k = 0; k < SLOT_COUNT; ++k) {
            const CPoseSlot& slot = read.m_aSlots[k];
            // The packed kind keeps only its first slots; the rest must come back empty rather
            // than with old contents.
            if (k >= c.keptSlots) {
                EXPECT_EQ(slot.m_nPoseId, -1) << k;
                EXPECT_EQ(slot.m_fTime, 0.0f) << k;
            } else if (k == 6) {  // "NONE" and -1: an empty slot
                EXPECT_EQ(slot.m_nPoseId, -1);
                EXPECT_EQ(slot.m_pPose, nullptr);
            } else {
                // Slots must point at the newly read poses, found again through their identifiers.
                const CPose* expected = m_system.m_Poses[k == 4 ? 2 : k % 2].get();
                EXPECT_EQ(slot.m_pPose, expected) << k;
                EXPECT_EQ(slot.m_fTime, k == 4 ? 2.0f : 0.5f * k) << k;
            }
        }
        // One past the highest identifier read, which is 9.
        EXPECT_EQ(g_nNextPoseId, 10u);
    }
}

TEST_F(AnimationFiles, NoPosesMeansNoAnimationsInEitherKind) {
    for (const char* file : {"none.xml", "none.ptz"}) {
        m_system.Clear();
        // The animation is saved without any pose beside it, and the round trip is expected to
        // lose it.
        AddAnimation(1, L"LONELY");
        RoundTrip(file);
        EXPECT_TRUE(m_system.m_Poses.empty()) << file;
        EXPECT_TRUE(m_system.m_Animations.empty()) << file;
    }
}

TEST_F(AnimationFiles, KindFollowsTheLastThreeCharacters) {
    // Only the last three characters count, in any case and without a dot: "dir.ptz/axMl" is
    // markup, while "xm" is too short to be.
    const std::pair<const char*, bool> cases[] = {
        {"a.xml", true}, {"A.XML", true}, {"dir.ptz/axMl", true}, {"a.ptz", false},
        {"a", false}, {"a.xm", false}, {"xm", false}, {"a.xml.bak", false},
    };
    for (const auto& [path, markup] : cases) EXPECT_EQ(IsMarkupPath(path), markup) << path;
}

TEST_F(AnimationFiles, NextPoseIdentifierAfterReadingEitherKind) {
    // The gap matters: the next identifier has to be 6, one past the highest, and not 3, the
    // number of poses.
    for (int id : {0, 1, 5}) AddPose(id, L"P");
    for (const char* kind : {".xml", ".ptz"}) {
        const fs::path path = fs::temp_directory_path() / ("zephra-" + std::to_string(::getpid()) + "-ids" + kind);
        ASSERT_TRUE(SaveAnimationFile(m_system, path));
        CAnimationSystem fresh;
        // Set back for each kind, so the result comes from this file and not from the one read
        // before.
        g_nNextPoseId = 0;
        LoadAnimationFile(fresh, path);
        fs::remove(path);
        EXPECT_EQ(fresh.m_Poses.size(), 3u) << kind;
        EXPECT_EQ(fresh.AllocatePoseId(), 6u) << kind;
    }
}

TEST_F(AnimationFiles, AFileThatCannotBeReadLeavesAnEmptyLibrary) {
    RecordingEditor editor;
    m_system.SetEditor(&editor);
    AddPose(1, L"A");
    LoadAnimationFile(m_system, fs::temp_directory_path() / "zephra-missing-file.xml");
    EXPECT_TRUE(m_system.m_Poses.empty());
    EXPECT_EQ(editor.calls, "empty");
    // The library outlives the local editor, so it must let go of the pointer before the test
    // returns.
    m_system.SetEditor(nullptr);
}

TEST_F(AnimationFiles, LoadingTellsTheEditor) {
    RecordingEditor editor;
    m_system.SetEditor(&editor);
    CPose* pose = AddPose(1, L"A");
    AddPose(2, L"B");
    CAnimation* animation = AddAnimation(1, L"X");
    Slot(*animation, 0, pose, 0.0f);
    Slot(*animation, 1, pose, 1.0f);
    AddAnimation(2, L"Y");
    // Taken as text first, because reading into the same library drops the records it was made
    // from.
    const std::string markup = MarkupText(m_system);
    ReadMarkupText(m_system, markup);
    // The list begins with "empty", so adding the records by hand above told the editor nothing.
    // The first pose is shown once, after all poses are in and before the animations.
    EXPECT_EQ(editor.calls, "empty pose:A pose:B show:A animation:X animation:Y");
    EXPECT_EQ(g_pCurrentAnimation, nullptr);

    editor.calls.clear();
    const std::string packed = PackedBytes(m_system);
    ReadPackedBytes(m_system,
                    std::span(reinterpret_cast<const std::uint8_t*>(packed.data()), packed.size()));
    // The packed reader selects the first animation and stops the preview on slot 0.
    EXPECT_EQ(editor.calls, "empty pose:A pose:B show:A animation:X animation:Y select:0 mark:0 time:0");
    EXPECT_EQ(g_pCurrentAnimation, m_system.m_Animations[0].get());
    m_system.SetEditor(nullptr);
}

TEST_F(AnimationFiles, EnumExportHasFiveLinesForTwoAnimations) {
    AddAnimation(3, L"DOORS");
    AddAnimation(-1, L"WAVE");
    // Two entry lines within three lines of frame; a negative identifier is written as it is, and
    // the last entry keeps its comma.
    EXPECT_EQ(EnumText(m_system), "enum _TZ_Animations_V002\r\n{\r\n   DOORS = 3,\r\n   WAVE = -1,\r\n};\r\n");
}

TEST_F(AnimationFiles, BrokenMarkupKeepsTheRecordsBeforeTheBreak) {
    CPose* pose = AddPose(1, L"A", 0.3f);
    AddPose(2, L"B");
    CAnimation* animation = AddAnimation(1, L"X");
    Slot(*animation, 0, pose, 0.0f);
    AddAnimation(2, L"Y");
    const std::string text = MarkupText(m_system);
    const auto lineStart = [&](int line) {
        std::size_t at = 0;
        for (int i = 1; i < line; ++i) at = text.find('\n', at) + 1;
        return at;
    };
    struct Case {
        const char* what;
        std::string text;
        std::size_t poses, animations;
    };
    std::string fewAngles = text;
    // Takes out the first pose's first angle with its comma and space, 11 characters, leaving 44
    // angles. That pose is rejected and nothing after it is read.
    fewAngles.replace(fewAngles.find("0.3000000, "), 11, "");
    std::string noValue = text;
    noValue.replace(lineStart(11), text.find('\n', lineStart(11)) - lineStart(11), "        pose_id 2");
    const Case cases[] = {
        {"cut inside the second pose", text.substr(0, lineStart(10)), 1, 0},
        {"cut inside the second animation", text.substr(0, lineStart(14 + 71 + 40)), 2, 1},
        {"cut after the last line's value", text.substr(0, text.size() - 12), 2, 1},
        {"an angle missing", fewAngles, 0, 0},
        {"a line without its element", noValue, 1, 0},
        {"counts larger than the file", std::string(text).replace(lineStart(2), 0, "<N>999999999</N>\r\n"), 0, 0},
        {"empty", "", 0, 0},
    };
    // The cases share one library, so the counts also show that each read starts from nothing.
    for (const Case& c : cases) {
        ReadMarkupText(m_system, c.text);
        EXPECT_EQ(m_system.m_Poses.size(), c.poses) << c.what;
        EXPECT_EQ(m_system.m_Animations.size(), c.animations) << c.what;
    }
}

TEST_F(AnimationFiles, ShortPackedFileKeepsTheRecordsBeforeTheEnd) {
    AddPose(1, L"A");
    AddPose(2, L"B");
    AddAnimation(1, L"X");
    AddAnimation(2, L"Y");
    const std::string bytes = PackedBytes(m_system);
    // Each length is followed by the poses and animations that remain. One byte short loses the
    // last animation; 4 + 2 * 240 + 2 ends inside the animation count but keeps both poses; 4 +
    // 240 + 239 is one byte short of the second pose; 3 bytes do not even hold the first count.
    const std::pair<std::size_t, std::pair<std::size_t, std::size_t>> cases[] = {
        {bytes.size() - 1, {2, 1}}, {4 + 2 * 240 + 4, {2, 0}}, {4 + 2 * 240 + 2, {2, 0}},
        {4 + 240 + 239, {1, 0}}, {3, {0, 0}}, {0, {0, 0}},
    };
    for (const auto& [length, counts] : cases) {
        ReadPackedBytes(m_system, std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), length));
        EXPECT_EQ(m_system.m_Poses.size(), counts.first) << length;
        EXPECT_EQ(m_system.m_Animations.size(), counts.second) << length;
    }
}

TEST_F(AnimationFiles, FailedSaveLeavesTheOldFile) {
    AddPose(1, L"A");
    // The folder does not exist, so both writers have to report failure, and the library in memory
    // must stay as it was.
    EXPECT_FALSE(SaveMarkup(m_system, "/nonexistent-zephra-folder/a.xml"));
    EXPECT_FALSE(SavePacked(m_system, "/nonexistent-zephra-folder/a.ptz"));
    EXPECT_EQ(m_system.m_Poses.size(), 1u);
}

}  // namespace
