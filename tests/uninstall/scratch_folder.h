#pragma once

#include <filesystem>
#include <functional>
#include <string>

// A fresh folder under /tmp, removed with everything in it, whatever its modes, at the end.
class CScratchFolder {
public:
    CScratchFolder();
    ~CScratchFolder();
    CScratchFolder(const CScratchFolder&) = delete;
    CScratchFolder& operator=(const CScratchFolder&) = delete;
    const std::filesystem::path& Path() const { return m_path; }
private:
    std::filesystem::path m_path;
};

// Root ignores file modes, so permission cases run in a child process as "nobody" when
// the tests run as root. Returns what work returned, or -1 when the child failed.
int RunUnprivileged(const std::function<int()>& work);

// Hands the folder and everything under it to the user RunUnprivileged runs as.
void GiveToUnprivilegedUser(const std::filesystem::path& path);

bool RunningAsRoot();

void WriteTextFile(const std::filesystem::path& path, const std::string& text);
