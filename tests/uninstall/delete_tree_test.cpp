/*
 * Runs DeleteTree on small real folder trees and compares both what it reports and what is left on
 * disk. Build lays a case out in a scratch folder; the removal then runs in a child process
 * without root's rights, as root would get past the modes under test. The child writes its
 * findings to a second scratch folder, where Findings reads them back, while Remaining walks the
 * tree itself. The folder "outside", beside the tree, is what links point to and has to come
 * through unchanged.
 */
#include "uninstall/delete_tree.h"

#include "scratch_folder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A layout line builds one entry under the scratch folder:
// "d PATH" folder, "f PATH" file, "l PATH TARGET" symbolic link and "h PATH TARGET" hard
// link to scratch/TARGET; after the tree is handed to the unprivileged user, "o PATH" gives
// an entry back to root and "m MODE PATH" sets an octal mode.
struct DeleteTreeCase {
    const char* pszName;
    std::vector<std::string> layout;
    bool bRecurse;
    std::map<std::string, std::string> left;   // what the removal names, relative, with why
    std::set<std::string> remaining;           // everything left under the scratch folder but "outside"
    // Set where the layout has "o" lines: giving an entry to root takes root's rights, so the case
    // is skipped without them.
    bool bNeedsRoot = false;
};

void PrintTo(const DeleteTreeCase& c, std::ostream* pOut) { *pOut << c.pszName; }

// Has to stand before g_aCases, which copies it at start-up: within one source file such objects
// are initialised in the order of their definition.
const std::string DENIED = std::strerror(EACCES);

// Removing an entry takes write permission on its folder, not on the entry. So root's folder sub1
// keeps a, while d goes from the user's own tree, and root's read-only file "theirs" goes too. A
// folder that stays because something in it stayed is not named itself; "closed" is named, as its
// mode 700 bars the user from even listing it.
const DeleteTreeCase g_aCases[] = {
    {"NestedFoldersAndFilesGo",
     {"d tree", "f tree/a", "d tree/sub", "f tree/sub/b", "d tree/sub/deeper", "f tree/sub/deeper/c"},
     true, {}, {}},
    {"DotFileStaysAndKeepsItsFolder",
     {"d tree", "f tree/.keep", "f tree/a", "f tree/b"},
     true, {{"tree/.keep", KEPT_DOT_NAME}}, {"tree", "tree/.keep"}},
    {"DotFolderStaysUntouched",
     {"d tree", "d tree/.cache", "f tree/.cache/x", "f tree/a"},
     true, {{"tree/.cache", KEPT_DOT_NAME}}, {"tree", "tree/.cache", "tree/.cache/x"}},
    {"DotFilesInSubFoldersKeepOnlyTheirFolders",
     {"d tree", "d tree/sub1", "f tree/sub1/.keep", "f tree/sub1/a", "d tree/sub2", "f tree/sub2/.keep",
      "f tree/sub2/b", "f tree/c", "d tree/gone", "f tree/gone/d"},
     true, {{"tree/sub1/.keep", KEPT_DOT_NAME}, {"tree/sub2/.keep", KEPT_DOT_NAME}},
     {"tree", "tree/sub1", "tree/sub1/.keep", "tree/sub2", "tree/sub2/.keep"}},
    {"ReadOnlyFilesAndFoldersAreRemovable",
     {"d tree", "f tree/ro", "d tree/rodir", "f tree/rodir/ro2", "d tree/locked", "f tree/locked/x",
      "m 444 tree/ro", "m 444 tree/rodir/ro2", "m 555 tree/rodir", "m 000 tree/locked", "m 555 tree"},
     true, {}, {}},
    {"WithoutRecurseSubFoldersAndTheFolderStay",
     {"d tree", "f tree/a", "d tree/sub", "f tree/sub/b"},
     false, {}, {"tree", "tree/sub", "tree/sub/b"}},
    {"LinksAreRemovedAsLinks",
     {"d tree", "l tree/to-folder outside", "l tree/to-file outside/keep", "l tree/dangling nowhere",
      "h tree/hard-link outside/read-only"},
     true, {}, {}},
    {"RootThatIsALinkIsNotFollowed",
     {"l tree outside"},
     true, {{"tree", NOT_A_FOLDER}}, {"tree"}},
    {"MissingRootIsNoError",
     {},
     true, {}, {}},
    {"WhatAnotherUserHoldsStaysAndTheRestGoes",
     {"d tree", "d tree/sub1", "f tree/sub1/a", "o tree/sub1/a", "o tree/sub1", "d tree/sub2", "f tree/sub2/b",
      "o tree/sub2", "d tree/closed", "f tree/closed/c", "o tree/closed", "m 700 tree/closed", "f tree/d"},
     true, {{"tree/sub1/a", DENIED}, {"tree/sub2/b", DENIED}, {"tree/closed", DENIED}},
     {"tree", "tree/sub1", "tree/sub1/a", "tree/sub2", "tree/sub2/b", "tree/closed", "tree/closed/c"}, true},
    {"ReadOnlyFileOfAnotherUserGoesByItsName",
     {"d tree", "f tree/theirs", "o tree/theirs", "m 444 tree/theirs"},
     true, {}, {}, true},
};

