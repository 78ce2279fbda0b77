// What the loader allocates stays in proportion to the file: a reader that grows its
// number lists by exact amounts copies them once per list, and a skin that names a
// split position many times must not add its copies once per mention; no timing in
// a test needs to show either. Counts every allocation of this program.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "growth_files.h"
#include "models/model.h"
#include "models/xfile_reader.h"

namespace {
std::size_t g_nAllocatedBytes = 0;
}

void* operator new(std::size_t size) {
    g_nAllocatedBytes += size;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace models {
namespace {

TEST(XFileReader, AllocatesInProportionToTheFile) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {"one-element binary lists", testing::BinaryListsFile(256 * 1024)},
        {"binary animation keys", testing::AnimationKeysFile(8000)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::size_t before = g_nAllocatedBytes;
        std::optional<XDocument> doc = ParseXFile(c.bytes);
        ASSERT_TRUE(doc);
        // The parsed form of a number takes 8 bytes for the 4 to 10 it takes in
        // the file; growing its list by doubling at most triples that.
        EXPECT_LE(g_nAllocatedBytes - before, 16 * c.bytes.size());
    }
}

// The whole load, past the parse: meshes, split vertices and skins.
TEST(XFileLoad, AllocatesInProportionToTheFile) {
    std::vector<std::uint8_t> bytes = testing::RepeatedSkinVerticesFile(128 * 1024);
    CHierarchyAllocator allocator;
    ModelFrame* root = nullptr;
    std::size_t before = g_nAllocatedBytes;
    ASSERT_EQ(LoadMeshHierarchyFromXInMemory(bytes, allocator, &root, nullptr), platform::Result::Ok);
    // A face of about 40 bytes becomes a vertex, its indices, adjacency and a weight.
    EXPECT_LE(g_nAllocatedBytes - before, 64 * bytes.size());
    FrameDestroy(root, allocator);
}

}  // namespace
}  // namespace models
