// The animation files: exact texts of both kinds, round trips, the kind rule, what
// loading tells the editor, the identifier export, and broken files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>

#include "animation/animation_files.h"
#include "animation/animation_system.h"
#include "platform/process.h"
#include "recording_editor.h"
#include "fifo_files.h"

namespace {

namespace fs = std::filesystem;

// The zero fill ends the text and clears what a longer name left behind. The copy has no bound of
// its own, so the text must be shorter than NAME_LENGTH.
void SetName(wchar_t (&name)[NAME_LENGTH], const std::wstring& text) {
    std::fill(std::begin(name), std::end(name), L'\0');
    std::copy(text.begin(), text.end(), name);
}

// Each test gets its own library in m_system and fills it through the helpers, which set
// identifiers, names and slots directly so that the expected output can be written down in full.
class AnimationFiles : public ::testing::Test {
protected:
    // These are globals and outlive a test. Left alone, the pointers would refer to records of a
    // library already destroyed, and identifiers would depend on the order of the tests.
    void SetUp() override {
        g_nNextPoseId = 0;
        g_pCurrentPose = nullptr;
        g_pCurrentAnimation = nullptr;
    }
    CPose* AddPose(std::int32_t id, const std::wstring& name, float angleBase = 0.0f) {
        auto pose = CAnimationSystem::NewPose();
        pose->m_nId = id;
        SetName(pose->m_szName, name);
        // Base 0 leaves all angles at zero. Any other base makes them climb by 0.01, so 0.1 runs
        // up to 0.54 over the 45 angles and a swapped or shifted angle shows.
        for (int i = 0; i < 3 * BONE_COUNT; ++i) pose->m_afAngles[i] = angleBase == 0.0f ? 0.0f : angleBase + i * 0.01f;
        // The library owns the pose; the returned pointer is good only until the library is
        // cleared or loaded anew.
        return m_system.AddPose(std::move(pose));
    }
    CAnimation* AddAnimation(std::int32_t id, const std::wstring& name) {
        auto animation = std::make_unique<CAnimation>();
        animation->m_nId = id;
        SetName(animation->m_szName, name);
        return m_system.AddAnimation(std::move(animation));
    }
    void Slot(CAnimation& animation, int k, CPose* pose, float time) {
        // A null pose gives the identifier -1, the mark of an empty slot. A slot with an
        // identifier but no pose has to be written by hand, as MarkupTextIsExact does.
        animation.m_aSlots[k] = {pose ? pose->m_nId : -1, pose, time};
    }
    // Saves and reads back through a real file of that name.
    void RoundTrip(const char* name) {
        // The process number keeps test runs that go on side by side from sharing a file.
        const fs::path path = fs::temp_directory_path() / ("zephra-" + std::to_string(::getpid()) + name);
        ASSERT_TRUE(SaveAnimationFile(m_system, path));
        // Loads into the library that was just saved, so its old records are replaced and pointers
        // taken before the call must not be used afterwards.
        EXPECT_EQ(LoadAnimationFile(m_system, path), LoadResult::Loaded);
        fs::remove(path);
    }
    // Names and identifiers of every record, and the pose identifier of every slot.
    static std::vector<std::string> Records(const CAnimationSystem& system) {
        std::vector<std::string> records;
        // Narrows one character at a time, which suits only the ASCII names used with it. Angles
        // and times are not part of the result, so tests that care about them compare them
        // separately.
        const auto name = [](const wchar_t* text) { return std::string(text, text + std::wcslen(text)); };
        for (const auto& pose : system.m_Poses) records.push_back(name(pose->m_szName) + ":" + std::to_string(pose->m_nId));
        for (const auto& animation : system.m_Animations) {
            std::string record = name(animation->m_szName) + ":" + std::to_string(animation->m_nId);
            for (const CPoseSlot& slot : animation->m_aSlots) record += " " + std::to_string(slot.m_nPoseId);
            records.push_back(record);
        }
        return records;
    }
    CAnimationSystem m_system;
};

// One bone as the markup writes it: three angles with seven decimals, each followed by a comma,
// and two spaces after the last.
const std::string ZERO_BONE = "0.0000000, 0.0000000, 0.0000000,  ";

std::string Repeat(const std::string& text, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) out += text;
    return out;
}

