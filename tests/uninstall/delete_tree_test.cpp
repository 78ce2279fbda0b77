/*
 * Builds small trees in a scratch folder, runs DeleteTree on them without root rights, and
 * compares its result and the entries left behind with a table. Build lays out a case and hands it
 * over, RunUnprivileged does the deletion in a child process, and Remaining lists what survived. A
 * folder named outside sits beside the tree as the target of links, so a deletion that followed a
 * link would show there.
 */
#include "uninstall/delete_tree.h"

#include "scratch_folder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <set>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A layout line builds one entry under the scratch folder:
// "d PATH" folder, "f PATH" file, "l PATH TARGET" link to scratch/TARGET; after the tree is
// handed to the unprivileged user, "o PATH" gives an entry back to root and "m MODE PATH"
// sets an octal mode.
struct DeleteTreeCase {
    const char* pszName;
    std::vector<std::string> layout;
    bool bRecurse;
    // The errno value DeleteTree should return, or 0. It travels back as a child's exit status, so
    // it has to stay below 255.
    int nExpected;
    std::set<std::string> remaining;   // everything left under the scratch folder but "outside"
    // Set for layouts with "o" lines, since giving a file to root takes root rights.
    bool bNeedsRoot = false;
};

void PrintTo(const DeleteTreeCase& c, std::ostream* pOut) { *pOut << c.pszName; }

// WithoutRecurse shows that a kept sub folder is no error when bRecurse is false: tree/a goes,
// tree/sub stays and the result is still 0, while a kept dot file gives ENOTEMPTY.
const DeleteTreeCase g_aCases[] = {
    {"NestedFoldersAndFilesGo",
     {"d tree", "f tree/a", "d tree/sub", "f tree/sub/b", "d tree/sub/deeper", "f tree/sub/deeper/c"},
     true, 0, {}},
    {"DotFileStaysAndKeepsItsFolder",
     {"d tree", "f tree/.keep", "f tree/a", "f tree/b"},
     true, ENOTEMPTY, {"tree", "tree/.keep"}},
    {"DotFolderStaysUntouched",
     {"d tree", "d tree/.cache", "f tree/.cache/x", "f tree/a"},
     true, ENOTEMPTY, {"tree", "tree/.cache", "tree/.cache/x"}},
    {"DotFileInSubFolderStopsTheTree",
     {"d tree", "d tree/sub", "f tree/sub/.keep", "f tree/sub/a"},
     true, ENOTEMPTY, {"tree", "tree/sub", "tree/sub/.keep"}},
    {"ReadOnlyFilesAndFoldersAreMadeRemovable",
     {"d tree", "f tree/ro", "d tree/rodir", "f tree/rodir/ro2", "d tree/locked", "f tree/locked/x",
      "m 444 tree/ro", "m 444 tree/rodir/ro2", "m 555 tree/rodir", "m 000 tree/locked", "m 555 tree"},
     true, 0, {}},
    {"WithoutRecurseSubFoldersAndTheFolderStay",
     {"d tree", "f tree/a", "d tree/sub", "f tree/sub/b"},
     false, 0, {"tree", "tree/sub", "tree/sub/b"}},
    {"LinksAreRemovedAsLinks",
     {"d tree", "l tree/to-folder outside", "l tree/to-file outside/keep", "l tree/dangling nowhere"},
     true, 0, {}},
    {"RootThatIsALinkIsNotFollowed",
     {"l tree outside"},
     true, 0, {"tree"}},
    {"MissingRootIsNoError",
     {},
     true, 0, {}},
    {"FolderOfAnotherUserStopsTheTree",
     {"d tree", "d tree/sub", "f tree/sub/a", "o tree/sub/a", "o tree/sub"},
     true, EACCES, {"tree", "tree/sub", "tree/sub/a"}, true},
    {"FileThatCannotBeMadeWritableStopsTheTree",
     {"d tree", "f tree/theirs", "o tree/theirs", "m 444 tree/theirs"},
     true, EPERM, {"tree", "tree/theirs"}, true},
};

