// The Win32 backend's ties to the shell: the tray's popup menu, the start at login through
// the Run key, and the working folder of a program started at login.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <string>

#include "platform/autostart.h"
#include "platform/framework.h"
#include "platform/places.h"
#include "platform/win32/tray_popup.h"

namespace {

namespace fs = std::filesystem;
namespace tray = platform::tray;

// Checks three ties to the shell by calling the platform code and then asking Windows itself for
// the result. The menu test builds a real menu from a state and reads each item back, so the menu
// and the entry list must agree item by item. The Run key tests share a fixture that redirects
// HKEY_CURRENT_USER before the test body and restores it afterwards, so the platform code and the
// helpers work on the same scratch key. The last test moves the process-wide working folder, calls
// Init and looks at where the process ends up.
std::wstring Wide(const std::string& text) { return fs::path(text).wstring(); }

TEST(TrayPopup, ItemsShowTheEntriesAndChooseTheirCommands) {
    for (const tray::MenuState state : {tray::MenuState{true, false, true, true, false},
                                        tray::MenuState{false, false, false, false, true}}) {
        const std::vector<tray::MenuEntry> entries = tray::MenuEntries(state);
        HMENU menu = tray::CreateTrayMenu(state);
        ASSERT_TRUE(menu);
        // The loop takes entry i and menu position i as a pair, so unequal counts end the test
        // here.
        ASSERT_EQ(GetMenuItemCount(menu), int(entries.size()));
        for (UINT i = 0; i < entries.size(); ++i) {
            const tray::MenuEntry& entry = entries[i];
            SCOPED_TRACE(entry.label);
            wchar_t text[64] = {};
            // Made afresh for each item, because GetMenuItemInfoW overwrites cch with the length
            // of the text it read, which would shorten the room for the next.
            MENUITEMINFOW info{};
            info.cbSize = sizeof info;
            info.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID | MIIM_STRING;
            info.dwTypeData = text;
            info.cch = UINT(std::size(text));
            // TRUE makes i a position; with FALSE it would be looked up as a command id.
            ASSERT_TRUE(GetMenuItemInfoW(menu, i, TRUE, &info));
            // An empty label marks a separator, which has no text, state or command to compare, so
            // the loop goes on to the next entry.
            EXPECT_EQ((info.fType & MFT_SEPARATOR) != 0, entry.label.empty());
            if (entry.label.empty()) continue;
            EXPECT_EQ(std::wstring(text), Wide(entry.label));
            EXPECT_EQ((info.fState & MFS_GRAYED) != 0, !entry.enabled);
            EXPECT_EQ((info.fState & MFS_CHECKED) != 0, entry.checked.value_or(false));
            EXPECT_EQ((info.fState & MFS_DEFAULT) != 0, entry.command == tray::Command::TogglePanel);
            EXPECT_EQ(tray::CommandOfMenuItem(state, info.wID), entry.command);
        }
        // A menu that belongs to no window is not freed with one, so it is destroyed here.
        DestroyMenu(menu);
        // A menu closed without a choice, and ids it has not.
        for (const UINT id : {0u, UINT(entries.size() + 1), ~0u}) EXPECT_FALSE(tray::CommandOfMenuItem(state, id)) << id;
    }
}

constexpr const wchar_t* RUN_KEY = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";

// HKEY_CURRENT_USER turned into a scratch key for the test's time, so the user's own Run
// key stays as it is.
class RunKey : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps two test runs at the same time out of each other's key.
        m_scratch = L"Software\\ZephraRunKeyTest-" + std::to_wstring(GetCurrentProcessId());
        // Must come before the override, while HKEY_CURRENT_USER still means the user's real hive.
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, m_scratch.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &m_root,
                                  nullptr),
                  ERROR_SUCCESS);
        // From here on this process finds RUN_KEY below m_root, where nothing exists until a test
        // writes it.
        ASSERT_EQ(RegOverridePredefKey(HKEY_CURRENT_USER, m_root), ERROR_SUCCESS);
        wchar_t program[MAX_PATH] = {};
        GetModuleFileNameW(nullptr, program, MAX_PATH);
        m_program = program;
    }
    void TearDown() override {
        // The override is lifted first; otherwise the delete below would look for the scratch key
        // inside itself.
        RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
        // TearDown also runs after a failed SetUp, when m_root may still be null.
        if (m_root) RegCloseKey(m_root);
        RegDeleteTreeW(HKEY_CURRENT_USER, m_scratch.c_str());
    }
    void SetValue(DWORD type, const std::wstring& text) {
        // The size is in bytes and includes the terminator, so an empty text is stored as 2 bytes.
        ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, RUN_KEY, L"Zephra", type, text.c_str(),
                                  DWORD((text.size() + 1) * sizeof(wchar_t))),
                  ERROR_SUCCESS);
    }
    // The value's text as stored, or "(none)".
    std::wstring Value() {
        wchar_t text[MAX_PATH + 8] = {};
        DWORD size = sizeof text;
        return RegGetValueW(HKEY_CURRENT_USER, RUN_KEY, L"Zephra", RRF_RT_REG_SZ | RRF_NOEXPAND, nullptr, text, &size) ==
                       ERROR_SUCCESS
                   ? text
                   : L"(none)";
    }
    std::wstring m_scratch;
    HKEY m_root = nullptr;
    std::wstring m_program;
};