// Covers rounding to seven decimals (1/3 becomes 0.3333333), a name outside ASCII written as
// UTF-8, and the three sorts of slot: filled, empty, and holding an identifier without a pose.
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
    // The remaining 13 slots are empty. The blank line stands before each slot and not after it,
    // so none follows the last one.
    for (int k = 3; k < SLOT_COUNT; ++k)
        expected += "\r\n        <pose_name>NONE</pose_name>\r\n        <pose_id>-1</pose_id>\r\n"
                    "        <pose_time>0.0000000</pose_time>\r\n";
    expected += "    </poses>\r\n</Segment>\r\n";
    const std::string text = MarkupText(m_system);
    EXPECT_EQ(text, expected);
    // Header and pose count make 2 lines, the pose 5, the animation count 1. The animation has 71:
    // 6 up to <poses>, 16 slots of 3 lines, 15 blank lines between them and 2 closing lines.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2 + 5 + 1 + 71);
}

// Fixes the layout byte by byte, with numbers in little-endian order, so that a change in a
// field's size, order or padding shows.
TEST_F(AnimationFiles, PackedBytesAreExact) {
    CPose* pose = AddPose(-2, L"AB");
    pose->m_afAngles[44] = 1.0f;
    CAnimation* animation = AddAnimation(7, std::wstring(28, L'Z'));
    // 28 characters fill the name field completely, which leaves no room for a terminating zero.
    animation->m_fLeadIn = 0.5f;
    Slot(*animation, 0, pose, 2.0f);
    Slot(*animation, 9, pose, 3.0f);  // beyond what the kind keeps
    const std::string bytes = PackedBytes(m_system);
    // A pose takes 240 bytes: 56 for the name, 4 for the identifier, 180 for 45 angles. An
    // animation takes 132: 56 for the name, 4 for the identifier, 8 for the two leads and 64 for
    // eight slots. Each count adds 4.
    ASSERT_EQ(bytes.size(), 4 + 240 + 4 + 132u);
    // The lengths are passed explicitly because a plain C string would end at the first zero byte.
    // Four bytes of count and four of name, then 52 zeros, fill the name field to 56.
    std::string expected("\x01\0\0\0" "A\0B\0", 8);
    expected += std::string(52, '\0');
    // The identifier -2 in two's complement.
    expected += std::string("\xFE\xFF\xFF\xFF", 4);
    // 44 zero angles, then 1.0f as the last one, which shows that the final angle is written too.
    expected += std::string(44 * 4, '\0') + std::string("\0\0\x80\x3F", 4);
    expected += std::string("\x01\0\0\0", 4);
    for (int i = 0; i < 28; ++i) expected += std::string("Z\0", 2);
    // Identifier 7, lead-in 0.5 and lead-out 0.
    expected += std::string("\x07\0\0\0" "\0\0\0\x3F" "\0\0\0\0", 12);
    expected += std::string("\xFE\xFF\xFF\xFF" "\0\0\0\x40", 8);
    // Slots 1 to 7 are empty: identifier -1 and time 0. Nothing follows them, so the pose set in
    // slot 9 leaves no trace.
    for (int k = 1; k < 8; ++k) expected += std::string("\xFF\xFF\xFF\xFF\0\0\0\0", 8);
    EXPECT_EQ(bytes, expected);
}

