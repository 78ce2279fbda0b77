// The file dialogs: the helper programs get every part of the request as an argument of
// its own (stand-in zenity and kdialog scripts write down what they got), and the desktop
// portal's file chooser is asked over a private session bus, where a stand-in portal
// answers as the real one does.
#include <dbus/dbus.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/file_dialog.h"

namespace {

namespace fs = std::filesystem;
using platform::FileDialogAnswer;
using platform::FileDialogRequest;

// Feeds one request to the helper programs and to the portal, and checks both what the other side
// received and how its reply becomes an answer and a path. The helper tests put scripts on PATH
// and read back the arguments they wrote; the portal tests run a thread on a private bus that
// records the call and replies. The title holds a command substitution and quotes, and the folder
// a space, so passing the request through a shell or splitting it at blanks would change what
// arrives.
FileDialogRequest Request(bool save) {
    FileDialogRequest request;
    request.save = save;
    request.title = "Save $(touch pwned) 'quoted' file";
    request.filters = {{"xml files (*.xml)", "*.xml"}, {"All Files (*.*)", "*"}};
    request.folder = "/work folder";
    request.proposedName = "last name.xml";
    return request;
}

class HelperDialog : public ::testing::Test {
protected:
    void SetUp() override {
        m_folder = fs::temp_directory_path() / ("zephra-dialog-" + std::to_string(getpid()));
        fs::create_directories(m_folder);
        // Copied into a string, as a later setenv may invalidate the pointer that getenv returned.
        m_oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
        setenv("PATH", (m_folder.string() + ":/usr/bin:/bin").c_str(), 1);
    }
    void TearDown() override {
        setenv("PATH", m_oldPath.c_str(), 1);
        fs::remove_all(m_folder);
    }
    // A helper that writes its arguments one a line, prints the text and ends with the code.
    void MakeHelper(const std::string& name, const std::string& output, int code) {
        const fs::path script = m_folder / name;
        // The output becomes printf's format: a backslash and n in it turn into a line break, and
        // a percent sign would start a conversion. Each run overwrites the args file, so
        // Arguments() tells of the latest run. The stream is a temporary, closed at the end of
        // this statement, before the script is started.
        std::ofstream(script) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >\"" << (m_folder / "args").string()
                              << "\"\nprintf '" << output << "'\nexit " << code << "\n";
        fs::permissions(script, fs::perms::owner_all);
    }
    std::vector<std::string> Arguments() {
        std::ifstream file(m_folder / "args");
        std::vector<std::string> lines;
        for (std::string line; std::getline(file, line);) lines.push_back(line);
        return lines;
    }
    fs::path m_folder;
    std::string m_oldPath;
};

TEST_F(HelperDialog, ZenityGetsTheRequestAsArgumentsAndItsChoiceComesBack) {
    MakeHelper("zenity", "/chosen dir/anim.ptz\\n", 0);
    const platform::FileDialogResult save = platform::ShowHelperFileDialog(Request(true), "zenity");
    EXPECT_EQ(save.answer, FileDialogAnswer::Chosen);
    EXPECT_EQ(save.path, fs::path("/chosen dir/anim.ptz"));
    EXPECT_EQ(Arguments(), (std::vector<std::string>{
                               "--file-selection", "--title=Save $(touch pwned) 'quoted' file",
                               "--filename=/work folder/last name.xml", "--save", "--confirm-overwrite",
                               "--file-filter=xml files (*.xml) | *.xml", "--file-filter=All Files (*.*) | *"}));
    // A shell that expanded the title would have run touch and left this file in the working
    // directory.
    EXPECT_FALSE(fs::exists("pwned"));

    MakeHelper("zenity", "relative.xml\\n", 0);
    const platform::FileDialogResult open = platform::ShowHelperFileDialog(Request(false), "zenity");
    // A relative answer is taken from the request's folder, and the line break that the helper
    // prints is not part of the path.
    EXPECT_EQ(open.path, fs::path("/work folder/relative.xml"));
    // The seven arguments of the save dialog less --save and --confirm-overwrite.
    EXPECT_EQ(Arguments().size(), 5u) << "an open dialog has no save options";
}

// Here the pattern comes before the label, the reverse of zenity's form. The six lines below are
// five arguments, as the last one holds a line break.
TEST_F(HelperDialog, KdialogGetsItsOwnFilterForm) {
    MakeHelper("kdialog", "/a.xml\\n", 0);
    EXPECT_EQ(platform::ShowHelperFileDialog(Request(false), "kdialog").path, fs::path("/a.xml"));
    // The filters are one argument, a line each (the stand-in writes the lines apart).
    EXPECT_EQ(Arguments(), (std::vector<std::string>{"--title", "Save $(touch pwned) 'quoted' file", "--getopenfilename",
                                                     "/work folder/last name.xml", "*.xml|xml files (*.xml)",
                                                     "*|All Files (*.*)"}));
}

TEST_F(HelperDialog, ACancelAndAMissingHelperAreToldApart) {
    // Exit code 1 stands for a cancel, and so does success with a blank line. No kdialog script is
    // made in this test, so starting that helper has to fail, which gives Unavailable instead.
    MakeHelper("zenity", "", 1);
    EXPECT_EQ(platform::ShowHelperFileDialog(Request(true), "zenity").answer, FileDialogAnswer::Cancelled);
    MakeHelper("zenity", "\\n", 0);
    EXPECT_EQ(platform::ShowHelperFileDialog(Request(true), "zenity").answer, FileDialogAnswer::Cancelled)
        << "an empty answer chooses nothing";
    EXPECT_EQ(platform::ShowHelperFileDialog(Request(true), "kdialog").answer, FileDialogAnswer::Unavailable);
}

// A private session bus for the test suite: libdbus reads the bus's address once per process.
class PortalDialog : public ::testing::Test {
protected:
    // The daemon prints its address, then its process id, and goes on in the background, so pclose
    // waits for the launching command alone. If anything fails, s_daemon stays 0 and SetUp fails
    // each test with a clear reason. The address has to be in the environment before libdbus first
    // connects.
    static void SetUpTestSuite() {
        FILE* daemon = popen("dbus-daemon --session --fork --print-address=1 --print-pid=1", "r");
        if (!daemon) return;
        char address[512] = {}, pid[32] = {};
        if (fgets(address, sizeof address, daemon) && fgets(pid, sizeof pid, daemon)) {
            std::string text = address;
            text.erase(text.find_last_not_of('\n') + 1);
            s_daemon = std::atoi(pid);
            setenv("DBUS_SESSION_BUS_ADDRESS", text.c_str(), 1);
        }
        pclose(daemon);
    }
    static void TearDownTestSuite() {
        // The check matters: kill with process id 0 would signal the whole process group of the
        // tests.
        if (s_daemon > 0) kill(s_daemon, SIGTERM);
    }
    void SetUp() override { ASSERT_GT(s_daemon, 0) << "no private session bus"; }
    // The portal loop waits at most 20 ms at a time, so it soon sees m_stop. A thread still
    // joinable when the fixture is destroyed would end the process; one that the test has joined
    // itself is skipped.
    void TearDown() override {
        m_stop = true;
        if (m_portal.joinable()) m_portal.join();
    }

