/*
 * Checks the .x reader, and the loader built on it, against sample files, hand-built bytes and
 * damaged input. The reader tests stop at the parsed document: ParseXFile turns text, binary or
 * compressed bytes into a tree of data objects, or into nothing. The load tests send bytes on
 * through LoadMeshHierarchyFromXInMemory, most of them with a CountingAllocator whose live counts
 * must return to zero. A load gives a root on success and null on failure, and FrameDestroy takes
 * either, so one call cleans up after both outcomes. Small helpers make the damage: deep nesting,
 * bare compressed headers, one replaced piece or a random mutation.
 */
#include "models/xfile_reader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "models/mesh_hierarchy.h"
#include "test_support.h"

namespace models {
namespace {

using testing::BinaryWriter;
using testing::Bytes;
using testing::CountingAllocator;
using testing::DataFile;
using testing::ReadBytes;

// Walks both trees in step, pairing children by position, so their order counts too. Numbers are
// compared with a tolerance, because the text form holds rounded decimals; everything else must
// match exactly.
void ExpectSameObjects(const XDataObject& a, const XDataObject& b) {
    EXPECT_EQ(a.type, b.type);
    EXPECT_EQ(a.name, b.name);
    EXPECT_EQ(a.bReference, b.bReference);
    EXPECT_EQ(a.strings, b.strings) << a.type;
    // Fatal, because the loop below indexes both lists by the length of one. It leaves only this
    // call, so the siblings of a differing object are still compared.
    ASSERT_EQ(a.numbers.size(), b.numbers.size()) << a.type << " " << a.name;
    for (std::size_t i = 0; i < a.numbers.size(); ++i) EXPECT_NEAR(a.numbers[i], b.numbers[i], 1e-5) << a.type;
    ASSERT_EQ(a.children.size(), b.children.size()) << a.type;
    for (std::size_t i = 0; i < a.children.size(); ++i) ExpectSameObjects(a.children[i], b.children[i]);
}

TEST(XFileReader, TextBinaryAndCompressedFormsOfOneCubeReadAlike) {
    std::optional<XDocument> text = ParseXFile(ReadBytes(DataFile("test_cube_text.x")));
    ASSERT_TRUE(text);
    // Templates are skipped: the document holds the data objects only.
    ASSERT_EQ(text->objects.size(), 3u);
    EXPECT_EQ(text->objects[0].type, "AnimTicksPerSecond");
    EXPECT_EQ(text->objects[1].type, "Material");
    EXPECT_EQ(text->objects[2].type, "Frame");
    EXPECT_EQ(text->objects[2].name, "Root");
    for (const char* other : {"test_cube_binary.x", "test_cube_compressed.x"}) {
        SCOPED_TRACE(other);
        // The text form is the yardstick: each other form must give the same objects in the same
        // order.
        std::optional<XDocument> doc = ParseXFile(ReadBytes(DataFile(other)));
        ASSERT_TRUE(doc);
        ASSERT_EQ(doc->objects.size(), text->objects.size());
        for (std::size_t i = 0; i < doc->objects.size(); ++i) ExpectSameObjects(doc->objects[i], text->objects[i]);
    }
}

TEST(XFileReader, CompressedFileExpandsToItsBinaryForm) {
    std::optional<std::vector<std::uint8_t>> expanded = DecompressXFile(ReadBytes(DataFile("test_cube_compressed.x")));
    ASSERT_TRUE(expanded);
    // The whole file is compared, header included, so the expanded bytes can be read as an
    // ordinary binary file.
    EXPECT_EQ(*expanded, ReadBytes(DataFile("test_cube_binary.x")));
}

TEST(XFileReader, ReadsBinaryWithSixtyFourBitFloats) {
    BinaryWriter w("0064");
    // The values 0.1 and 1e300 do not survive a 32-bit float: the first would be rounded and the
    // second would overflow. Integer and float lists end up in one run of numbers, in file order,
    // and a name alone in braces becomes a reference child.
    w.Name("Mesh").Name("M").Open().Integers({3}).Doubles({0.1, 1e300, -2.5, 0, 0, 0, 1, 1, 1})
        .Integers({1, 3, 0, 1, 2}).Open().Name("Mat").Close().Close();
    std::optional<XDocument> doc = ParseXFile(w.bytes);
    ASSERT_TRUE(doc);
    ASSERT_EQ(doc->objects.size(), 1u);
    const XDataObject& mesh = doc->objects[0];
    EXPECT_EQ(mesh.type, "Mesh");
    EXPECT_EQ(mesh.name, "M");
    std::vector<double> expected{3, 0.1, 1e300, -2.5, 0, 0, 0, 1, 1, 1, 1, 3, 0, 1, 2};
    EXPECT_EQ(mesh.numbers, expected);  // doubles arrive unrounded
    ASSERT_EQ(mesh.children.size(), 1u);
    EXPECT_TRUE(mesh.children[0].bReference);
    EXPECT_EQ(mesh.children[0].name, "Mat");
}

// The text is full of traps: a brace and an unmatched quote inside comments, templates with their
// own brackets and GUIDs, and a GUID inside a frame and inside a reference. If one were read as
// data, the object and child counts below would be off.
TEST(XFileReader, TextSkipsTemplatesCommentsAndGuidsAndKeepsReferences) {
    std::optional<XDocument> doc = ParseXFile(Bytes(R"(xof 0303txt 0032
// a comment with { braces
template Open { <11111111-2222-3333-4444-555555555555> DWORD n; [...] }
template Restricted { <AAAAAAAA-2222-3333-4444-555555555555> [Material <01234567-89ab-cdef-0123-456789abcdef>, Other] }
# another comment "with a quote
Material Red { 1.0;0.0;0.0;1.0;; 5.0; 0;0;0;; 0;0;0;; TextureFilename { "paint\\red.png"; } }
Frame Body {
  <01234567-89AB-CDEF-0123-456789ABCDEF>
  FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, -1.5e1,+2,.5,1;; }
  { Red }
  {Red <01234567-89AB-CDEF-0123-456789ABCDEF>}
}
)"));
    ASSERT_TRUE(doc);
    ASSERT_EQ(doc->objects.size(), 2u);
    const XDataObject& material = doc->objects[0];
    // Four colour numbers, one power, then two triples: 4 + 1 + 3 + 3 = 11. The doubled semicolons
    // add nothing.
    EXPECT_EQ(material.numbers.size(), 11u);
    ASSERT_EQ(material.children.size(), 1u);
    // The raw string puts two backslashes in the file and two are expected back: the reader keeps
    // strings as written and does not resolve escapes.
    EXPECT_EQ(material.children[0].strings, std::vector<std::string>{"paint\\\\red.png"});
    const XDataObject& frame = doc->objects[1];
    ASSERT_EQ(frame.children.size(), 3u);
    // The last four of the sixteen numbers, written with an exponent, a plus sign and no leading
    // zero, to cover these spellings.
    std::vector<double> row3(frame.children[0].numbers.begin() + 12, frame.children[0].numbers.end());
    EXPECT_EQ(row3, (std::vector<double>{-15, 2, 0.5, 1}));
    // Child 0 is the matrix. The frame's own GUID adds no child, and a reference gives the same
    // name with or without a GUID after it.
    for (int i : {1, 2}) {
        EXPECT_TRUE(frame.children[i].bReference);
        EXPECT_EQ(frame.children[i].name, "Red");
    }
}

// Opens and closes the same number of frames, so the depth is the only thing that can make the
// text fail.
std::string Nested(int depth) {
    std::string text = "xof 0303txt 0032\n";
    for (int i = 0; i < depth; ++i) text += "Frame {\n";
    for (int i = 0; i < depth; ++i) text += "}\n";
    return text;
}

std::vector<std::uint8_t> CompressedWithTotal(std::uint32_t total) {
    std::vector<std::uint8_t> bytes = Bytes("xof 0303bzip0032");
    // The total is stored lowest byte first: 100 becomes 0x64, 0, 0, 0. No block follows; callers
    // append their own.
    for (int i = 0; i < 4; ++i) bytes.push_back(std::uint8_t(total >> (8 * i)));
    return bytes;
}

TEST(XFileReader, RejectsMalformedInput) {
    // The list claims 0x40000000 entries but carries a single one. At four bytes each the size is
    // 2^32, which wraps to 0 in 32 bits, so a check done in that width would let it through.
    std::vector<std::uint8_t> huge = BinaryWriter("0032").Name("Mesh").Open().Word(7).Dword(0x40000000).Dword(0).bytes;
    std::vector<std::uint8_t> cutName = BinaryWriter("0032").Name("Frame").bytes;
    // Drops the last two characters, so the name is shorter than its stored length says.
    cutName.resize(cutName.size() - 2);
    std::vector<std::uint8_t> badBlock = CompressedWithTotal(100);
    badBlock.insert(badBlock.end(), {0x50, 0, 0x10, 0, 'X', 'Y', 1, 2});
    std::vector<std::uint8_t> garbageInflate = CompressedWithTotal(100);
    // Unlike the block above, this one has its CK mark and a size of 6 that fits the bytes
    // present, so it gets as far as inflating. There 0xFF announces a deflate block of the
    // reserved type, which must be refused.
    garbageInflate.insert(garbageInflate.end(), {0x50, 0, 0x06, 0, 'C', 'K', 0xFF, 0xFF, 0xFF, 0xFF});
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {"empty", {}},
        {"short header", Bytes("xof 0303txt")},
        {"wrong magic", Bytes("xog 0303txt 0032 Frame {}")},
        {"unknown version", Bytes("xof 0199txt 0032 Frame {}")},
        {"unknown format", Bytes("xof 0303xml 0032 Frame {}")},
        {"unknown float size", Bytes("xof 0303txt 0016 Frame {}")},
        {"unclosed object", Bytes("xof 0303txt 0032 Frame A { Frame B { }")},
        {"stray close brace", Bytes("xof 0303txt 0032 }")},
        {"unterminated string", Bytes("xof 0303txt 0032 Frame A { \"abc ; }")},
        {"unterminated guid", Bytes("xof 0303txt 0032 Frame A { <1234 }")},
        {"number at top level", Bytes("xof 0303txt 0032 12; Frame A {}")},
        {"reference at top level", Bytes("xof 0303txt 0032 { A }")},
        {"reference without close", Bytes("xof 0303txt 0032 Frame A { { B ; }")},
        {"unclosed template", Bytes("xof 0303txt 0032 template T { <1-2-3-4-5> DWORD n;")},
        {"stray word in data", Bytes("xof 0303txt 0032 Mesh A { 3; one; }")},
        {"nesting too deep", Bytes(Nested(MAX_OBJECT_DEPTH + 1))},
        {"binary list larger than the file", huge},
        {"binary name cut short", cutName},
        {"binary unknown token", BinaryWriter("0032").Name("Frame").Word(99).bytes},
        {"compressed without size", Bytes("xof 0303bzip0032")},
        {"compressed total over the limit", CompressedWithTotal(std::uint32_t(MAX_FILE_BYTES + 1))},
        {"compressed block without CK", badBlock},
        {"compressed block of garbage", garbageInflate},
        {"compressed block missing", CompressedWithTotal(100)},
    };
    for (const Case& c : cases) EXPECT_FALSE(ParseXFile(c.bytes)) << c.what;
    // Exactly at the limit the same text still parses, so the case one level deeper fails for its
    // depth and nothing else.
    EXPECT_TRUE(ParseXFile(Bytes(Nested(MAX_OBJECT_DEPTH))));
}

// Every sample form ends with the closing brace of its root frame, so every
// shorter prefix is an incomplete file and must fail the whole load.
TEST(XFileLoad, EveryTruncationOfTheCubeFails) {
    for (const char* name : {"test_cube_text.x", "test_cube_binary.x", "test_cube_compressed.x"}) {
        std::vector<std::uint8_t> bytes = ReadBytes(DataFile(name));
        while (bytes.back() == '\n' || bytes.back() == '\r' || bytes.back() == ' ') bytes.pop_back();
        CountingAllocator allocator;
        ModelFrame* root = nullptr;
        // The uncut file has to load first; otherwise the failures of its prefixes would prove
        // nothing.
        ASSERT_TRUE(Succeeded(LoadMeshHierarchyFromXInMemory(bytes, allocator, &root, nullptr))) << name;
        FrameDestroy(root, allocator);
        // Starts with the empty prefix and stops one byte short of the whole file.
        for (std::size_t length = 0; length < bytes.size(); ++length) {
            std::span<const std::uint8_t> prefix(bytes.data(), length);
            ASSERT_TRUE(Failed(LoadMeshHierarchyFromXInMemory(prefix, allocator, &root, nullptr)))
                << name << " cut at " << length;
            ASSERT_EQ(root, nullptr);
        }
        // One allocator serves all prefixes of a file, so a frame left behind by any half-finished
        // load shows up in the total.
        EXPECT_EQ(allocator.LiveFrames(), 0) << name;
        EXPECT_EQ(allocator.LiveContainers(), 0) << name;
    }
}

// A real file with one piece of it changed: from replaced by to at its first
// occurrence after anchor.
std::vector<std::uint8_t> Garbled(const char* file, std::string_view anchor, std::string_view from,
                                  std::string_view to) {
    std::vector<std::uint8_t> bytes = ReadBytes(DataFile(file));
    std::string text(bytes.begin(), bytes.end());
    std::size_t after = text.find(anchor);
    // A missing anchor is passed on as npos, so one check covers both searches. The second search
    // starts at the anchor itself, which lets the replaced piece overlap it.
    std::size_t at = after == std::string::npos ? after : text.find(from, after);
    // Empty bytes would also fail to load, and for the wrong reason, so the caller asserts that
    // the result is not empty. A sample file that no longer holds the piece then shows as a test
    // error.
    if (at == std::string::npos) return {};
    text.replace(at, from.size(), to);
    return Bytes(text);
}

// Numbers split in two by a stray space, or more or fewer numbers than an object's
// template lays out, would shift everything after them: the file is refused.
TEST(XFileLoad, RefusesNumbersThatStrayFromTheirTemplates) {
    constexpr const char* CUBE = "test_cube_text.x";
    constexpr const char* ANIMATED = "anim_test.x";
    // A matrix with one number too many in a single list: binary lists have no separators to give
    // the surplus away, so the count itself has to be checked.
    std::vector<std::uint8_t> longMatrix = BinaryWriter("0032").Name("Frame").Open().Name("FrameTransformMatrix")
        .Open().Floats({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0}).Close().Close().bytes;
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {"split number in a skin weight's vertex list", Garbled(CUBE, "\"Cube\";", "    10,", "    1 0,")},
        {"split number in a rotation key", Garbled(ANIMATED, "AnimationKey {", "-1.000000,0.000000,", "-1.000000,0.0 00000,")},
        {"rotation key of five values", Garbled(ANIMATED, "AnimationKey {", "1;4;-1.000000,0.000000,0.000000,0.000000;;",
                                                "1;5;-1.000000,0.000000,0.000000,0.000000,0.000000;;")},
        {"position key of four values", Garbled(ANIMATED, "AnimationKey {\n            2;", "1;3;0.000000,0.000000,-0.000000;;",
                                                "1;4;0.000000,0.000000,-0.000000,0.000000;;")},
        {"unknown key type", Garbled(ANIMATED, "AnimationKey {", "0;", "5;")},
        {"a number too many in a bone's offset matrix", Garbled(CUBE, "\"Cube\";", "-0.000000,1.000000;;",
                                                                 "-0.000000,1.000000,0.000000;;")},
        {"a texture coordinate of three numbers", Garbled(CUBE, "MeshTextureCoords {", "0.000000;0.000000;,",
                                                          "0.000000;0.000000;0.000000;,")},
        {"a number too many in a material", Garbled(CUBE, "Material Material {", "96.078430;", "96.078430;1.0;")},
        {"a number missing from a frame matrix", Garbled(CUBE, "FrameTransformMatrix {", ",1.000000;;", ";;")},
        {"a number in a frame", Garbled(CUBE, "Frame Root {", "\n", "\n 1;\n")},
        {"binary frame matrix of seventeen numbers", longMatrix},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(c.bytes.empty());
        CountingAllocator allocator;
        ModelFrame* root = nullptr;
        std::unique_ptr<AnimationController> animations;
        EXPECT_TRUE(Failed(LoadMeshHierarchyFromXInMemory(c.bytes, allocator, &root, &animations)));
        EXPECT_EQ(root, nullptr);
        EXPECT_EQ(animations, nullptr);
        EXPECT_EQ(allocator.LiveFrames(), 0);
        // With the expected failure root is null and this does nothing. The checks above do not
        // stop the case, so a load that wrongly succeeds is still freed here.
        FrameDestroy(root, allocator);
    }
}