TEST_F(AnimationFiles, RoundTripsThroughBothKinds) {
    struct Case {
        const char* file;
        int keptSlots;
    };
    // The markup keeps all the slots, the packed kind only the first PACKED_SLOTS; the checks
    // below take their limit from this table.
    for (const Case c : {Case{"a.xml", SLOT_COUNT}, Case{"a.ptz", PACKED_SLOTS}}) {
        SCOPED_TRACE(c.file);
        // The second pass would otherwise start with the records that the first one loaded.
        m_system.Clear();
        CPose* a = AddPose(3, std::wstring(28, L'x'), 0.1f);
        CPose* b = AddPose(8, L"p>q", -0.2f);
        // In markup a value ends at the next '<', so this name comes back as "left", while the '>'
        // in "p>q" does no harm. The packed kind keeps both names whole.
        CPose* cut = AddPose(9, L"left<right");
        CAnimation* animation = AddAnimation(5, L"SHOW");
        animation->m_fLeadIn = 0.125f;
        animation->m_fLeadOut = 2.75f;
        // Even slots show a and odd ones b, with times half a second apart. Slots 4 and 6 are then
        // overwritten, one with the third pose and one with nothing.
        for (int k = 0; k < SLOT_COUNT; ++k) Slot(*animation, k, k % 2 ? b : a, 0.5f * k);
        Slot(*animation, 4, cut, 2.0f);
        Slot(*animation, 6, nullptr, 0.0f);
        RoundTrip(c.file);

        ASSERT_EQ(m_system.m_Poses.size(), 3u);
        const CPose& first = *m_system.m_Poses[0];
        EXPECT_EQ(std::wstring(first.m_szName), std::wstring(27, L'x'));  // read back cut to 27
        EXPECT_EQ(first.m_nId, 3);
        // Seven decimals are off by at most half of 1e-7, so the tolerance allows the rounding of
        // the text and little more.
        for (int i = 0; i < 3 * BONE_COUNT; ++i) EXPECT_NEAR(first.m_afAngles[i], 0.1f + i * 0.01f, 1e-7f);
        EXPECT_EQ(std::wstring(m_system.m_Poses[1]->m_szName), L"p>q");
        const bool markup = c.keptSlots == SLOT_COUNT;
        EXPECT_EQ(std::wstring(m_system.m_Poses[2]->m_szName), markup ? L"left" : L"left<right");

        ASSERT_EQ(m_system.m_Animations.size(), 1u);
        const CAnimation& read = *m_system.m_Animations[0];
        EXPECT_EQ(read.m_nId, 5);
        EXPECT_EQ(read.m_fLeadIn, 0.125f);
        EXPECT_EQ(read.m_fLeadOut, 2.75f);
        for (int k = 0; k < SLOT_COUNT; ++k) {
            const CPoseSlot& slot = read.m_aSlots[k];
            // Slots the kind does not store must come back as empty ones and not with leftovers
            // from before the load.
            if (k >= c.keptSlots) {
                EXPECT_EQ(slot.m_nPoseId, -1) << k;
                EXPECT_EQ(slot.m_fTime, 0.0f) << k;
            } else if (k == 6) {  // "NONE" and -1: an empty slot
                EXPECT_EQ(slot.m_nPoseId, -1);
                EXPECT_EQ(slot.m_pPose, nullptr);
            } else {
                // Compares addresses within the newly loaded library: the reader has to turn each
                // stored identifier into a pointer to the new pose, here index 2 for slot 4 and
                // otherwise 0 or 1.
                const CPose* expected = m_system.m_Poses[k == 4 ? 2 : k % 2].get();
                EXPECT_EQ(slot.m_pPose, expected) << k;
                EXPECT_EQ(slot.m_fTime, k == 4 ? 2.0f : 0.5f * k) << k;
            }
        }
        // One more than the highest identifier read, which is 9.
        EXPECT_EQ(g_nNextPoseId, 10u);
    }
}

// The lone animation is in the library when it is saved, yet reading the file gives an empty
// library and still counts as loaded.
TEST_F(AnimationFiles, NoPosesMeansNoAnimationsInEitherKind) {
    for (const char* file : {"none.xml", "none.ptz"}) {
        m_system.Clear();
        AddAnimation(1, L"LONELY");
        RoundTrip(file);
        EXPECT_TRUE(m_system.m_Poses.empty()) << file;
        EXPECT_TRUE(m_system.m_Animations.empty()) << file;
    }
}

// Case does not matter and neither does the dot, so "dir.ptz/axMl" is markup although its folder
// ends in ptz. "xm" checks a path with fewer than three characters.
TEST_F(AnimationFiles, KindFollowsTheLastThreeCharacters) {
    const std::pair<const char*, bool> cases[] = {
        {"a.xml", true}, {"A.XML", true}, {"dir.ptz/axMl", true}, {"a.ptz", false},
        {"a", false}, {"a.xm", false}, {"xm", false}, {"a.xml.bak", false},
    };
    for (const auto& [path, markup] : cases) EXPECT_EQ(IsMarkupPath(path), markup) << path;
}