class DeleteTreeTest : public ::testing::TestWithParam<DeleteTreeCase> {
protected:
    // Works in two passes: the entries are created first, then owners and modes change. Setting
    // mode 000 on tree/locked in the first pass could stop the creation of tree/locked/x.
    void Build(const std::vector<std::string>& layout)
    {
        WriteTextFile(Root() / "outside/keep", "keep");
        WriteTextFile(Root() / "outside/sub/deep", "deep");
        for (const std::string& line : layout) {
            std::istringstream words(line);
            std::string kind, path, extra;
            words >> kind >> path >> extra;
            // create_directory makes one level only, so a layout has to name a parent before its
            // children.
            if (kind == "d") fs::create_directory(Root() / path);
            else if (kind == "f") WriteTextFile(Root() / path, "data");
            else if (kind == "l") fs::create_symlink(Root() / extra, Root() / path);
        }
        GiveToUnprivilegedUser(Root());
        for (const std::string& line : layout) {
            std::istringstream words(line);
            std::string kind, first, second;
            words >> kind >> first >> second;
            // An "m" line carries the mode before the path, so first is octal text there: 444 is
            // read as 0444, which is 292 in decimal.
            if (kind == "o") ASSERT_EQ(0, lchown((Root() / first).c_str(), 0, 0));
            else if (kind == "m") fs::permissions(Root() / second, static_cast<fs::perms>(std::stoi(first, nullptr, 8)));
        }
    }

    std::set<std::string> Remaining() const
    {
        std::set<std::string> found;
        // The iterator lists a link without entering it, so a tree that links to outside counts as
        // the single entry "tree".
        for (auto it = fs::recursive_directory_iterator(Root()); it != fs::recursive_directory_iterator(); ++it) {
            const std::string relative = it->path().lexically_relative(Root()).string();
            if (relative == "outside") {
                it.disable_recursion_pending();
                continue;
            }
            found.insert(relative);
        }
        return found;
    }

    const fs::path& Root() const { return m_scratch.Path(); }

private:
    CScratchFolder m_scratch;
};

TEST_P(DeleteTreeTest, RemovesWhatTheRulesAllow)
{
    const DeleteTreeCase& c = GetParam();
    if (c.bNeedsRoot && !RunningAsRoot())
        GTEST_SKIP() << "needs root to give entries to another user";
    Build(c.layout);
    const std::string tree = (Root() / "tree").string();
    const bool bRecurse = c.bRecurse;

    // A child that fails yields -1, which no case expects.
    EXPECT_EQ(c.nExpected, RunUnprivileged([&] { return DeleteTree(tree, bRecurse); }));
    EXPECT_EQ(c.remaining, Remaining());
    EXPECT_TRUE(fs::exists(Root() / "outside/keep"));
    EXPECT_TRUE(fs::exists(Root() / "outside/sub/deep"));
}

INSTANTIATE_TEST_SUITE_P(Layouts, DeleteTreeTest, ::testing::ValuesIn(g_aCases),
                         [](const auto& info) { return std::string(info.param.pszName); });

TEST_F(DeleteTreeTest, PathsThatNameNoFolderAreLeftAlone)
{
    Build({"d tree", "d tree/sub", "f tree/sub/a"});
    const std::string tree = (Root() / "tree").string();

    // The chdir happens in the child and leaves the test's own working folder alone. Adding the
    // three results lets one exit status cover them all.
    EXPECT_EQ(0, RunUnprivileged([&] {
        if (chdir(tree.c_str()) != 0)
            return 100;
        return DeleteTree(".", true) + DeleteTree("sub/..", true) + DeleteTree("./", true);
    }));
    EXPECT_EQ((std::set<std::string>{"tree", "tree/sub", "tree/sub/a"}), Remaining());
}

} // namespace
