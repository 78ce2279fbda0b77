/*
 * Gives the uninstall tests a throwaway folder and a way to run code without root rights.
 * RunUnprivileged forks a child that drops to the same user and group to whom
 * GiveToUnprivilegedUser hands files.
 */
#include "scratch_folder.h"

#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

uid_t UnprivilegedUid() { const passwd* pUser = getpwnam("nobody"); return pUser ? pUser->pw_uid : 65534; }
gid_t UnprivilegedGid() { const group* pGroup = getgrnam("nogroup"); return pGroup ? pGroup->gr_gid : 65534; }

void MakeRemovable(const fs::path& path)
{
    std::error_code error;
    // The link test comes first because is_directory follows links, and modes outside the scratch
    // folder must not change.
    if (fs::is_symlink(fs::symlink_status(path, error)) || !fs::is_directory(path, error))
        return;
    // Has to come before the listing: a folder with mode 000 cannot be read by its owner.
    fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, error);
    for (const fs::directory_entry& entry : fs::directory_iterator(path, error))
        MakeRemovable(entry.path());
}

} // namespace

CScratchFolder::CScratchFolder()
{
    std::string pattern = "/tmp/zephra-uninstall-test-XXXXXX";
    // mkdtemp writes the final name over the X letters in pattern.
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("mkdtemp failed");
    m_path = pattern;
}

CScratchFolder::~CScratchFolder()
{
    MakeRemovable(m_path);
    std::error_code error;
    fs::remove_all(m_path, error);
}

bool RunningAsRoot() { return geteuid() == 0; }

int RunUnprivileged(const std::function<int()>& work)
{
    const pid_t child = fork();
    if (child == 0) {
        // The user goes last, since after setuid the process may no longer change its groups.
        if (RunningAsRoot() &&
            (setgroups(0, nullptr) != 0 || setgid(UnprivilegedGid()) != 0 || setuid(UnprivilegedUid()) != 0))
            _exit(255);
        // _exit skips the exit handlers inherited from the test process. Status 255 is kept for
        // failure.
        _exit(work());
    }
    int nStatus = 0;
    if (child < 0 || waitpid(child, &nStatus, 0) != child || !WIFEXITED(nStatus) || WEXITSTATUS(nStatus) == 255)
        return -1;
    return WEXITSTATUS(nStatus);
}

void GiveToUnprivilegedUser(const fs::path& path)
{
    if (!RunningAsRoot())
        return;
    lchown(path.c_str(), UnprivilegedUid(), UnprivilegedGid());
    std::error_code error;
    if (fs::is_directory(fs::symlink_status(path, error)))
        for (const fs::directory_entry& entry : fs::directory_iterator(path, error))
            GiveToUnprivilegedUser(entry.path());
}

void WriteTextFile(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
}
