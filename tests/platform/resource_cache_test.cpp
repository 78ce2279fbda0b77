/*
 * Checks that the cache makes one object for each real file and set of parameters, keeps it alive
 * until cleared, and stores no failures. The fixture builds a scratch folder with two files, a
 * subfolder and a symbolic link. Its Get counts how often the creating function runs, which is how
 * the tests tell a cached object from a new one.
 */
#include "platform/resource_cache.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <tuple>

#include <unistd.h>

namespace platform {
namespace {

namespace fs = std::filesystem;

// Records what the creating function was handed, so a test can check the path and parameter that
// reached it.
struct Loaded {
    std::string path;
    int levels;
};

class ResourceCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running at the same time out of each other's folder.
        m_dir = fs::temp_directory_path() / ("zephra_cache_test_" + std::to_string(::getpid()));
        fs::create_directories(m_dir / "sub");
        std::ofstream(m_dir / "a.png") << "a";
        std::ofstream(m_dir / "b.png") << "b";
        fs::create_symlink(m_dir / "a.png", m_dir / "link.png");
    }
    void TearDown() override { fs::remove_all(m_dir); }

    std::shared_ptr<Loaded> Get(const fs::path& file, int levels = 1) {
        return m_cache.Get(file, std::tuple<int>(levels), [this](const fs::path& canonical, const std::tuple<int>& p) {
            ++m_creations;
            return std::make_shared<Loaded>(Loaded{canonical.string(), std::get<0>(p)});
        });
    }

    fs::path m_dir;
    CResourceCache<Loaded, std::tuple<int>> m_cache;
    int m_creations = 0;
};

TEST_F(ResourceCacheTest, EverySpellingOfAFileSharesOneObject) {
    std::shared_ptr<Loaded> first = Get(m_dir / "a.png");
    const fs::path spellings[] = {m_dir / "sub" / ".." / "a.png", m_dir / "." / "a.png", m_dir / "link.png",
                                  fs::relative(m_dir / "a.png")};
    for (const fs::path& spelling : spellings) {
        EXPECT_EQ(Get(spelling), first) << spelling;
    }
    EXPECT_EQ(m_creations, 1);
    EXPECT_EQ(first->path, fs::canonical(m_dir / "a.png").string());
}

TEST_F(ResourceCacheTest, OtherFilesAndParametersGetTheirOwnObjects) {
    std::shared_ptr<Loaded> a = Get(m_dir / "a.png", 1);
    std::shared_ptr<Loaded> aMipmapped = Get(m_dir / "a.png", 0);
    std::shared_ptr<Loaded> b = Get(m_dir / "b.png", 1);
    EXPECT_NE(a, aMipmapped);
    EXPECT_NE(a, b);
    EXPECT_EQ(aMipmapped->levels, 0);
    // Level counts 0 and 1 are separate keys, so asking again for 0 finds the second object and
    // the count stays at 3.
    EXPECT_EQ(Get(m_dir / "a.png", 0), aMipmapped);
    EXPECT_EQ(m_creations, 3);
    EXPECT_EQ(m_cache.Size(), 3u);
}

TEST_F(ResourceCacheTest, FailuresAreNotRemembered) {
    CResourceCache<Loaded> cache;
    int attempts = 0;
    auto failing = [&](const fs::path&, const std::tuple<>&) {
        ++attempts;
        return std::shared_ptr<Loaded>();
    };
    EXPECT_EQ(cache.Get(m_dir / "missing.png", {}, failing), nullptr);
    EXPECT_EQ(cache.Get(m_dir / "missing.png", {}, failing), nullptr);
    EXPECT_EQ(attempts, 2);
    EXPECT_EQ(cache.Size(), 0u);
    // Once the file can be made, the next request succeeds and is kept.
    auto working = [](const fs::path& p, const std::tuple<>&) { return std::make_shared<Loaded>(Loaded{p.string(), 1}); };
    std::shared_ptr<Loaded> made = cache.Get(m_dir / "missing.png", {}, working);
    ASSERT_NE(made, nullptr);
    // The file does not exist, yet both spellings must lead to the same key. The failing function
    // is passed on purpose: getting the object back shows that nothing was created.
    EXPECT_EQ(cache.Get(m_dir / "sub" / ".." / "missing.png", {}, failing), made);
}

TEST_F(ResourceCacheTest, ClearDropsTheCachesReferences) {
    // The returned shared_ptr is a temporary that is gone after this statement, which leaves the
    // cache as the sole owner.
    std::weak_ptr<Loaded> weak = Get(m_dir / "a.png");
    EXPECT_FALSE(weak.expired());  // the cache alone keeps it alive
    m_cache.Clear();
    EXPECT_TRUE(weak.expired());
    Get(m_dir / "a.png");
    EXPECT_EQ(m_creations, 2);
}

}  // namespace
}  // namespace platform
