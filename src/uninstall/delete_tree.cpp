#include "uninstall/delete_tree.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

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

// On Linux a file's own mode never blocks its deletion; the folder's does. So a folder
// is made fully usable by its owner before its entries go, which is what makes
// read-only content removable. A failure here shows up as the deletion's error.
void MakeFolderUsable(int nParentFd, const char* pszName, mode_t nMode)
{
    if ((nMode & S_IRWXU) != S_IRWXU)
        fchmodat(nParentFd, pszName, (nMode & 07777) | S_IRWXU, AT_SYMLINK_NOFOLLOW);
}

// The removal still asks for the file to be writable first, so that a file that cannot
// be changed by this user stops the tree as it would anywhere else.
int DeleteFileEntry(int nFolderFd, const char* pszName, const struct stat& info)
{
    if (S_ISREG(info.st_mode) && (info.st_mode & S_IWUSR) == 0 &&
        fchmodat(nFolderFd, pszName, (info.st_mode & 07777) | S_IWUSR, AT_SYMLINK_NOFOLLOW) != 0)
        return errno;
    if (unlinkat(nFolderFd, pszName, 0) != 0)
        return errno;
    return 0;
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
        listed.names.emplace_back(pEntry->d_name);
    }
    closedir(pDir);
    return listed;
}

int DeleteTreeAt(int nParentFd, const char* pszName, bool bRecurse)
{
    struct stat folderInfo;
    if (fstatat(nParentFd, pszName, &folderInfo, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(folderInfo.st_mode))
        return 0;
    MakeFolderUsable(nParentFd, pszName, folderInfo.st_mode);
    CFileDescriptor folder(openat(nParentFd, pszName, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (folder.Get() < 0)
        return 0;

    const ListedEntries listed = ListFolder(folder.Get());
    bool bKeptSubFolder = false;
    for (const std::string& name : listed.names) {
        if (name.empty() || name[0] == '.')
            continue;
        struct stat info;
        if (fstatat(folder.Get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
            return errno;
        if (S_ISDIR(info.st_mode)) {
            if (!bRecurse) {
                bKeptSubFolder = true;
                continue;
            }
            if (const int nResult = DeleteTreeAt(folder.Get(), name.c_str(), bRecurse); nResult != 0)
                return nResult;
        } else if (const int nResult = DeleteFileEntry(folder.Get(), name.c_str(), info); nResult != 0) {
            return nResult;
        }
    }
    if (listed.nListError != 0)
        return listed.nListError;
    if (bKeptSubFolder)
        return 0;
    close(folder.Release());
    if (unlinkat(nParentFd, pszName, AT_REMOVEDIR) != 0)
        return errno;
    return 0;
}

} // namespace

int DeleteTree(const std::string& folder, bool recurse)
{
    std::filesystem::path path = std::filesystem::path(folder).lexically_normal();
    if (!path.has_filename())
        path = path.parent_path();
    const std::string name = path.filename().string();
    if (name.empty() || name == "." || name == "..")
        return 0;
    const std::string parent = path.has_parent_path() ? path.parent_path().string() : std::string(".");
    CFileDescriptor parentFolder(open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (parentFolder.Get() < 0)
        return 0;
    return DeleteTreeAt(parentFolder.Get(), name.c_str(), recurse);
}