TEST_F(RunKey, OnWritesThisProgramQuotedAndOffRemovesIt) {
    EXPECT_FALSE(platform::IsStartingAtLogin());
    ASSERT_TRUE(platform::SetStartAtLogin(true));
    EXPECT_EQ(Value(), L"\"" + m_program + L"\"");
    EXPECT_TRUE(platform::IsStartingAtLogin());
    ASSERT_TRUE(platform::SetStartAtLogin(false));
    EXPECT_EQ(Value(), L"(none)");
    EXPECT_FALSE(platform::IsStartingAtLogin());
    EXPECT_TRUE(platform::SetStartAtLogin(false)) << "nothing to remove is no failure";
}

TEST_F(RunKey, OnlyAValueNamingThisProgramCounts) {
    const fs::path program(m_program);
    // The folder and the file name joined by a backslash give m_program again once the variable is
    // expanded.
    SetEnvironmentVariableW(L"ZEPHRA_TEST_FOLDER", program.parent_path().c_str());
    std::wstring upper = m_program;
    CharUpperBuffW(upper.data(), DWORD(upper.size()));
    // One flag serves two expectations: a value that counts reads as on and is removed by off,
    // while one that does not reads as off and survives.
    const struct {
        const char* name;
        DWORD type;
        std::wstring value;
        bool counts;
    } cases[] = {
        {"quoted", REG_SZ, L"\"" + m_program + L"\"", true},
        {"bare", REG_SZ, m_program, true},
        {"in other letter case", REG_SZ, L"\"" + upper + L"\"", true},
        {"through a variable", REG_EXPAND_SZ, L"\"%ZEPHRA_TEST_FOLDER%\\" + program.filename().wstring() + L"\"", true},
        {"another program", REG_SZ, L"\"C:\\Other\\zephra.exe\"", false},
        {"another program in the same folder", REG_SZ, L"\"" + (program.parent_path() / L"zephra.exe").wstring() + L"\"",
         false},
        {"with an argument", REG_SZ, L"\"" + m_program + L"\" --quiet", false},
        {"empty", REG_SZ, L"", false},
        {"a half-quoted path", REG_SZ, L"\"" + m_program, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetValue(c.type, c.value);
        EXPECT_EQ(platform::IsStartingAtLogin(), c.counts);
        // Off leaves another program's value as it is.
        ASSERT_TRUE(platform::SetStartAtLogin(false));
        // With an argument added, for example, counts is false, so the text must still be there;
        // the empty value reads as an empty string, which also differs from "(none)".
        EXPECT_EQ(Value() == L"(none)", c.counts);
    }
    const DWORD number = 1;
    ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, RUN_KEY, L"Zephra", REG_DWORD, &number, sizeof number), ERROR_SUCCESS);
    EXPECT_FALSE(platform::IsStartingAtLogin()) << "a number names no program";
    SetValue(REG_SZ, L"\"C:\\Other\\zephra.exe\"");
    ASSERT_TRUE(platform::SetStartAtLogin(true));
    EXPECT_EQ(Value(), L"\"" + m_program + L"\"") << "on takes the name over";
}

// Folder names ignore case and a last separator.
std::wstring FolderName(const fs::path& folder) {
    // Works on the text alone. The length limit of 3 below keeps a drive's root whole:
    // "C:\Windows\" becomes "c:\windows", but "C:\" becomes "c:\".
    std::wstring name = folder.lexically_normal().wstring();
    while (name.size() > 3 && name.back() == L'\\') name.pop_back();
    CharLowerBuffW(name.data(), DWORD(name.size()));
    return name;
}

fs::path WindowsFolder(UINT(WINAPI* folderOf)(LPWSTR, UINT)) {
    wchar_t folder[MAX_PATH] = {};
    folderOf(folder, MAX_PATH);
    return folder;
}

TEST(StartUp, AProgramStartedInTheSystemFoldersWorksInItsOwn) {
    // Later tests in this process share the working folder, so it is put back at the end.
    const fs::path before = fs::current_path();
    const fs::path program = *platform::ProgramFolder();
    const fs::path elsewhere = fs::temp_directory_path();
    // The temporary folder is the counterexample: Init must leave a working folder outside the
    // system folders alone.
    const struct {
        fs::path working, expected;
    } cases[] = {
        {WindowsFolder(GetSystemDirectoryW), program},
        {WindowsFolder(GetWindowsDirectoryW), program},
        {elsewhere, elsewhere},
    };
    for (const auto& c : cases) {
        fs::current_path(c.working);
        platform::framework::Init(false, false, false, false);
        EXPECT_EQ(FolderName(fs::current_path()), FolderName(c.expected)) << c.working;
    }
    fs::current_path(before);
}

}  // namespace
