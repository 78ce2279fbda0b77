// The file dialogs: the helper programs get every part of the request as an argument of
// its own (stand-in zenity and kdialog scripts write down what they got), and the desktop
// portal's file chooser is asked over a private session bus, where a stand-in portal
// answers as the real one does.
#include <dbus/dbus.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/file_dialog.h"
#include "platform/process.h"

namespace platform {
void PrintTo(FileDialogAnswer answer, std::ostream* out) {
    const char* const NAMES[] = {"Chosen", "Cancelled", "Unavailable"};
    *out << NAMES[int(answer)];
}
}  // namespace platform

namespace {

namespace fs = std::filesystem;
using platform::FileDialogAnswer;
using platform::FileDialogRequest;

// The title would create a file named pwned if a shell ever expanded it, and the spaces in the
// folder and the name would split an argument that was not passed whole.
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
        m_oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
        // The test's folder comes first so that a script there is found before an installed
        // helper, while /usr/bin and /bin stay for the tools the scripts call, such as touch,
        // sleep and yes.
        setenv("PATH", (m_folder.string() + ":/usr/bin:/bin").c_str(), 1);
    }
    void TearDown() override {
        setenv("PATH", m_oldPath.c_str(), 1);
        fs::remove_all(m_folder);
    }
    void MakeScript(const std::string& name, const std::string& body) {
        const fs::path script = m_folder / name;
        // The stream is a temporary, closed at the end of this statement, so the script is
        // complete on disk before anything runs it.
        std::ofstream(script) << "#!/bin/sh\n" << body << "\n";
        fs::permissions(script, fs::perms::owner_all);
    }
    // A helper that writes its arguments one a line, prints the text and ends with the code.
    void MakeHelper(const std::string& name, const std::string& output, int code) {
        // "$@" in quotes keeps each argument whole. The output text becomes the format of the
        // shell's printf, so a backslash and n in it turn into a newline, and a percent sign would
        // be read as a conversion.
        MakeScript(name, "for a in \"$@\"; do printf '%s\\n' \"$a\"; done >\"" + (m_folder / "args").string() +
                             "\"\nprintf '" + output + "'\nexit " + std::to_string(code));
    }
    // The file is split at newlines, so one argument that holds a newline comes back as two
    // entries.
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
    EXPECT_EQ(Arguments(), (std::vector<std::string>{"--file-selection", "--title=Save $(touch pwned) 'quoted' file",
                                                     "--filename=/work folder/last name.xml", "--save",
                                                     "--confirm-overwrite", "--file-filter=xml files (*.xml) | *.xml",
                                                     "--file-filter=All Files (*.*) | *"}));
    // A shell that expanded the title would have run touch in the working directory, which is
    // where this looks.
    EXPECT_FALSE(fs::exists("pwned"));

    MakeHelper("zenity", "relative.xml\\n", 0);
    const platform::FileDialogResult open = platform::ShowHelperFileDialog(Request(false), "zenity");
    // A relative answer is joined to the request's folder: "/work folder" and "relative.xml".
    EXPECT_EQ(open.path, fs::path("/work folder/relative.xml"));
    // The save dialog above had seven arguments; without --save and --confirm-overwrite five
    // remain.
    EXPECT_EQ(Arguments().size(), 5u) << "an open dialog has no save options";
}

TEST_F(HelperDialog, KdialogGetsItsOwnFilterForm) {
    MakeHelper("kdialog", "/a.xml\\n", 0);
    EXPECT_EQ(platform::ShowHelperFileDialog(Request(false), "kdialog").path, fs::path("/a.xml"));
    // The filters are one argument, a line each (the stand-in writes the lines apart).
    EXPECT_EQ(Arguments(),
              (std::vector<std::string>{"--title", "Save $(touch pwned) 'quoted' file", "--getopenfilename",
                                        "/work folder/last name.xml", "*.xml|xml files (*.xml)", "*|All Files (*.*)"}));
}

