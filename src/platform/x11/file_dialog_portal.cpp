// The desktop portal's file chooser over the session bus (libdbus), and the order in which
// the ways of asking are tried.
#include <dbus/dbus.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "platform/file_dialog.h"
#include "platform/message_box.h"
#include "platform/process.h"

namespace platform {
namespace {

constexpr const char* PORTAL_NAME = "org.freedesktop.portal.Desktop";
constexpr const char* PORTAL_PATH = "/org/freedesktop/portal/desktop";
constexpr const char* CHOOSER_INTERFACE = "org.freedesktop.portal.FileChooser";
constexpr const char* REQUEST_INTERFACE = "org.freedesktop.portal.Request";
constexpr int CALL_TIMEOUT_MS = 25000;
constexpr int POLL_STEP_MS = 50;

struct Connection {
    DBusConnection* connection = nullptr;
    ~Connection() {
        if (connection) {
            dbus_connection_close(connection);
            dbus_connection_unref(connection);
        }
    }
};

void AppendString(DBusMessageIter& iter, const std::string& text) {
    const char* value = text.c_str();
    dbus_message_iter_append_basic(&iter, DBUS_TYPE_STRING, &value);
}

// One option of the a{sv} dictionary: its key, then the variant built by fill.
template <typename Fill>
void AppendOption(DBusMessageIter& dict, const char* key, const char* signature, Fill fill) {
    DBusMessageIter entry, variant;
    dbus_message_iter_open_container(&dict, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
    dbus_message_iter_append_basic(&entry, DBUS_TYPE_STRING, &key);
    dbus_message_iter_open_container(&entry, DBUS_TYPE_VARIANT, signature, &variant);
    fill(variant);
    dbus_message_iter_close_container(&entry, &variant);
    dbus_message_iter_close_container(&dict, &entry);
}

// (sa(us)): the label and one glob pattern.
void AppendFilter(DBusMessageIter& iter, const FileFilter& filter) {
    DBusMessageIter tuple, patterns, pattern;
    dbus_message_iter_open_container(&iter, DBUS_TYPE_STRUCT, nullptr, &tuple);
    AppendString(tuple, filter.label);
    dbus_message_iter_open_container(&tuple, DBUS_TYPE_ARRAY, "(us)", &patterns);
    dbus_message_iter_open_container(&patterns, DBUS_TYPE_STRUCT, nullptr, &pattern);
    const dbus_uint32_t glob = 0;
    dbus_message_iter_append_basic(&pattern, DBUS_TYPE_UINT32, &glob);
    AppendString(pattern, filter.pattern);
    dbus_message_iter_close_container(&patterns, &pattern);
    dbus_message_iter_close_container(&tuple, &patterns);
    dbus_message_iter_close_container(&iter, &tuple);
}

void AppendBytes(DBusMessageIter& iter, const std::string& text) {
    DBusMessageIter bytes;
    dbus_message_iter_open_container(&iter, DBUS_TYPE_ARRAY, "y", &bytes);
    const char* data = text.c_str();  // with its terminating zero, as the portal expects
    dbus_message_iter_append_fixed_array(&bytes, DBUS_TYPE_BYTE, &data, int(text.size() + 1));
    dbus_message_iter_close_container(&iter, &bytes);
}

DBusMessage* BuildCall(const FileDialogRequest& request, const std::string& token) {
    DBusMessage* call = dbus_message_new_method_call(PORTAL_NAME, PORTAL_PATH, CHOOSER_INTERFACE,
                                                     request.save ? "SaveFile" : "OpenFile");
    if (!call) return nullptr;
    DBusMessageIter args, dict;
    dbus_message_iter_init_append(call, &args);
    AppendString(args, "");
    AppendString(args, request.title);
    dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, "{sv}", &dict);
    AppendOption(dict, "handle_token", "s", [&](DBusMessageIter& v) { AppendString(v, token); });
    AppendOption(dict, "modal", "b", [](DBusMessageIter& v) {
        const dbus_bool_t yes = TRUE;
        dbus_message_iter_append_basic(&v, DBUS_TYPE_BOOLEAN, &yes);
    });
    if (!request.filters.empty()) {
        AppendOption(dict, "filters", "a(sa(us))", [&](DBusMessageIter& v) {
            DBusMessageIter list;
            dbus_message_iter_open_container(&v, DBUS_TYPE_ARRAY, "(sa(us))", &list);
            for (const FileFilter& filter : request.filters) AppendFilter(list, filter);
            dbus_message_iter_close_container(&v, &list);
        });
        AppendOption(dict, "current_filter", "(sa(us))",
                     [&](DBusMessageIter& v) { AppendFilter(v, request.filters.front()); });
    }
    AppendOption(dict, "current_folder", "ay", [&](DBusMessageIter& v) { AppendBytes(v, request.folder.string()); });
    if (request.save)
        AppendOption(dict, "current_name", "s", [&](DBusMessageIter& v) { AppendString(v, request.proposedName); });
    dbus_message_iter_close_container(&args, &dict);
    return call;
}

// The portal's request object for our token: its path is made from our unique bus name.
std::string RequestPath(DBusConnection* connection, const std::string& token) {
    std::string sender = dbus_bus_get_unique_name(connection);
    if (!sender.empty() && sender[0] == ':') sender.erase(0, 1);
    for (char& c : sender)
        if (c == '.') c = '_';
    return "/org/freedesktop/portal/desktop/request/" + sender + "/" + token;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool IsLocalHost(std::string_view host) {
    if (host.empty()) return true;
    constexpr std::string_view LOCALHOST = "localhost";
    return host.size() == LOCALHOST.size() && std::equal(host.begin(), host.end(), LOCALHOST.begin(),
                                                         [](char a, char b) { return std::tolower(uint8_t(a)) == b; });
}

// A file:// address of this machine as a path; empty for any other address. An escaped
// zero would cut the name short where the system reads it, and an escaped slash would
// split one name into folders: neither names the file the user chose.
std::string PathFromUri(std::string_view uri) {
    constexpr std::string_view SCHEME = "file://";
    if (uri.substr(0, SCHEME.size()) != SCHEME) return {};
    uri.remove_prefix(SCHEME.size());
    const size_t start = uri.find('/');
    if (start == std::string_view::npos || !IsLocalHost(uri.substr(0, start))) return {};
    std::string path;
    for (size_t i = start; i < uri.size(); ++i) {
        if (uri[i] == '%' && i + 2 < uri.size() && HexValue(uri[i + 1]) >= 0 && HexValue(uri[i + 2]) >= 0) {
            const char decoded = char(HexValue(uri[i + 1]) * 16 + HexValue(uri[i + 2]));
            if (decoded == '\0' || decoded == '/') return {};
            path += decoded;
            i += 2;
        } else {
            path += uri[i];
        }
    }
    return path;
}

// The first of the "uris" (a{sv} with "uris" as an array of strings) of a Response's
// results; empty when the results have any other shape.
std::string FirstUri(DBusMessageIter& results) {
    if (dbus_message_iter_get_arg_type(&results) != DBUS_TYPE_ARRAY ||
        dbus_message_iter_get_element_type(&results) != DBUS_TYPE_DICT_ENTRY)
        return {};
    DBusMessageIter dict;
    for (dbus_message_iter_recurse(&results, &dict); dbus_message_iter_get_arg_type(&dict) == DBUS_TYPE_DICT_ENTRY;
         dbus_message_iter_next(&dict)) {
        DBusMessageIter entry, variant, uris;
        dbus_message_iter_recurse(&dict, &entry);
        if (dbus_message_iter_get_arg_type(&entry) != DBUS_TYPE_STRING) return {};
        const char* key = nullptr;
        dbus_message_iter_get_basic(&entry, &key);
        if (std::string_view(key) != "uris") continue;
        if (!dbus_message_iter_next(&entry) || dbus_message_iter_get_arg_type(&entry) != DBUS_TYPE_VARIANT) return {};
        dbus_message_iter_recurse(&entry, &variant);
        if (dbus_message_iter_get_arg_type(&variant) != DBUS_TYPE_ARRAY ||
            dbus_message_iter_get_element_type(&variant) != DBUS_TYPE_STRING)
            return {};
        dbus_message_iter_recurse(&variant, &uris);
        if (dbus_message_iter_get_arg_type(&uris) != DBUS_TYPE_STRING) return {};
        const char* uri = nullptr;
        dbus_message_iter_get_basic(&uris, &uri);
        return uri;
    }
    return {};
}

// What a Response signal says: a code of 0 and a local file chooses that file.
FileDialogResult ReadResponse(DBusMessage* message) {
    DBusMessageIter args;
    if (!dbus_message_iter_init(message, &args) || dbus_message_iter_get_arg_type(&args) != DBUS_TYPE_UINT32)
        return {FileDialogAnswer::Cancelled, {}};
    dbus_uint32_t response = 2;
    dbus_message_iter_get_basic(&args, &response);
    if (response != 0 || !dbus_message_iter_next(&args)) return {FileDialogAnswer::Cancelled, {}};
    const std::string chosen = PathFromUri(FirstUri(args));
    if (chosen.empty()) return {FileDialogAnswer::Cancelled, {}};
    return {FileDialogAnswer::Chosen, chosen};
}

void CloseRequest(DBusConnection* connection, const std::string& path) {
    if (DBusMessage* close = dbus_message_new_method_call(PORTAL_NAME, path.c_str(), REQUEST_INTERFACE, "Close")) {
        dbus_connection_send(connection, close, nullptr);
        dbus_connection_flush(connection);
        dbus_message_unref(close);
    }
}

void WatchResponses(DBusConnection* connection, const std::string& path) {
    const std::string rule =
        "type='signal',interface='" + std::string(REQUEST_INTERFACE) + "',member='Response',path='" + path + "'";
    dbus_bus_add_match(connection, rule.c_str(), nullptr);
}

// True for the bus's word that the portal's name has lost the owner that took our call.
bool IsPortalGone(DBusMessage* message, const std::string& owner) {
    if (!dbus_message_is_signal(message, DBUS_INTERFACE_DBUS, "NameOwnerChanged") ||
        !dbus_message_has_sender(message, DBUS_SERVICE_DBUS))
        return false;
    const char *name = nullptr, *oldOwner = nullptr, *newOwner = nullptr;
    if (!dbus_message_get_args(message, nullptr, DBUS_TYPE_STRING, &name, DBUS_TYPE_STRING, &oldOwner, DBUS_TYPE_STRING,
                               &newOwner, DBUS_TYPE_INVALID))
        return false;
    return std::string_view(name) == PORTAL_NAME && std::string_view(newOwner) != owner;
}

// One file chooser call in flight: its serial until the portal replies, then the request
// object whose Response ends it, and the portal's unique name, the only sender believed.
struct PendingRequest {
    dbus_uint32_t serial = 0;
    bool replied = false;
    std::string handle;
    std::string owner;
};

// Takes the portal's reply to the call: the request's path, which portals older than the
// handle token choose themselves.
bool TakeReply(DBusConnection* connection, DBusMessage* reply, PendingRequest& request) {
    const char* handle = nullptr;
    if (dbus_message_get_type(reply) != DBUS_MESSAGE_TYPE_METHOD_RETURN || !dbus_message_get_sender(reply) ||
        !dbus_message_get_args(reply, nullptr, DBUS_TYPE_OBJECT_PATH, &handle, DBUS_TYPE_INVALID))
        return false;
    request.replied = true;
    request.owner = dbus_message_get_sender(reply);
    if (request.handle != handle) {
        request.handle = handle;
        WatchResponses(connection, request.handle);
    }
    return true;
}

// Waits for the portal's reply and then for the request's Response signal. A quit signal
// closes the dialog; a portal that leaves the bus, or does not reply in time, ends the wait.
FileDialogResult AwaitResponse(DBusConnection* connection, PendingRequest& request) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(CALL_TIMEOUT_MS);
    const FileDialogResult unanswered{FileDialogAnswer::Unavailable, {}};
    while (!IsQuitRequested()) {
        if (!request.replied && std::chrono::steady_clock::now() >= deadline) return unanswered;
        if (!dbus_connection_read_write(connection, POLL_STEP_MS)) break;
        while (DBusMessage* message = dbus_connection_pop_message(connection)) {
            std::optional<FileDialogResult> result;
            if (!request.replied && dbus_message_get_reply_serial(message) == request.serial) {
                if (!TakeReply(connection, message, request)) result = unanswered;  // no file chooser there
            } else if (request.replied && IsPortalGone(message, request.owner)) {
                result = FileDialogResult{FileDialogAnswer::Cancelled, {}};
            } else if (request.replied && dbus_message_is_signal(message, REQUEST_INTERFACE, "Response") &&
                       dbus_message_has_path(message, request.handle.c_str()) &&
                       dbus_message_has_sender(message, request.owner.c_str())) {
                result = ReadResponse(message);
            }
            dbus_message_unref(message);
            if (result) return *result;
        }
    }
    if (IsQuitRequested()) {
        if (request.replied) CloseRequest(connection, request.handle);
        return {FileDialogAnswer::Cancelled, {}};
    }
    return request.replied ? FileDialogResult{FileDialogAnswer::Cancelled, {}} : unanswered;  // the bus went
}

}  // namespace

FileDialogResult ShowPortalFileDialog(const FileDialogRequest& request) {
    DBusError error;
    dbus_error_init(&error);
    Connection bus{dbus_bus_get_private(DBUS_BUS_SESSION, &error)};
    if (!bus.connection) {
        dbus_error_free(&error);
        return {FileDialogAnswer::Unavailable, {}};
    }
    dbus_connection_set_exit_on_disconnect(bus.connection, FALSE);
    if (!dbus_bus_name_has_owner(bus.connection, PORTAL_NAME, nullptr)) return {FileDialogAnswer::Unavailable, {}};

    const std::string token = "zephra" + std::to_string(getpid());
    PendingRequest pending;
    pending.handle = RequestPath(bus.connection, token);
    WatchResponses(bus.connection, pending.handle);
    const std::string owners = "type='signal',sender='" DBUS_SERVICE_DBUS "',interface='" DBUS_INTERFACE_DBUS
                               "',member='NameOwnerChanged',arg0='" +
                               std::string(PORTAL_NAME) + "'";
    dbus_bus_add_match(bus.connection, owners.c_str(), nullptr);

    DBusMessage* call = BuildCall(request, token);
    if (!call) return {FileDialogAnswer::Unavailable, {}};
    const bool sent = dbus_connection_send(bus.connection, call, &pending.serial);
    dbus_message_unref(call);
    if (!sent) return {FileDialogAnswer::Unavailable, {}};
    return AwaitResponse(bus.connection, pending);
}

FileDialogResult ShowFileDialog(const FileDialogRequest& request) {
    FileDialogResult result = ShowPortalFileDialog(request);
    // After a quit signal nothing new may start: the program is on its way out.
    for (const char* helper : {"zenity", "kdialog"})
        if (result.answer == FileDialogAnswer::Unavailable && !IsQuitRequested())
            result = ShowHelperFileDialog(request, helper);
    if (result.answer == FileDialogAnswer::Unavailable && !IsQuitRequested())
        ShowMessageBox("No file dialog is available: install zenity or kdialog, or run a desktop portal.",
                       request.title.c_str(), MessageBoxIcon::Warning);
    return result;
}

}  // namespace platform