TEST_F(AnimationFiles, NextPoseIdentifierAfterReadingEitherKind) {
    // The gap between 1 and 5 tells the highest identifier from the number of poses: the next one
    // has to be 6, not 3. The three equal names must also stay three poses.
    for (int id : {0, 1, 5}) AddPose(id, L"P");
    for (const char* kind : {".xml", ".ptz"}) {
        const fs::path path = fs::temp_directory_path() / ("zephra-" + std::to_string(::getpid()) + "-ids" + kind);
        ASSERT_TRUE(SaveAnimationFile(m_system, path));
        CAnimationSystem fresh;
        // Zeroed for each kind, so that the identifier checked below can only come from this load.
        g_nNextPoseId = 0;
        LoadAnimationFile(fresh, path);
        fs::remove(path);
        EXPECT_EQ(fresh.m_Poses.size(), 3u) << kind;
        EXPECT_EQ(fresh.AllocatePoseId(), 6u) << kind;
    }
}

TEST_F(AnimationFiles, AFileThatCannotBeReadLeavesTheLibraryAsItWas) {
    const fs::path folder = fs::temp_directory_path() / ("zephra-unreadable-" + std::to_string(::getpid()));
    // A folder with a markup file's name exists and can be found, but it has no contents to read.
    fs::create_directories(folder / "folder.xml");
    // Begins with the same tag as an animation file but goes on differently, so a reader that
    // looked only at the start of the line would accept it.
    std::ofstream(folder / "user.xml") << "<?TZ_xml KIVO USER DATA version=\"0.5\"?>\r\n<SCORE>7</SCORE>\r\n";
    std::ofstream(folder / "empty.xml").flush();
    // Two bytes are fewer than the four of the pose count.
    std::ofstream(folder / "short.ptz") << "ab";
    std::vector<std::pair<const char*, LoadResult>> cases = {
        {"missing.xml", LoadResult::Unreadable},    {"missing.ptz", LoadResult::Unreadable},
        {"folder.xml", LoadResult::Unreadable},     {"user.xml", LoadResult::NotAnimationFile},
        {"empty.xml", LoadResult::NotAnimationFile}, {"short.ptz", LoadResult::NotAnimationFile},
    };
    // Opening a FIFO for reading normally waits for a writer, so a loader that did not turn it
    // down would hang the test. The case is added only where a FIFO can be made.
    if (MakeFifo(folder / "fifo.ptz")) cases.push_back({"fifo.ptz", LoadResult::Unreadable});
    RecordingEditor editor;
    m_system.SetEditor(&editor);
    AddPose(1, L"A");
    AddAnimation(1, L"X");
    for (const auto& [name, result] : cases) {
        EXPECT_EQ(LoadAnimationFile(m_system, folder / name), result) << name;
        // The same library goes through all the cases, so a failed load that changed anything
        // would show here and in those after it.
        EXPECT_EQ(Records(m_system), (std::vector<std::string>{"A:1", "X:1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1"}))
            << name;
    }
    EXPECT_EQ(editor.calls, "") << "the editor's lists stay as they were";
    // The editor is a local and dies before the fixture's library, which must not keep a pointer
    // to it.
    m_system.SetEditor(nullptr);
    fs::remove_all(folder);
}

// The recorder joins the calls into one string, so their order is checked as well: the lists are
// emptied first, then poses are added and the first is shown, then animations follow.
TEST_F(AnimationFiles, LoadingTellsTheEditor) {
    RecordingEditor editor;
    m_system.SetEditor(&editor);
    CPose* pose = AddPose(1, L"A");
    AddPose(2, L"B");
    CAnimation* animation = AddAnimation(1, L"X");
    Slot(*animation, 0, pose, 0.0f);
    Slot(*animation, 1, pose, 1.0f);
    AddAnimation(2, L"Y");
    const std::string markup = MarkupText(m_system);
    ReadMarkupText(m_system, markup);
    EXPECT_EQ(editor.calls, "empty pose:A pose:B show:A animation:X animation:Y");
    // The markup reader selects no animation, unlike the packed one below.
    EXPECT_EQ(g_pCurrentAnimation, nullptr);

    editor.calls.clear();
    // Made from the library that the markup has just filled, so both kinds report the same
    // records.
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
    // Entries keep the library's order and their own numbers, negative ones included, and the last
    // one also ends in a comma.
    EXPECT_EQ(EnumText(m_system), "enum _TZ_Animations_V002\r\n{\r\n   DOORS = 3,\r\n   WAVE = -1,\r\n};\r\n");
}