    // Owns the portal's name and answers one file chooser call: with the response code and
    // address, or, when chooser is false, with the error of an interface it lacks.
    void StartPortal(dbus_uint32_t response, std::string uri, bool chooser = true) {
        std::atomic<bool> ready = false;
        // The thread outlives this call, so it copies the reply's parts. It may refer to ready
        // because StartPortal waits until that is set, the thread's last use of it. The name is
        // requested before that, so a dialog opened afterwards finds an owner.
        m_portal = std::thread([this, response, uri, chooser, &ready] {
            // A private connection is kept apart from the one that the code under test may share,
            // and has to be closed by its owner before the last unref.
            DBusConnection* bus = dbus_bus_get_private(DBUS_BUS_SESSION, nullptr);
            dbus_bus_request_name(bus, "org.freedesktop.portal.Desktop", 0, nullptr);
            ready = true;
            while (!m_stop && dbus_connection_read_write(bus, 20)) {
                DBusMessage* call = dbus_connection_pop_message(bus);
                if (!call) continue;
                if (dbus_message_is_method_call(call, "org.freedesktop.portal.FileChooser", "SaveFile") ||
                    dbus_message_is_method_call(call, "org.freedesktop.portal.FileChooser", "OpenFile"))
                    Answer(bus, call, response, uri, chooser);
                dbus_message_unref(call);
            }
            dbus_connection_close(bus);
            dbus_connection_unref(bus);
        });
        while (!ready) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }

    void Answer(DBusConnection* bus, DBusMessage* call, dbus_uint32_t response, const std::string& uri, bool chooser) {
        m_method = dbus_message_get_member(call);
        DBusMessageIter args, options;
        dbus_message_iter_init(call, &args);
        // Steps over the first argument, the parent window; the title and the options follow.
        dbus_message_iter_next(&args);
        const char* title = nullptr;
        dbus_message_iter_get_basic(&args, &title);
        m_title = title;
        dbus_message_iter_next(&args);
        std::string token;
        for (dbus_message_iter_recurse(&args, &options); dbus_message_iter_get_arg_type(&options) == DBUS_TYPE_DICT_ENTRY;
             dbus_message_iter_next(&options)) {
            DBusMessageIter entry, value;
            dbus_message_iter_recurse(&options, &entry);
            const char* key = nullptr;
            dbus_message_iter_get_basic(&entry, &key);
            // Keys are joined in the order of arrival, so the expected text in the save test fixes
            // their order too.
            m_options += std::string(m_options.empty() ? "" : " ") + key;
            dbus_message_iter_next(&entry);
            dbus_message_iter_recurse(&entry, &value);
            if (std::string(key) == "handle_token") {
                const char* text = nullptr;
                dbus_message_iter_get_basic(&value, &text);
                token = text;
            }
        }
        if (!chooser) {
            DBusMessage* error = dbus_message_new_error(call, DBUS_ERROR_UNKNOWN_INTERFACE, "no file chooser");
            // Just queued here; the loop's next dbus_connection_read_write sends it.
            dbus_connection_send(bus, error, nullptr);
            dbus_message_unref(error);
            return;
        }
        // The request path is built from the caller's bus name without its colon and with dots as
        // underscores: ":1.42" with the token "t" ends in "1_42/t". The caller can work out the
        // same path and listen there before it calls.
        std::string sender = dbus_message_get_sender(call) + 1;
        for (char& c : sender)
            if (c == '.') c = '_';
        const std::string path = "/org/freedesktop/portal/desktop/request/" + sender + "/" + token;
        DBusMessage* reply = dbus_message_new_method_return(call);
        const char* handle = path.c_str();
        dbus_message_append_args(reply, DBUS_TYPE_OBJECT_PATH, &handle, DBUS_TYPE_INVALID);
        dbus_connection_send(bus, reply, nullptr);
        dbus_message_unref(reply);

        // The body is the response code and a dictionary whose "uris" entry is a variant holding a
        // list of strings. Containers are closed from the innermost outwards, as libdbus requires.
        DBusMessage* signal = dbus_message_new_signal(path.c_str(), "org.freedesktop.portal.Request", "Response");
        DBusMessageIter out, results, entry, variant, uris;
        dbus_message_iter_init_append(signal, &out);
        dbus_message_iter_append_basic(&out, DBUS_TYPE_UINT32, &response);
        dbus_message_iter_open_container(&out, DBUS_TYPE_ARRAY, "{sv}", &results);
        dbus_message_iter_open_container(&results, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
        const char* key = "uris";
        dbus_message_iter_append_basic(&entry, DBUS_TYPE_STRING, &key);
        dbus_message_iter_open_container(&entry, DBUS_TYPE_VARIANT, "as", &variant);
        dbus_message_iter_open_container(&variant, DBUS_TYPE_ARRAY, "s", &uris);
        const char* text = uri.c_str();
        dbus_message_iter_append_basic(&uris, DBUS_TYPE_STRING, &text);
        dbus_message_iter_close_container(&variant, &uris);
        dbus_message_iter_close_container(&entry, &variant);
        dbus_message_iter_close_container(&results, &entry);
        dbus_message_iter_close_container(&out, &results);
        dbus_connection_send(bus, signal, nullptr);
        dbus_connection_flush(bus);
        dbus_message_unref(signal);
    }

    static inline pid_t s_daemon = 0;
    std::thread m_portal;
    std::atomic<bool> m_stop = false;
    // Written by the portal thread without a lock, so a test may read them once it has joined that
    // thread.
    std::string m_method, m_title, m_options;
};

TEST_F(PortalDialog, TheChosenAddressComesBackAsAPath) {
    StartPortal(0, "file:///home/user/my%20anims/walk.xml");
    const platform::FileDialogResult result = platform::ShowPortalFileDialog(Request(true));
    EXPECT_EQ(result.answer, FileDialogAnswer::Chosen);
    // The file scheme is gone and %20 has become a space.
    EXPECT_EQ(result.path, fs::path("/home/user/my anims/walk.xml"));
    // TearDown would join too late for the checks below, which need the thread's writes finished.
    m_stop = true;
    m_portal.join();
    EXPECT_EQ(m_method, "SaveFile");
    EXPECT_EQ(m_title, "Save $(touch pwned) 'quoted' file");
    EXPECT_EQ(m_options, "handle_token modal filters current_filter current_folder current_name");
}

TEST_F(PortalDialog, ACancelChoosesNothing) {
    // The signal carries an address even so; code 1 alone has to make it a cancel.
    StartPortal(1, "file:///ignored.xml");
    EXPECT_EQ(platform::ShowPortalFileDialog(Request(false)).answer, FileDialogAnswer::Cancelled);
}

TEST_F(PortalDialog, WithoutAPortalOrItsFileChooserTheDialogIsUnavailable) {
    // At first nobody owns the portal's name on the bus. Then a portal is there but answers with
    // an unknown interface error; both cases count as Unavailable, not as a cancel.
    EXPECT_EQ(platform::ShowPortalFileDialog(Request(false)).answer, FileDialogAnswer::Unavailable);
    StartPortal(0, "file:///a.xml", false);
    EXPECT_EQ(platform::ShowPortalFileDialog(Request(false)).answer, FileDialogAnswer::Unavailable);
}

}  // namespace