// Exit code 1 is a cancel, and so is exit code 0 with nothing but a newline. No kdialog script is
// made here, so that name stands for a helper that cannot be started.
TEST_F(HelperDialog, ACancelAndAMissingHelperAreToldApart) {
    MakeHelper("zenity", "", 1);
    EXPECT_EQ(platform::ShowHelperFileDialog(Request(true), "zenity").answer, FileDialogAnswer::Cancelled);
    MakeHelper("zenity", "\\n", 0);
    EXPECT_EQ(platform::ShowHelperFileDialog(Request(true), "zenity").answer, FileDialogAnswer::Cancelled)
        << "an empty answer chooses nothing";
    EXPECT_EQ(platform::ShowHelperFileDialog(Request(true), "kdialog").answer, FileDialogAnswer::Unavailable);
}

TEST_F(HelperDialog, TheAnswerIsWhatTheHelperWroteBeforeItEnded) {
    // A child of the helper that lives on keeps the helper's standard output open, in a
    // process group of its own to be ended with.
    const fs::path pidFile = m_folder / "lingering", ended = m_folder / "ended";
    // setsid gives the background shell a session and process group of its own, so the process id
    // written to the file is also the group's id. Only its input and error output are redirected;
    // the standard output it inherits stays open for the 30 seconds of the sleep.
    MakeScript("zenity", "setsid sh -c 'sleep 30; touch \"$1\"' sh '" + ended.string() +
                             "' 2>/dev/null </dev/null &\necho $! >'" + pidFile.string() + "'\necho /kept.xml");
    const platform::FileDialogResult result = platform::ShowHelperFileDialog(Request(true), "zenity");
    EXPECT_EQ(result.answer, FileDialogAnswer::Chosen);
    EXPECT_EQ(result.path, fs::path("/kept.xml"));
    // The marker appears only after the sleep, so its absence shows that the dialog returned
    // earlier.
    EXPECT_FALSE(fs::exists(ended)) << "the answer waited for the helper's child";
    // A negative id signals the whole group, so the sleep ends along with its shell and nothing
    // runs on after the test.
    kill(-std::stoi(std::string(std::istreambuf_iterator<char>(std::ifstream(pidFile).rdbuf()), {})), SIGKILL);
}

// Each case runs in a child with a bounded address space: a dialog that kept reading
// would end there instead of eating the machine.
TEST_F(HelperDialog, AnAnswerTooLongForAPathChoosesNothing) {
    struct Case {
        const char* what;
        std::string body;
        FileDialogAnswer answer;
    };
    // The slash and PATH_MAX - 2 letters make PATH_MAX - 1 bytes, which with the closing null fill
    // PATH_MAX exactly. Where PATH_MAX is 4096 that is 4095 bytes, and the next case with one more
    // letter must be turned down.
    const std::string longest = "/" + std::string(PATH_MAX - 2, 'a');
    const Case cases[] = {
        {"the longest path", "printf '%s\\n' " + longest, FileDialogAnswer::Chosen},
        {"one byte more", "printf '%s\\n' " + longest + "a", FileDialogAnswer::Cancelled},
        {"an answer without end", "exec yes /a.xml", FileDialogAnswer::Cancelled},
    };
    for (const Case& c : cases) {
        MakeScript("zenity", c.body);
        const pid_t child = fork();
        if (child == 0) {
            // 1u << 30 bytes is 1 GiB, set as both the soft and the hard limit. It is set after
            // the fork, so the test program itself keeps its own limit.
            const rlimit memory{1u << 30, 1u << 30};
            setrlimit(RLIMIT_AS, &memory);
            try {
                // The answer travels as the exit status. _exit skips the test framework's cleanup
                // and the static destructors, which belong to the parent.
                _exit(int(platform::ShowHelperFileDialog(Request(true), "zenity").answer));
            } catch (...) {
                // 99 lies outside the answers, which run from 0 to 2, so the parent can tell this
                // end from a real answer.
                _exit(99);  // out of memory
            }
        }
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 99) << c.what << ": the dialog ran out of memory";
        EXPECT_EQ(FileDialogAnswer(WEXITSTATUS(status)), c.answer) << c.what;
    }
}

