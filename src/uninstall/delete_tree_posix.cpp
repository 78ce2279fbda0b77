#include "uninstall/delete_tree.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

namespace {

class CFileDescriptor {
public:
    explicit CFileDescriptor(int nFd) : m_nFd(nFd) {}
    ~CFileDescriptor() { if (m_nFd >= 0) close(m_nFd); }
    CFileDescriptor(const CFileDescriptor&) = delete;
    CFileDescriptor& operator=(const CFileDescriptor&) = delete;
    int Get() const { return m_nFd; }
    int Release() { int nFd = m_nFd; m_nFd = -1; return nFd; }
private:
    int m_nFd;
};

// A file's own mode never blocks its deletion on Linux, and changing it would change every
// other name of the same file (a hard link from outside the tree); only the folder's mode
// matters, and a folder has no other names. So a folder is made fully usable by its owner
// before its entries go, which is what makes read-only content removable.
void MakeFolderUsable(int nParentFd, const char* pszName, mode_t nMode)
{
    if ((nMode & S_IRWXU) != S_IRWXU)
        fchmodat(nParentFd, pszName, (nMode & 07777) | S_IRWXU, AT_SYMLINK_NOFOLLOW);
}

struct ListedEntries {
    std::vector<std::string> names;
    int nListError = 0;
};

// Reads the whole listing before anything is removed, so that removals cannot disturb
// the walk; a listing error is kept and reported after the entries read so far.
ListedEntries ListFolder(int nFolderFd)
{
    ListedEntries listed;
    const int nDupFd = dup(nFolderFd);
    DIR* pDir = nDupFd >= 0 ? fdopendir(nDupFd) : nullptr;
    if (pDir == nullptr) {
        listed.nListError = errno;
        if (nDupFd >= 0) close(nDupFd);
        return listed;
    }
    for (;;) {
        errno = 0;
        const dirent* pEntry = readdir(pDir);
        if (pEntry == nullptr) {
            listed.nListError = errno;
            break;
        }
        if (std::strcmp(pEntry->d_name, ".") != 0 && std::strcmp(pEntry->d_name, "..") != 0)
            listed.names.emplace_back(pEntry->d_name);
    }
    closedir(pDir);
    return listed;
}

// Removes the folder pszName of nParentFd, known to the report as path; true when it went.
bool DeleteFolderAt(int nParentFd, const char* pszName, const std::string& path, const struct stat& folderInfo,
                    bool bRecurse, std::vector<LeftBehind>& left)
{
    MakeFolderUsable(nParentFd, pszName, folderInfo.st_mode);
    CFileDescriptor folder(openat(nParentFd, pszName, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (folder.Get() < 0) {
        left.push_back({path, std::strerror(errno)});
        return false;
    }

    const std::size_t nLeftBefore = left.size();
    const ListedEntries listed = ListFolder(folder.Get());
    bool bKeptSubFolder = false;
    for (const std::string& name : listed.names) {
        const std::string entryPath = path + "/" + name;
        if (name[0] == '.') {
            left.push_back({entryPath, KEPT_DOT_NAME});
            continue;
        }
        struct stat info;
        if (fstatat(folder.Get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT)
                left.push_back({entryPath, std::strerror(errno)});
            continue;
        }
        if (!S_ISDIR(info.st_mode)) {
            if (unlinkat(folder.Get(), name.c_str(), 0) != 0 && errno != ENOENT)
                left.push_back({entryPath, std::strerror(errno)});
        } else if (bRecurse) {
            DeleteFolderAt(folder.Get(), name.c_str(), entryPath, info, bRecurse, left);
        } else {
            bKeptSubFolder = true;
        }
    }
    if (listed.nListError != 0)
        left.push_back({path, std::strerror(listed.nListError)});
    if (bKeptSubFolder || left.size() != nLeftBefore)
        return false;
    close(folder.Release());
    if (unlinkat(nParentFd, pszName, AT_REMOVEDIR) != 0 && errno != ENOENT) {
        left.push_back({path, std::strerror(errno)});
        return false;
    }
    return true;
}

} // namespace

std::vector<LeftBehind> DeleteTree(const std::string& folder, bool recurse)
{
    std::filesystem::path path = std::filesystem::path(folder).lexically_normal();
    if (!path.has_filename())
        path = path.parent_path();
    const std::string name = path.filename().string();
    if (name.empty() || name == "." || name == "..")
        return {};
    const std::string parent = path.has_parent_path() ? path.parent_path().string() : std::string(".");
    CFileDescriptor parentFolder(open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat info;
    if (parentFolder.Get() < 0 || fstatat(parentFolder.Get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return {};
        return {{folder, std::strerror(errno)}};
    }
    if (!S_ISDIR(info.st_mode))
        return {{folder, NOT_A_FOLDER}};
    std::vector<LeftBehind> left;
    DeleteFolderAt(parentFolder.Get(), name.c_str(), folder, info, recurse, left);
    return left;
}
