#include "uninstall/delete_tree.h"

#include "uninstall/wide_text.h"

#include <windows.h>

namespace {

// The class of FILE_DISPOSITION_INFO_EX (Windows 10 1809 and later), which this toolchain's
// headers leave out of the enumeration.
constexpr auto DISPOSITION_INFO_EX = static_cast<FILE_INFO_BY_HANDLE_CLASS>(21);

struct FolderEntry {
    std::wstring name;
    DWORD nAttributes;
};

void Leave(std::vector<LeftBehind>& left, const std::wstring& path, DWORD nError)
{
    left.push_back({Utf8FromWide(path), SystemErrorText(nError)});
}

// Setting a file's attributes changes every other name of it too (a hard link from
// outside), so a read-only file is deleted with the read-only attribute ignored. Where
// the system cannot do that, the attribute is cleared only on a file that has no other
// name, and a read-only file with other names stays.
DWORD DeleteReadOnlyFile(const std::wstring& path)
{
    HANDLE hFile = CreateFileW(path.c_str(), DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                               FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (hFile == INVALID_HANDLE_VALUE)
        return GetLastError();
    DWORD nResult = ERROR_SUCCESS;
    FILE_DISPOSITION_INFO_EX dispositionEx{FILE_DISPOSITION_FLAG_DELETE | FILE_DISPOSITION_FLAG_IGNORE_READONLY_ATTRIBUTE};
    if (!SetFileInformationByHandle(hFile, DISPOSITION_INFO_EX, &dispositionEx, sizeof dispositionEx)) {
        BY_HANDLE_FILE_INFORMATION info;
        FILE_BASIC_INFO basic;
        FILE_DISPOSITION_INFO disposition{TRUE};
        if (!GetFileInformationByHandle(hFile, &info) ||
            !GetFileInformationByHandleEx(hFile, FileBasicInfo, &basic, sizeof basic))
            nResult = GetLastError();
        else if (info.nNumberOfLinks > 1)
            nResult = ERROR_ACCESS_DENIED;
        else {
            basic.FileAttributes = (basic.FileAttributes & ~FILE_ATTRIBUTE_READONLY) | FILE_ATTRIBUTE_NORMAL;
            if (!SetFileInformationByHandle(hFile, FileBasicInfo, &basic, sizeof basic) ||
                !SetFileInformationByHandle(hFile, FileDispositionInfo, &disposition, sizeof disposition))
                nResult = GetLastError();
        }
    }
    CloseHandle(hFile);
    return nResult;
}

std::wstring ThisProgram()
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD nLength = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (nLength < path.size()) {
            path.resize(nLength);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

// A running program's file cannot be deleted, but it can be renamed: the uninstaller
// running from the folder it removes moves its own file to the temporary folder, where it
// is deleted at the next start of the system when the system allows that.
DWORD MoveThisProgramAway(const std::wstring& path)
{
    wchar_t szTemp[MAX_PATH + 1];
    const DWORD nLength = GetTempPathW(MAX_PATH + 1, szTemp);
    if (nLength == 0 || nLength > MAX_PATH)
        return GetLastError();
    const std::wstring target =
        std::wstring(szTemp) + L"zephra-uninstall-" + std::to_wstring(GetCurrentProcessId()) + L".exe";
    if (!MoveFileExW(path.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING))
        return GetLastError();
    MoveFileExW(target.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
    return ERROR_SUCCESS;
}

void DeleteFileEntry(const std::wstring& path, DWORD nAttributes, std::vector<LeftBehind>& left)
{
    if (DeleteFileW(path.c_str()))
        return;
    DWORD nError = GetLastError();
    if (nError == ERROR_ACCESS_DENIED && (nAttributes & FILE_ATTRIBUTE_READONLY) != 0)
        nError = DeleteReadOnlyFile(path);
    if (nError == ERROR_ACCESS_DENIED &&
        CompareStringOrdinal(path.c_str(), -1, ThisProgram().c_str(), -1, TRUE) == CSTR_EQUAL)
        nError = MoveThisProgramAway(path);
    if (nError != ERROR_SUCCESS && nError != ERROR_FILE_NOT_FOUND)
        Leave(left, path, nError);
}

// The whole listing is read before anything is removed, so removals cannot disturb it.
bool ListFolder(const std::wstring& folder, std::vector<FolderEntry>& entries, DWORD& nError)
{
    WIN32_FIND_DATAW data;
    HANDLE hFind = FindFirstFileExW((folder + L"\\*").c_str(), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr, 0);
    if (hFind == INVALID_HANDLE_VALUE) {
        nError = GetLastError();
        return false;
    }
    do {
        const std::wstring name = data.cFileName;
        if (name != L"." && name != L"..")
            entries.push_back({name, data.dwFileAttributes});
    } while (FindNextFileW(hFind, &data));
    nError = GetLastError();
    FindClose(hFind);
    return true;
}

bool DeleteFolder(const std::wstring& folder, DWORD nAttributes, bool bRecurse, std::vector<LeftBehind>& left)
{
    std::vector<FolderEntry> entries;
    DWORD nListError = ERROR_SUCCESS;
    if (!ListFolder(folder, entries, nListError)) {
        if (nListError != ERROR_PATH_NOT_FOUND && nListError != ERROR_FILE_NOT_FOUND)
            Leave(left, folder, nListError);
        return false;
    }
    const std::size_t nLeftBefore = left.size();
    bool bKeptSubFolder = false;
    for (const FolderEntry& entry : entries) {
        const std::wstring path = folder + L"\\" + entry.name;
        const bool bFolder = (entry.nAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        if (entry.name[0] == L'.') {
            left.push_back({Utf8FromWide(path), KEPT_DOT_NAME});
        } else if ((entry.nAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
            // A link or junction goes as itself: these calls never follow one.
            if (!(bFolder ? RemoveDirectoryW(path.c_str()) : DeleteFileW(path.c_str())))
                Leave(left, path, GetLastError());
        } else if (bFolder) {
            if (bRecurse)
                DeleteFolder(path, entry.nAttributes, bRecurse, left);
            else
                bKeptSubFolder = true;
        } else {
            DeleteFileEntry(path, entry.nAttributes, left);
        }
    }
    if (nListError != ERROR_NO_MORE_FILES)
        Leave(left, folder, nListError);
    if (bKeptSubFolder || left.size() != nLeftBefore)
        return false;
    // A folder has no other names, so clearing its read-only attribute touches nothing else.
    if ((nAttributes & FILE_ATTRIBUTE_READONLY) != 0)
        SetFileAttributesW(folder.c_str(), nAttributes & ~FILE_ATTRIBUTE_READONLY);
    if (!RemoveDirectoryW(folder.c_str()) && GetLastError() != ERROR_FILE_NOT_FOUND) {
        Leave(left, folder, GetLastError());
        return false;
    }
    return true;
}

} // namespace

std::vector<LeftBehind> DeleteTree(const std::string& folder, bool recurse)
{
    std::wstring path = WideFromUtf8(folder);
    while (!path.empty() && (path.back() == L'\\' || path.back() == L'/'))
        path.pop_back();
    if (path.empty())
        return {};
    const DWORD nAttributes = GetFileAttributesW(path.c_str());
    if (nAttributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD nError = GetLastError();
        if (nError == ERROR_FILE_NOT_FOUND || nError == ERROR_PATH_NOT_FOUND)
            return {};
        return {{folder, SystemErrorText(nError)}};
    }
    if ((nAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 || (nAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
        return {{folder, NOT_A_FOLDER}};
    std::vector<LeftBehind> left;
    DeleteFolder(path, nAttributes, recurse, left);
    return left;
}