class DeleteTreeTest : public ::testing::TestWithParam<DeleteTreeCase> {
protected:
    // Goes over the layout twice: handing the tree over would undo an earlier "o" line, and
    // without root's rights a folder set to 000 could not be filled. Returns void because
    // ASSERT_EQ leaves its function with a plain return.
    void Build(const std::vector<std::string>& layout)
    {
        // Comes before the layout, since a hard link can be made only to a file that exists.
        WriteTextFile(Root() / "outside/keep", "keep");
        WriteTextFile(Root() / "outside/sub/deep", "deep");
        WriteTextFile(Root() / "outside/read-only", "read-only");
        fs::permissions(Root() / "outside/read-only", READ_ONLY);
        for (const std::string& line : layout) {
            std::istringstream words(line);
            std::string kind, path, extra;
            words >> kind >> path >> extra;
            if (kind == "d") fs::create_directory(Root() / path);
            else if (kind == "f") WriteTextFile(Root() / path, "data");
            else if (kind == "l") fs::create_symlink(Root() / extra, Root() / path);
            else if (kind == "h") fs::create_hard_link(Root() / extra, Root() / path);
        }
        GiveToUnprivilegedUser(Root());
        GiveToUnprivilegedUser(m_findings.Path());
        for (const std::string& line : layout) {
            std::istringstream words(line);
            std::string kind, first, second;
            words >> kind >> first >> second;
            // For "m 444 tree/ro", first is the mode and second the path; base 8 turns 444 into
            // read permission for owner, group and others.
            if (kind == "o") ASSERT_EQ(0, lchown((Root() / first).c_str(), 0, 0));
            else if (kind == "m") fs::permissions(Root() / second, static_cast<fs::perms>(std::stoi(first, nullptr, 8)));
        }
    }

    // The iterator does not follow symbolic links by default, so a link to a folder counts as one
    // entry and its target's contents stay out of the set.
    std::set<std::string> Remaining() const
    {
        std::set<std::string> found;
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

    // Takes the lines in pairs as the child wrote them, the path and then the reason. The map
    // forgets their order, so a case does not depend on it.
    std::map<std::string, std::string> Findings(const fs::path& file) const
    {
        std::map<std::string, std::string> found;
        std::ifstream in(file);
        for (std::string what, why; std::getline(in, what) && std::getline(in, why);)
            found[fs::path(what).lexically_relative(Root()).string()] = why;
        return found;
    }

    const fs::path& Root() const { return m_scratch.Path(); }
    const fs::path& FindingsFolder() const { return m_findings.Path(); }

    static constexpr fs::perms READ_ONLY = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;

private:
    CScratchFolder m_scratch;
    CScratchFolder m_findings;   // writable by the child whoever it runs as
};

TEST_P(DeleteTreeTest, RemovesWhatTheRulesAllow)
{
    const DeleteTreeCase& c = GetParam();
    if (c.bNeedsRoot && !RunningAsRoot())
        GTEST_SKIP() << "needs root to give entries to another user";
    Build(c.layout);
    const std::string tree = (Root() / "tree").string();
    const bool bRecurse = c.bRecurse;

    // The child hands its findings back through a file, as they are more than an exit code.
    const fs::path findings = FindingsFolder() / "left";
    ASSERT_EQ(0, RunUnprivileged([&] {
        std::ofstream out(findings);
        for (const LeftBehind& entry : DeleteTree(tree, bRecurse))
            out << entry.what << '\n' << entry.why << '\n';
        return out.good() ? 0 : 1;
    }));
    EXPECT_EQ(c.left, Findings(findings));
    EXPECT_EQ(c.remaining, Remaining());
    EXPECT_TRUE(fs::exists(Root() / "outside/keep"));
    EXPECT_TRUE(fs::exists(Root() / "outside/sub/deep"));
    // In LinksAreRemovedAsLinks, tree/hard-link is a second name for this same file, so a change
    // of mode made through that name before its removal would show here.
    EXPECT_EQ(READ_ONLY, fs::status(Root() / "outside/read-only").permissions() & fs::perms::all);
}

INSTANTIATE_TEST_SUITE_P(Layouts, DeleteTreeTest, ::testing::ValuesIn(g_aCases),
                         [](const auto& info) { return std::string(info.param.pszName); });

// The three paths all lead to the tree itself, but end in ".", ".." or a slash. The exit code is
// the number of findings, so 0 also means nothing was reported, while 100 tells of a failed chdir,
// which moves the child alone.
TEST_F(DeleteTreeTest, PathsThatNameNoFolderAreLeftAlone)
{
    Build({"d tree", "d tree/sub", "f tree/sub/a"});
    const std::string tree = (Root() / "tree").string();

    EXPECT_EQ(0, RunUnprivileged([&] {
        if (chdir(tree.c_str()) != 0)
            return 100;
        return static_cast<int>(DeleteTree(".", true).size() + DeleteTree("sub/..", true).size() +
                                DeleteTree("./", true).size());
    }));
    EXPECT_EQ((std::set<std::string>{"tree", "tree/sub", "tree/sub/a"}), Remaining());
}

} // namespace