// Every line of a file in turn is left out: the records that did not hold it all load.
TEST_F(AnimationFiles, ALostLineCostsAtMostTheRecordThatHeldIt) {
    for (int p = 0; p < 3; ++p) AddPose(p, L"P" + std::to_wstring(p), 0.1f * float(p + 1));
    for (int a = 0; a < 2; ++a) {
        CAnimation* animation = AddAnimation(a + 1, L"A" + std::to_wstring(a));
        // The second animation starts one pose later than the first, so their slot lists differ
        // and one cannot pass for the other.
        for (int k = 0; k < SLOT_COUNT; ++k) Slot(*animation, k, m_system.m_Poses[(k + a) % 3].get(), 0.5f * float(k));
    }
    const std::vector<std::string> all = Records(m_system);
    const std::string text = MarkupText(m_system);
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < text.size();) {
        // Takes the newline into the line. The text ends with one, so the search succeeds for the
        // last line too.
        const std::size_t end = text.find('\n', at) + 1;
        lines.push_back(text.substr(at, end - at));
        at = end;
    }
    // Header and pose count, three poses of 5 lines, the animation count and two animations of 71
    // lines: 160 in all.
    ASSERT_EQ(lines.size(), 2 + 3 * 5 + 1 + 2 * 71u);
    // The record each line belongs to: -1 the header and the counts, then poses and animations.
    const auto recordOf = [](std::size_t line) -> int {
        if (line < 2 || line == 17) return -1;
        return line < 17 ? int(line - 2) / 5 : 3 + int(line - 18) / 71;
    };
    for (std::size_t lost = 0; lost < lines.size(); ++lost) {
        std::string broken;
        for (std::size_t i = 0; i < lines.size(); ++i)
            if (i != lost) broken += lines[i];
        CAnimationSystem read;
        // Losing the header or a count must not stop the load either.
        ASSERT_EQ(ReadMarkupText(read, broken), LoadResult::Loaded) << "without line " << lost + 1;
        // Slots are recorded by identifier and not by pointer, so an animation still matches when
        // the pose it refers to is the record that was lost.
        const std::vector<std::string> records = Records(read);
        for (std::size_t r = 0; r < all.size(); ++r) {
            // The damaged record may load or not; only the others are required.
            if (int(r) == recordOf(lost)) continue;
            const bool found = std::find(records.begin(), records.end(), all[r]) != records.end();
            EXPECT_TRUE(found) << all[r] << " is lost without line " << lost + 1 << ": " << lines[lost];
        }
    }
}