// Key types 3 and 4 must both be read as matrices of sixteen values.
TEST(XFileLoad, ReadsMatrixKeysOfEitherTypeNumber) {
    std::string matrix = "1.0,0.0,0.0,0.0,0.0,1.0,0.0,0.0,0.0,0.0,1.0,0.0,2.0,3.0,4.0,1.0";
    for (const char* type : {"3", "4"}) {
        SCOPED_TRACE(type);
        std::string text = "xof 0303txt 0032\nFrame Bone { }\nAnimationSet Move { Animation { { Bone }\n"
                           " AnimationKey { " + std::string(type) + "; 2; 0;16;" + matrix + ";;, 10;16;" + matrix +
                           ";;; } } }\n";
        CountingAllocator allocator;
        ModelFrame* root = nullptr;
        std::unique_ptr<AnimationController> animations;
        ASSERT_EQ(LoadMeshHierarchyFromXInMemory(Bytes(text), allocator, &root, &animations), platform::Result::Ok);
        ASSERT_NE(animations, nullptr);
        const AnimationKeyRecord& key = animations->sets.at(0).animations.at(0).keys.at(0);
        ASSERT_EQ(key.times.size(), 2u);
        EXPECT_EQ(key.times[1], 10u);
        // Two keys of sixteen values each, stored one after the other.
        ASSERT_EQ(key.values.size(), 32u);
        // Entry 13 of the second key is value 16 + 13 = 29 of the list: the 3.0 in the matrix's
        // last row. A transposed matrix would hold 0 there.
        EXPECT_EQ(KeyValues(key, 1)[13], 3.0f);
        FrameDestroy(root, allocator);
    }
}

