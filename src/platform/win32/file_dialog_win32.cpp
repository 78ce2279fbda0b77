// The common open and save dialogs of comdlg32.
#include "platform/file_dialog.h"

#include <windows.h>
#include <commdlg.h>

#include <vector>

#include "wide_text.h"

namespace platform {
namespace {

// Label and pattern pairs, each ended by a null, the whole list by another.
std::wstring FilterList(const std::vector<FileFilter>& filters) {
    std::wstring list;
    for (const FileFilter& filter : filters) {
        list += Widen(filter.label);
        list += L'\0';
        list += Widen(filter.pattern);
        list += L'\0';
    }
    list += L'\0';
    return list;
}

}  // namespace

FileDialogResult ShowFileDialog(const FileDialogRequest& request) {
    const std::wstring filters = FilterList(request.filters);
    const std::wstring title = Widen(request.title);
    const std::wstring folder = request.folder.wstring();
    std::vector<wchar_t> file(32768, L'\0');
    const std::wstring proposed = Widen(request.proposedName);
    proposed.copy(file.data(), file.size() - 1);
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = GetActiveWindow();
    dialog.lpstrFilter = request.filters.empty() ? nullptr : filters.c_str();
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = file.data();
    dialog.nMaxFile = DWORD(file.size());
    dialog.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
    dialog.lpstrTitle = title.empty() ? nullptr : title.c_str();
    dialog.Flags = OFN_NOCHANGEDIR | OFN_EXPLORER |
                   (request.save ? OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST : OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST);
    const BOOL chosen = request.save ? GetSaveFileNameW(&dialog) : GetOpenFileNameW(&dialog);
    FileDialogResult result;
    if (!chosen) {
        // A dialog that could not open at all is no answer of the user's.
        result.answer = CommDlgExtendedError() == 0 ? FileDialogAnswer::Cancelled : FileDialogAnswer::Unavailable;
        return result;
    }
    result.answer = FileDialogAnswer::Chosen;
    result.path = std::filesystem::absolute(std::filesystem::path(file.data()));
    return result;
}

}  // namespace platform
