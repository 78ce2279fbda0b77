// A control panel as start-up makes it, without a device: the six dialogs, the panel
// state with the tell-a-friend page, and the shared state of a fresh start.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "flight/overlay.h"
#include "panel/panel_dialogs.h"
#include "panel/panel_state.h"
#include "platform/window.h"
#include "shared/camera.h"
#include "shared/car_state.h"
#include "shared/settings.h"
#include "shared/shell_state.h"
#include "shared/widget_state.h"

// A stand-in for the desktop's opener first on PATH: it writes its arguments, one line
// per start, to a file.
class StandInOpener {
public:
    StandInOpener() {
        m_folder = std::filesystem::temp_directory_path() / ("zephra-opener-" + std::to_string(getpid()));
        std::filesystem::create_directories(m_folder);
        const auto script = m_folder / "xdg-open";
        std::ofstream(script) << "#!/bin/sh\nprintf '%s|' \"$@\" >> '" << Log().string() << "'\necho >> '"
                              << Log().string() << "'\n";
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
        m_oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
        setenv("PATH", (m_folder.string() + ":" + m_oldPath).c_str(), 1);
    }
    ~StandInOpener() {
        setenv("PATH", m_oldPath.c_str(), 1);
        std::filesystem::remove_all(m_folder);
    }
    // Each start's arguments, joined by "|".
    std::vector<std::string> Starts() const {
        std::vector<std::string> starts;
        std::ifstream log(Log());
        for (std::string line; std::getline(log, line);) starts.push_back(line);
        return starts;
    }

private:
    std::filesystem::path Log() const { return m_folder / "opened.txt"; }
    std::filesystem::path m_folder;
    std::string m_oldPath;
};

class PanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetShellState();
        ResetCarState();
        ResetCamera();
        ResetSettings();
        ResetWidgetState();
        CreateDialogs();
        g_pPanelState = std::make_unique<CPanelState>();
        g_pPanelState->CreateMailPage(*PanelDialog());
    }
    void TearDown() override {
        g_pPanelState.reset();
        DestroyDialogs();
        ResetShellState();
        ResetSettings();
    }

    widgets::CDialog& Panel() { return *PanelDialog(); }

    StandInOpener m_opener;

    // A left click at a point of the panel, as its popup delivers it.
    void Click(int x, int y) {
        Send(platform::MessageType::LeftButtonDown, x, y);
        Send(platform::MessageType::LeftButtonUp, x, y);
    }
    // A click in the middle of the button of kind 2 with the id.
    void ClickButton(int id) {
        const widgets::CTwoStateButton* button = PanelButton(id);
        ASSERT_NE(button, nullptr) << id;
        Click(button->m_x + button->m_width / 2, button->m_y + button->m_height / 2);
    }
    bool Send(platform::MessageType type, int x = 0, int y = 0, unsigned key = 0) {
        platform::Message message;
        message.type = type;
        message.x = x;
        message.y = y;
        message.key = key;
        widgets::DialogContext context;
        context.nPanelPage = g_nPanelPage;
        return Panel().MsgProc(message, context);
    }
    bool Lit(int id) { return IsPanelButtonChecked(id); }
};