// Mutations of the kinds that break parsers: flipped bytes, digits turned into
// huge numbers, bytes dropped and a stretch of the file repeated.
std::vector<std::uint8_t> Mutate(std::vector<std::uint8_t> bytes, std::mt19937& rng) {
    // Positions start after the 16 header bytes, so that most mutations get past the header check
    // and reach the parser. The input must be longer than 16 bytes, or the range would be empty.
    std::uniform_int_distribution<std::size_t> at(16, bytes.size() - 1);
    switch (rng() % 4) {
    case 0:
        for (int i = 0; i < 4; ++i) bytes[at(rng)] ^= std::uint8_t(1u << (rng() % 8));
        break;
    case 1: {
        std::size_t pos = at(rng);
        // Chosen around the edges of 32-bit integers: the largest unsigned value, one too big for
        // 32 bits, one past the largest signed value, and a negative count.
        static const char* const big[] = {"4294967295", "99999999999", "2147483648", "-1"};
        const char* text = big[rng() % 4];
        bytes.insert(bytes.begin() + pos, text, text + std::strlen(text));
        std::uint32_t value = 0xFFFFFFF0u;
        // Aimed at counts in binary files. The write starts 4 bytes before a position of at least
        // 16, so it stays inside the buffer, which has only grown since the range was set; it can
        // touch the last header characters.
        if (rng() % 2) std::memcpy(bytes.data() + at(rng) - 4, &value, 4);
        break;
    }
    case 2: {
        std::size_t pos = at(rng);
        // Removes one to eight bytes, fewer when the position is close to the end.
        bytes.erase(bytes.begin() + pos, bytes.begin() + std::min(bytes.size(), pos + 1 + rng() % 8));
        break;
    }
    default: {
        std::size_t from = at(rng), length = std::min<std::size_t>(64, bytes.size() - from);
        // Copied out first, because inserting a vector's own range into itself is undefined.
        std::vector<std::uint8_t> piece(bytes.begin() + from, bytes.begin() + from + length);
        bytes.insert(bytes.begin() + at(rng), piece.begin(), piece.end());
    }
    }
    return bytes;
}