TEST_F(AnimationFiles, BrokenMarkupSkipsTheBrokenRecordsAndKeepsTheRest) {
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
    // Removes the first angle of pose A together with its comma and space, 11 characters, which
    // leaves 44 of the 45.
    fewAngles.replace(fewAngles.find("0.3000000, "), 11, "");
    std::string noValue = text;
    noValue.replace(lineStart(11), text.find('\n', lineStart(11)) - lineStart(11), "        pose_id 2");
    std::string noPose = text;
    // Both poses have a first angle that begins with 0. Each replacement removes the text being
    // searched for, so the loop ends after the second.
    for (std::size_t at; (at = noPose.find("<pose_vecs>0")) != std::string::npos;) noPose.replace(at, 12, "<pose_vecs>x");
    std::string noNumber = text;
    // Hits the first animation only, so the second has to be the one that remains.
    noNumber.replace(noNumber.find("<lead_in>0.0000000"), 18, "<lead_in>none");
    // The cut of 12 characters takes off just the closing "</Segment>" line, and the second
    // animation still counts. With both poses broken the animations go as well, as in a library
    // without poses. The large number in the unknown line must not be taken for a count.
    const Case cases[] = {
        {"cut inside the second pose", text.substr(0, lineStart(10)), 1, 0},
        {"cut inside the second animation", text.substr(0, lineStart(14 + 71 + 40)), 2, 1},
        {"cut after the last line's value", text.substr(0, text.size() - 12), 2, 2},
        {"an angle missing", fewAngles, 1, 2},
        {"a line without its element", noValue, 1, 2},
        {"a lead without its number", noNumber, 2, 1},
        {"every pose broken: as without poses", noPose, 0, 0},
        {"an unknown line before the counts", std::string(text).replace(lineStart(2), 0, "<N>999999999</N>\r\n"), 2, 2},
    };
    for (const Case& c : cases) {
        CAnimationSystem read;
        // Damage inside records is skipped and not reported, so the result is the same for all the
        // cases.
        EXPECT_EQ(ReadMarkupText(read, c.text), LoadResult::Loaded) << c.what;
        EXPECT_EQ(read.m_Poses.size(), c.poses) << c.what;
        EXPECT_EQ(read.m_Animations.size(), c.animations) << c.what;
    }
}

TEST_F(AnimationFiles, ShortPackedFileKeepsTheRecordsBeforeTheEnd) {
    AddPose(1, L"A");
    AddPose(2, L"B");
    AddAnimation(1, L"X");
    AddAnimation(2, L"Y");
    const std::string bytes = PackedBytes(m_system);
    // Whole, the file has 752 bytes. One byte less costs the second animation; 488 ends right
    // after the animation count; 486 cuts that count in half; 483 leaves the second pose one byte
    // short, and without a complete pose section no animation is read.
    const std::pair<std::size_t, std::pair<std::size_t, std::size_t>> cases[] = {
        {bytes.size() - 1, {2, 1}}, {4 + 2 * 240 + 4, {2, 0}}, {4 + 2 * 240 + 2, {2, 0}}, {4 + 240 + 239, {1, 0}},
    };
    for (const auto& [length, counts] : cases) {
        CAnimationSystem read;
        EXPECT_EQ(ReadPackedBytes(read, std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), length)),
                  LoadResult::Loaded);
        EXPECT_EQ(read.m_Poses.size(), counts.first) << length;
        EXPECT_EQ(read.m_Animations.size(), counts.second) << length;
    }
}

// Angles far beyond ±π and infinite times can come from a packed file or the editor's
// fields; a markup file saved from them must read back whole.
TEST_F(AnimationFiles, EveryNumberReachesTheMarkupFileWhole) {
    const float inf = std::numeric_limits<float>::infinity(), max = std::numeric_limits<float>::max();
    AddPose(1, L"A", 0.5f);
    CPose* huge = AddPose(2, L"B");
    // Numbers this large take dozens of characters in plain decimal form. They sit in the middle
    // pose, so damage would also reach pose C after it.
    huge->m_afAngles[0] = 3e38f;
    huge->m_afAngles[1] = -3e38f;
    huge->m_afAngles[44] = 150.0f;
    AddPose(3, L"C", 0.25f);
    CAnimation* animation = AddAnimation(1, L"X");
    animation->m_fLeadIn = inf;
    animation->m_fLeadOut = -inf;
    Slot(*animation, 15, huge, 1e30f);
    const std::string packed = PackedBytes(m_system);
    CAnimationSystem fromPacked;
    ASSERT_EQ(ReadPackedBytes(fromPacked, std::span(reinterpret_cast<const std::uint8_t*>(packed.data()), packed.size())),
              LoadResult::Loaded);
    EXPECT_EQ(fromPacked.m_Poses[1]->m_afAngles[0], 3e38f) << "the packed kind carries any finite angle";
    // The two kinds treat extremes differently: packed keeps the angle of 3e38 as it is, but an
    // infinite lead comes out as the largest finite float.
    EXPECT_EQ(fromPacked.m_Animations[0]->m_fLeadIn, max);

    CAnimationSystem read;
    ASSERT_EQ(ReadMarkupText(read, MarkupText(m_system)), LoadResult::Loaded);
    EXPECT_EQ(Records(read), Records(m_system));
    const CPose& readHuge = *read.m_Poses[1];
    // Markup limits angles to 100 either way, so 3e38 and 150 both read back as 100.
    EXPECT_NEAR(readHuge.m_afAngles[0], 100.0f, 1e-5f);
    EXPECT_NEAR(readHuge.m_afAngles[1], -100.0f, 1e-5f);
    EXPECT_NEAR(readHuge.m_afAngles[44], 100.0f, 1e-5f);
    // The pose after the huge one is intact, which shows that its long numbers did not spill into
    // the next record.
    for (int i = 0; i < 3 * BONE_COUNT; ++i) EXPECT_NEAR(read.m_Poses[2]->m_afAngles[i], 0.25f + i * 0.01f, 1e-6f) << i;
    const CAnimation& readAnimation = *read.m_Animations[0];
    EXPECT_EQ(readAnimation.m_fLeadIn, max);
    EXPECT_EQ(readAnimation.m_fLeadOut, -max);
    // Times are not limited as angles are: the text carries enough digits to give exactly the same
    // float.
    EXPECT_EQ(readAnimation.m_aSlots[15].m_fTime, 1e30f);
}