// Appenders for the stand-in portal's replies, in any shape a hostile portal might send.
using Fill = std::function<void(DBusMessageIter&)>;

// The container is closed only after fill has run, because libdbus needs the inner iterator
// finished before the outer one goes on. The signature names the contents: the element type for an
// array, the contained type for a variant, and nullptr for a dictionary entry.
void Open(DBusMessageIter& iter, int type, const char* signature, const Fill& fill) {
    DBusMessageIter inner;
    dbus_message_iter_open_container(&iter, type, signature, &inner);
    fill(inner);
    dbus_message_iter_close_container(&iter, &inner);
}

void String(DBusMessageIter& iter, const std::string& text) {
    // libdbus wants the address of a char pointer for a string, not the characters, hence the
    // named variable.
    const char* value = text.c_str();
    dbus_message_iter_append_basic(&iter, DBUS_TYPE_STRING, &value);
}

// libdbus reads as many bytes as the type code says, so T must have that width. That is why
// callers cast to dbus_uint32_t or dbus_uint64_t.
template <typename T>
void Basic(DBusMessageIter& iter, int type, T value) {
    dbus_message_iter_append_basic(&iter, type, &value);
}

// The results a{sv} with "uris" as the array of strings given.
Fill Uris(std::vector<std::string> uris) {
    // The list is captured by value because the returned function runs later, on the portal's
    // thread. The inner lambdas may capture by reference, since Open calls them at once. An empty
    // list still gives an entry "uris" holding an empty array.
    return [uris](DBusMessageIter& out) {
        Open(out, DBUS_TYPE_ARRAY, "{sv}", [&](DBusMessageIter& dict) {
            Open(dict, DBUS_TYPE_DICT_ENTRY, nullptr, [&](DBusMessageIter& entry) {
                String(entry, "uris");
                Open(entry, DBUS_TYPE_VARIANT, "as", [&](DBusMessageIter& variant) {
                    Open(variant, DBUS_TYPE_ARRAY, "s", [&](DBusMessageIter& list) {
                        for (const std::string& uri : uris) String(list, uri);
                    });
                });
            });
        });
    };
}

// How the stand-in portal treats a file chooser call.
enum class PortalReply {
    Respond,         // the request's handle, then the Response signal
    NoChooser,       // the error of an interface it lacks
    HandleOnly,      // the handle, and then nothing
    HandleAndLeave,  // the handle, and then it leaves the bus
    Never,           // no reply at all
};

// The defaults describe a cancel: code 1 with no addresses. A test can therefore name just the
// reply, as in {PortalReply::NoChooser}, and leave the response alone.
struct PortalBehaviour {
    PortalReply reply = PortalReply::Respond;
    // The Response's arguments: its code and results, appended as they stand.
    Fill response = [](DBusMessageIter& out) {
        Basic(out, DBUS_TYPE_UINT32, dbus_uint32_t(1));
        Uris({})(out);
    };
};

// The address is sent whatever the code is, so a test can check that a code other than 0 outweighs
// an address that came with it.
PortalBehaviour Responding(dbus_uint32_t code, const std::string& uri) {
    return {PortalReply::Respond, [code, uri](DBusMessageIter& out) {
                Basic(out, DBUS_TYPE_UINT32, code);
                Uris({uri})(out);
            }};
}