TEST(XFileLoad, MutatedSampleFilesFailOrLoadWithoutLeaks) {
    // A fixed seed makes a reported mutation number repeatable with the same standard library. The
    // generator runs on from sample to sample, so changing one count changes the mutations of the
    // samples after it.
    std::mt19937 rng(20240611);
    struct Sample {
        const char* name;
        int mutations;
    } samples[] = {{"test_cube_text.x", 400}, {"test_cube_binary.x", 400}, {"test_cube_compressed.x", 400},
                   {"kwxport_test_cubewithvcolors.x", 200}, {"test.x", 200}, {"malformed_skinweights_oob.x", 200},
                   {"fromtruespace_bin32.x", 20}};
    for (const Sample& sample : samples) {
        std::vector<std::uint8_t> original = ReadBytes(DataFile(sample.name));
        CountingAllocator allocator;
        for (int i = 0; i < sample.mutations; ++i) {
            std::vector<std::uint8_t> bytes = Mutate(original, rng);
            ModelFrame* root = nullptr;
            std::unique_ptr<AnimationController> animations;
            platform::Result r = LoadMeshHierarchyFromXInMemory(bytes, allocator, &root, &animations);
            // A mutated file may still be valid, so either outcome is accepted; what must hold is
            // that success and a non-null root go together.
            ASSERT_EQ(Succeeded(r), root != nullptr) << sample.name << " mutation " << i;
            FrameDestroy(root, allocator);
        }
        // Checked once per sample, after successful loads were freed and failed ones had to clean
        // up after themselves.
        EXPECT_EQ(allocator.LiveFrames(), 0) << sample.name;
        EXPECT_EQ(allocator.LiveContainers(), 0) << sample.name;
    }
}

}  // namespace
}  // namespace models