TEST_F(AnimationFiles, LineBreaksInNamesNeverReachAMarkupFile) {
    AddPose(1, L"UP\nDOWN");
    AddPose(2, L"CR\r\nLF");
    AddAnimation(1, L"TWO\nLINES");
    const std::string packed = PackedBytes(m_system);
    CAnimationSystem fromPacked;
    ASSERT_EQ(ReadPackedBytes(fromPacked, std::span(reinterpret_cast<const std::uint8_t*>(packed.data()), packed.size())),
              LoadResult::Loaded);
    // Each break character becomes one space, so "\r\n" leaves two.
    const std::vector<std::string> expected = {"UP DOWN:1", "CR  LF:2", "TWO LINES:1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1"};
    EXPECT_EQ(Records(fromPacked), expected);
    // m_system still has the raw breaks in its names, which tests the markup writer itself;
    // fromPacked has already lost them on its way through the packed kind. Both must give the same
    // records.
    for (const CAnimationSystem* saved : {&m_system, &fromPacked}) {
        CAnimationSystem read;
        ASSERT_EQ(ReadMarkupText(read, MarkupText(*saved)), LoadResult::Loaded);
        EXPECT_EQ(Records(read), expected);
    }
}

// The quit signal's flag is set once for good, so the load runs in a child process.
TEST_F(AnimationFiles, AQuitSignalEndsALongLoadAndKeepsTheLibrary) {
    for (int i = 0; i < 1000; ++i) AddPose(i, L"P");
    // Both inputs are made before the child starts, so the signal can touch nothing but the loads.
    const std::string markup = MarkupText(m_system), packed = PackedBytes(m_system);
    // The handler must be in place before the signal is raised, or SIGTERM would simply end the
    // child and the exit code would not match. The single pose put into the target has to be there
    // still after both interrupted loads. The child leaves through _Exit, without running exit
    // handlers or destructors.
    EXPECT_EXIT(
        {
            CAnimationSystem target;
            target.AddPose(CAnimationSystem::NewPose());
            platform::CatchQuitSignals();
            std::raise(SIGTERM);
            const bool stopped =
                ReadMarkupText(target, markup) == LoadResult::Interrupted &&
                ReadPackedBytes(target, std::span(reinterpret_cast<const std::uint8_t*>(packed.data()), packed.size())) ==
                    LoadResult::Interrupted &&
                target.m_Poses.size() == 1;
            std::_Exit(stopped ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// The folder does not exist, so neither writer can create its file. Both have to answer false, and
// the library in memory keeps its pose.
TEST_F(AnimationFiles, FailedSaveLeavesTheOldFile) {
    AddPose(1, L"A");
    EXPECT_FALSE(SaveMarkup(m_system, "/nonexistent-zephra-folder/a.xml"));
    EXPECT_FALSE(SavePacked(m_system, "/nonexistent-zephra-folder/a.ptz"));
    EXPECT_EQ(m_system.m_Poses.size(), 1u);
}

}  // namespace