// A private session bus for the test program (libdbus reads the bus's address once per
// process). The daemon is our child and dies with us, however the program ends.
class SessionBus : public ::testing::Environment {
public:
    void SetUp() override {
        int out[2];
        // On this early return s_running stays false, so the portal tests stop at their own SetUp
        // while the helper tests still run.
        if (pipe(out) != 0) return;
        const pid_t parent = getpid();
        s_daemon = fork();
        if (s_daemon == 0) {
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            // The death signal covers only a parent that dies after prctl was called. If the
            // parent had gone before that, getppid gives another process and the child leaves by
            // itself.
            if (getppid() != parent) _exit(1);
            // The daemon prints its address on descriptor 1, so that descriptor must be the pipe
            // before the exec.
            dup2(out[1], STDOUT_FILENO);
            close(out[0]);
            close(out[1]);
            execlp("dbus-daemon", "dbus-daemon", "--session", "--nofork", "--print-address=1", nullptr);
            _exit(127);
        }
        // The parent's copy of the write end must go, or fgets would wait forever for a daemon
        // that failed to start, as the pipe would never reach its end.
        close(out[1]);
        FILE* printed = fdopen(out[0], "r");
        char address[512] = {};
        if (printed && fgets(address, sizeof address, printed)) {
            std::string text = address;
            // This cuts the newline that fgets keeps. For "unix:path=/x\n" the last other
            // character is at index 11, so everything from 12 is erased. With newlines alone npos
            // + 1 wraps to 0 and the text becomes empty.
            text.erase(text.find_last_not_of('\n') + 1);
            setenv("DBUS_SESSION_BUS_ADDRESS", text.c_str(), 1);
            s_running = true;
        }
        if (printed) fclose(printed);
    }
    void TearDown() override {
        // This also covers a fork that failed with -1. kill with 0 or -1 would signal the
        // program's own group or every process it may reach.
        if (s_daemon <= 0) return;
        kill(s_daemon, SIGTERM);
        waitpid(s_daemon, nullptr, 0);
    }
    // The two values are static because the fixtures need them without having the environment
    // object at hand.
    static inline pid_t s_daemon = 0;
    static inline bool s_running = false;
};
// The initializer runs before main, so the bus is registered before the tests start. The framework
// takes ownership of the object and deletes it.
[[maybe_unused]] ::testing::Environment* const g_pBus = ::testing::AddGlobalTestEnvironment(new SessionBus);

class PortalDialog : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(SessionBus::s_running) << "no private session bus"; }
    void TearDown() override { StopPortal(); }

    // Owns the portal's name and treats every file chooser call as the behaviour says.
    void StartPortal(PortalBehaviour behaviour) {
        // Both flags are cleared before the thread exists, so nothing seen by an earlier portal
        // counts for this one.
        m_called = false;
        m_closed = false;
        std::atomic<int> owned = 0;  // 1 once the name is ours, -1 when it could not be had
        // The behaviour is copied into the thread, which outlives this call. owned is a local
        // taken by reference; that holds because this function waits until the thread has set it,
        // and the thread does not touch it afterwards.
        m_portal = std::thread([this, behaviour, &owned] {
            // A private connection is needed because the thread closes it at the end, which
            // libdbus does not allow for a shared one. It also makes the portal a separate peer on
            // the bus from the dialog code.
            DBusConnection* bus = dbus_bus_get_private(DBUS_BUS_SESSION, nullptr);
            // The last stand-in may not have left yet: the name is not to be queued for.
            int got = 0;
            // 1000 tries with pauses of 5 ms give an earlier owner about 5 seconds to leave before
            // the name counts as not to be had.
            for (int tries = 0; tries < 1000 && got != DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER; ++tries) {
                got =
                    dbus_bus_request_name(bus, "org.freedesktop.portal.Desktop", DBUS_NAME_FLAG_DO_NOT_QUEUE, nullptr);
                if (got != DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER)
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            owned = got == DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER ? 1 : -1;
            bool leave = false;
            // The wait is at most 20 ms, so a request to stop is noticed soon even when no message
            // arrives. The call returns false once the bus has gone.
            while (!leave && !m_stop && dbus_connection_read_write(bus, 20)) {
                DBusMessage* call = dbus_connection_pop_message(bus);
                if (!call) continue;
                if (dbus_message_is_method_call(call, "org.freedesktop.portal.FileChooser", "SaveFile") ||
                    dbus_message_is_method_call(call, "org.freedesktop.portal.FileChooser", "OpenFile")) {
                    Answer(bus, call, behaviour);
                    leave = behaviour.reply == PortalReply::HandleAndLeave;
                }
                if (dbus_message_is_method_call(call, "org.freedesktop.portal.Request", "Close")) m_closed = true;
                dbus_message_unref(call);
            }
            // Queued messages must go out before the close; with HandleAndLeave the caller would
            // otherwise miss the handle.
            dbus_connection_flush(bus);
            dbus_connection_close(bus);
            dbus_connection_unref(bus);
        });
        while (owned == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_EQ(owned, 1) << "the portal's name could not be had";
    }
    void StopPortal() {
        m_stop = true;
        // Joining makes the plain strings that Answer filled readable from the test, so tests stop
        // the portal before looking at them. The joinable check lets TearDown call this again, or
        // with no portal started.
        if (m_portal.joinable()) m_portal.join();
        m_stop = false;
    }

    // Runs on the portal's thread. It records the method, the title and the option names in the
    // order they came, then replies as the behaviour says. The arguments are read without type
    // checks, so it relies on the dialog sending a leading argument, the title and the options
    // dictionary.
    void Answer(DBusConnection* bus, DBusMessage* call, const PortalBehaviour& behaviour) {
        m_method = dbus_message_get_member(call);
        DBusMessageIter args, options;
        dbus_message_iter_init(call, &args);
        dbus_message_iter_next(&args);
        const char* title = nullptr;
        dbus_message_iter_get_basic(&args, &title);
        m_title = title;
        dbus_message_iter_next(&args);
        std::string token;
        m_options.clear();
        for (dbus_message_iter_recurse(&args, &options);
             dbus_message_iter_get_arg_type(&options) == DBUS_TYPE_DICT_ENTRY; dbus_message_iter_next(&options)) {
            DBusMessageIter entry, value;
            dbus_message_iter_recurse(&options, &entry);
            const char* key = nullptr;
            dbus_message_iter_get_basic(&entry, &key);
            m_options += std::string(m_options.empty() ? "" : " ") + key;
            dbus_message_iter_next(&entry);
            // Each option's value sits in a variant, so one more step inwards is needed before the
            // token can be read as a string.
            dbus_message_iter_recurse(&entry, &value);
            if (std::string(key) == "handle_token") {
                const char* text = nullptr;
                dbus_message_iter_get_basic(&value, &text);
                token = text;
            }
        }
        // This is set before the reply is chosen, so it holds even for Never; AskInChild waits for
        // it before it sends the quit signal.
        m_called = true;
        if (behaviour.reply == PortalReply::Never) return;
        if (behaviour.reply == PortalReply::NoChooser) {
            DBusMessage* error = dbus_message_new_error(call, DBUS_ERROR_UNKNOWN_INTERFACE, "no file chooser");
            dbus_connection_send(bus, error, nullptr);
            dbus_message_unref(error);
            return;
        }
        // The + 1 drops the leading colon of the sender's unique name and the loop replaces the
        // dots, so ":1.42" becomes "1_42". With the token this gives a request path that the
        // caller can work out by itself before the reply comes.
        std::string sender = dbus_message_get_sender(call) + 1;
        for (char& c : sender)
            if (c == '.') c = '_';
        const std::string path = "/org/freedesktop/portal/desktop/request/" + sender + "/" + token;
        DBusMessage* reply = dbus_message_new_method_return(call);
        const char* handle = path.c_str();
        dbus_message_append_args(reply, DBUS_TYPE_OBJECT_PATH, &handle, DBUS_TYPE_INVALID);
        dbus_connection_send(bus, reply, nullptr);
        dbus_message_unref(reply);
        // HandleOnly and HandleAndLeave end here, with the handle sent and no Response to follow.
        if (behaviour.reply != PortalReply::Respond) return;

        DBusMessage* signal = dbus_message_new_signal(path.c_str(), "org.freedesktop.portal.Request", "Response");
        DBusMessageIter out;
        dbus_message_iter_init_append(signal, &out);
        behaviour.response(out);
        dbus_connection_send(bus, signal, nullptr);
        dbus_connection_flush(bus);
        dbus_message_unref(signal);
    }

    std::thread m_portal;
    // The flags are atomic because the test reads or sets them while the portal's thread runs. The
    // strings below are not, and are read only after the join.
    std::atomic<bool> m_stop = false, m_called = false, m_closed = false;
    std::string m_method, m_title, m_options;
};

TEST_F(PortalDialog, TheChosenAddressComesBackAsAPath) {
    StartPortal(Responding(0, "file:///home/user/my%20anims/walk.xml"));
    const platform::FileDialogResult result = platform::ShowPortalFileDialog(Request(true));
    EXPECT_EQ(result.answer, FileDialogAnswer::Chosen);
    EXPECT_EQ(result.path, fs::path("/home/user/my anims/walk.xml"));
    StopPortal();
    EXPECT_EQ(m_method, "SaveFile");
    EXPECT_EQ(m_title, "Save $(touch pwned) 'quoted' file");
    EXPECT_EQ(m_options, "handle_token modal filters current_filter current_folder current_name");
}

TEST_F(PortalDialog, ACancelChoosesNothing) {
    // Code 1 comes with an address here, and the address must not turn the cancel into a choice.
    StartPortal(Responding(1, "file:///ignored.xml"));
    EXPECT_EQ(platform::ShowPortalFileDialog(Request(false)).answer, FileDialogAnswer::Cancelled);
}

TEST_F(PortalDialog, WithoutAPortalOrItsFileChooserTheDialogIsUnavailable) {
    // Nothing owns the portal's name yet, so this is the case of a desktop without a portal; the
    // next one has a portal that answers with an error.
    EXPECT_EQ(platform::ShowPortalFileDialog(Request(false)).answer, FileDialogAnswer::Unavailable);
    StartPortal({PortalReply::NoChooser});
    EXPECT_EQ(platform::ShowPortalFileDialog(Request(false)).answer, FileDialogAnswer::Unavailable);
}

// Only a file of this machine is chosen, and only by the name the address spells.
TEST_F(PortalDialog, OnlyALocalFileAddressIsChosen) {
    struct Case {
        std::string uri;
        std::string path;  // empty: nothing is chosen
    };
    // Escapes are decoded, so %41 becomes A, and the host may be empty or localhost in any case.
    // An escaped null would end the path at "victim.xml", and an escaped slash would add folders
    // the address does not show, so both choose nothing.
    const Case cases[] = {
        {"file:///v/a%41b.xml", "/v/aAb.xml"},
        {"file://localhost/v/a.xml", "/v/a.xml"},
        {"file://LocalHost/v/a.xml", "/v/a.xml"},
        {"file://evil.example/v/a.xml", ""},
        {"file://localhost.evil.example/v/a.xml", ""},
        {"file:///v/victim.xml%00.ptz", ""},
        {"file:///v/..%2F..%2Fetc%2fpasswd.xml", ""},
        {"http://example.org/a.xml", ""},
        {"file://", ""},
        {"file:v/a.xml", ""},
    };
    for (const Case& c : cases) {
        StartPortal(Responding(0, c.uri));
        const platform::FileDialogResult result = platform::ShowPortalFileDialog(Request(true));
        // The portal must be stopped in every round: assigning a new thread to m_portal while the
        // old one is still joinable would end the program.
        StopPortal();
        EXPECT_EQ(result.answer, c.path.empty() ? FileDialogAnswer::Cancelled : FileDialogAnswer::Chosen) << c.uri;
        // Where nothing is chosen the expected path is empty, so this also checks that no path
        // comes with a cancel.
        EXPECT_EQ(result.path, fs::path(c.path)) << c.uri;
    }
}

// Results of any other shape than a{sv} with "uris" as "as" choose nothing, and the
// program reads no value as a type it is not.
TEST_F(PortalDialog, AMalformedResponseChoosesNothing) {
    // Code 0 is the one that lets an address be chosen, so in these cases only the shape of the
    // results can lead to a cancel.
    const auto code = [](DBusMessageIter& out) { Basic(out, DBUS_TYPE_UINT32, dbus_uint32_t(0)); };
    // One entry of the results dictionary: its signature, key and value.
    const auto dictionary = [](const char* signature, Fill key, Fill value) {
        // Copies are captured because the function is called after dictionary has returned. The
        // signature is copied only as a pointer, which holds for the string literals passed here.
        return [=](DBusMessageIter& out) {
            Open(out, DBUS_TYPE_ARRAY, signature, [&](DBusMessageIter& dict) {
                Open(dict, DBUS_TYPE_DICT_ENTRY, nullptr, [&](DBusMessageIter& entry) {
                    key(entry);
                    value(entry);
                });
            });
        };
    };
    const Fill uriString = [](DBusMessageIter& i) { String(i, "file:///a.xml"); };
    const Fill urisKey = [](DBusMessageIter& i) { String(i, "uris"); };
    const auto variant = [](const char* signature, Fill fill) {
        return [=](DBusMessageIter& i) { Open(i, DBUS_TYPE_VARIANT, signature, fill); };
    };
    struct Case {
        const char* shape;
        Fill results;
    };
    // The first three cases have the wrong dictionary type. The next ones have the right
    // dictionary but a wrong or empty value under "uris", and the last three have no dictionary at
    // all.
    const Case cases[] = {
        {"a{uv}", dictionary(
                      "{uv}", [](DBusMessageIter& i) { Basic(i, DBUS_TYPE_UINT32, dbus_uint32_t(7)); },
                      variant("s", uriString))},
        {"a{tv}", dictionary(
                      "{tv}", [](DBusMessageIter& i) { Basic(i, DBUS_TYPE_UINT64, dbus_uint64_t(7)); },
                      variant("s", uriString))},
        {"a{ss}", dictionary("{ss}", urisKey, uriString)},
        {"uris as s", dictionary("{sv}", urisKey, variant("s", uriString))},
        {"uris as ai", dictionary("{sv}", urisKey,
                                  variant("ai",
                                          [](DBusMessageIter& i) {
                                              Open(i, DBUS_TYPE_ARRAY, "i",
                                                   [](DBusMessageIter& a) { Basic(a, DBUS_TYPE_INT32, 5); });
                                          }))},
        {"uris as aas", dictionary("{sv}", urisKey,
                                   variant("aas",
                                           [&](DBusMessageIter& i) {
                                               Open(i, DBUS_TYPE_ARRAY, "as", [&](DBusMessageIter& a) {
                                                   Open(a, DBUS_TYPE_ARRAY, "s", uriString);
                                               });
                                           }))},
        {"uris empty", Uris({})},
        {"as", [&](DBusMessageIter& out) { Open(out, DBUS_TYPE_ARRAY, "s", uriString); }},
        {"s", uriString},
        {"nothing", [](DBusMessageIter&) {}},
    };
    for (const Case& c : cases) {
        // This runs on the portal's thread and refers to c and code, so StopPortal has to join
        // that thread before the loop moves on.
        StartPortal({PortalReply::Respond, [&](DBusMessageIter& out) {
                         code(out);
                         c.results(out);
                     }});
        EXPECT_EQ(platform::ShowPortalFileDialog(Request(false)).answer, FileDialogAnswer::Cancelled) << c.shape;
        StopPortal();
    }
    // A code that is no uint32 counts as no answer, whatever the results say.
    StartPortal({PortalReply::Respond, [](DBusMessageIter& out) {
                     // The results are well formed and hold a usable address, so only the string
                     // in place of the code can cause the cancel.
                     String(out, "0");
                     Uris({"file:///a.xml"})(out);
                 }});
    EXPECT_EQ(platform::ShowPortalFileDialog(Request(false)).answer, FileDialogAnswer::Cancelled);
}

// A portal that leaves or never answers: the dialog in a child process (a quit signal is
// for the whole process), with a stand-in zenity that notes being started.
class PortalWaitDialog : public PortalDialog {
protected:
    void SetUp() override {
        PortalDialog::SetUp();
        m_folder = fs::temp_directory_path() / ("zephra-portal-" + std::to_string(getpid()));
        fs::create_directories(m_folder);
        const fs::path zenity = m_folder / "zenity";
        // If the dialog turned to zenity after the portal, the marker file would show it and the
        // answer would be Chosen with /z.xml.
        std::ofstream(zenity) << "#!/bin/sh\ntouch '" << (m_folder / "started").string() << "'\necho /z.xml\n";
        fs::permissions(zenity, fs::perms::owner_all);
    }
    void TearDown() override {
        PortalDialog::TearDown();
        fs::remove_all(m_folder);
    }
    // Asks in a child while the portal behaves as given; sends the child SIGTERM once the
    // portal has the call when quit is set. The child's answer, or nullopt when it hung.
    std::optional<FileDialogAnswer> AskInChild(PortalBehaviour behaviour, bool quit) {
        int go[2];
        if (pipe(go) != 0) return std::nullopt;
        // The fork comes before StartPortal, while this fixture has no portal thread; a fork
        // copies only the calling thread. The child then waits on the pipe, so that it does not
        // ask before the portal owns its name.
        const pid_t child = fork();
        if (child == 0) {
            close(go[1]);
            setenv("PATH", (m_folder.string() + ":/usr/bin:/bin").c_str(), 1);
            // The signals are caught before the child waits for its byte, so the handling is in
            // place by the time the parent can send SIGTERM.
            platform::CatchQuitSignals();
            char byte;
            // If the parent closes the pipe without writing, read returns 0 and the child leaves
            // with 99, which is none of the answers.
            if (read(go[0], &byte, 1) != 1) _exit(99);
            _exit(int(platform::ShowFileDialog(Request(true)).answer));
        }
        close(go[0]);
        StartPortal(behaviour);
        [[maybe_unused]] const ssize_t put = write(go[1], "x", 1);
        close(go[1]);
        if (quit) {
            // waitpid returns 0 while the child runs, so the loop also ends when the child ends
            // without ever calling the portal.
            while (!m_called && waitpid(child, nullptr, WNOHANG) == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            kill(child, SIGTERM);
        }
        // A guard against a hang, far beyond any wait of the dialog's own.
        int status = 0;
        pid_t ended = 0;
        // 4000 rounds of 10 ms are about 40 seconds. If ended is still 0 after them, the child is
        // killed and reaped below and counts as hung.
        for (int wait = 0; wait < 4000 && (ended = waitpid(child, &status, WNOHANG)) == 0; ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (ended != child) {
            kill(child, SIGKILL);
            waitpid(child, nullptr, 0);
            return std::nullopt;
        }
        // A child ended by a signal gave no answer, so a SIGTERM that the dialog did not catch
        // shows up as nullopt.
        if (!WIFEXITED(status)) return std::nullopt;
        return FileDialogAnswer(WEXITSTATUS(status));
    }
    fs::path m_folder;
};

TEST_F(PortalWaitDialog, APortalThatLeavesOrAQuitEndsTheWaitAndStartsNothingAfter) {
    struct Case {
        const char* what;
        PortalReply reply;
        bool quit;
        bool closes;  // the portal is asked to close the request
    };
    const Case cases[] = {
        {"the portal leaves after the handle", PortalReply::HandleAndLeave, false, false},
        {"a quit while the portal does not reply", PortalReply::Never, true, false},
        {"a quit while the dialog shows", PortalReply::HandleOnly, true, true},
    };
    for (const Case& c : cases) {
        // A marker from an earlier round would be blamed on this one; removing a missing file is
        // no error.
        fs::remove(m_folder / "started");
        EXPECT_EQ(AskInChild({c.reply}, c.quit), FileDialogAnswer::Cancelled) << c.what;
        // The child may have ended before the portal's thread reads the Close call, so up to 500
        // rounds of 10 ms, about 5 seconds, are allowed for it. Cases that expect no Close skip
        // the wait.
        for (int wait = 0; c.closes && !m_closed && wait < 500; ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        StopPortal();
        EXPECT_FALSE(fs::exists(m_folder / "started")) << c.what << ": zenity was started";
        // This is read after the portal's thread has been joined, so the flag can no longer
        // change.
        EXPECT_EQ(m_closed, c.closes) << c.what;
    }
}

}  // namespace
