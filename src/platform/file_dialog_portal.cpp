// The desktop portal's file chooser over the session bus (libdbus), and the order in which
// the ways of asking are tried.
#include <dbus/dbus.h>
#include <unistd.h>

#include <string>

#include "platform/file_dialog.h"
#include "platform/message_box.h"
#include "platform/process.h"

namespace platform {
namespace {

// The bus name, object path and interfaces are fixed by the portal's public D-Bus API, so they
// have to match it to the letter.
constexpr const char* PORTAL_NAME = "org.freedesktop.portal.Desktop";
constexpr const char* PORTAL_PATH = "/org/freedesktop/portal/desktop";
constexpr const char* CHOOSER_INTERFACE = "org.freedesktop.portal.FileChooser";
constexpr const char* REQUEST_INTERFACE = "org.freedesktop.portal.Request";
// Covers the wait for the portal's reply to the method call, 25 seconds. The user's time in the
// dialog is not limited by it, as the answer comes later as a signal that AwaitResponse waits for.
constexpr int CALL_TIMEOUT_MS = 25000;

// Owns a private bus connection. libdbus wants a private connection closed before its last
// reference is dropped, and doing it in the destructor covers each early return of
// ShowPortalFileDialog.
struct Connection {
    DBusConnection* connection = nullptr;
    ~Connection() {
        if (connection) {
            dbus_connection_close(connection);
            dbus_connection_unref(connection);
        }
    }
};

// libdbus takes the address of the char pointer, not the pointer itself, hence the local variable.
// D-Bus strings have to be valid UTF-8.
void AppendString(DBusMessageIter& iter, const std::string& text) {
    const char* value = text.c_str();
    dbus_message_iter_append_basic(&iter, DBUS_TYPE_STRING, &value);
}

// One option of the a{sv} dictionary: its key, then the variant built by fill.
template <typename Fill>
void AppendOption(DBusMessageIter& dict, const char* key, const char* signature, Fill fill) {
    // Containers nest as entry, then variant, and are closed in the reverse order; a parent
    // iterator must not be appended to while its child is open. The signature has to describe
    // exactly what fill appends.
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
    // A filter labelled "Images" with the pattern "*.png" becomes ("Images", [(0, "*.png")]),
    // where the 0 marks the pattern as a glob.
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

// A path travels as bytes because a file name need not be valid UTF-8, which a D-Bus string must
// be. "/tmp" is sent as 5 bytes: four characters and the zero.
void AppendBytes(DBusMessageIter& iter, const std::string& text) {
    DBusMessageIter bytes;
    dbus_message_iter_open_container(&iter, DBUS_TYPE_ARRAY, "y", &bytes);
    const char* data = text.c_str();  // with its terminating zero, as the portal expects
    dbus_message_iter_append_fixed_array(&bytes, DBUS_TYPE_BYTE, &data, int(text.size() + 1));
    dbus_message_iter_close_container(&iter, &bytes);
}

// Builds the SaveFile or OpenFile call: two strings, then the a{sv} options, in the order the
// method's signature demands. The caller owns the message and must unref it; null means it could
// not be allocated.
DBusMessage* BuildCall(const FileDialogRequest& request, const std::string& token) {
    DBusMessage* call = dbus_message_new_method_call(PORTAL_NAME, PORTAL_PATH, CHOOSER_INTERFACE,
                                                     request.save ? "SaveFile" : "OpenFile");
    if (!call) return nullptr;
    DBusMessageIter args, dict;
    dbus_message_iter_init_append(call, &args);
    AppendString(args, "");
    AppendString(args, request.title);
    dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, "{sv}", &dict);
    // Has to be the token given to RequestPath, or the portal would answer on another path than
    // the one subscribed to.
    AppendOption(dict, "handle_token", "s", [&](DBusMessageIter& v) { AppendString(v, token); });
    AppendOption(dict, "modal", "b", [](DBusMessageIter& v) {
        const dbus_bool_t yes = TRUE;
        dbus_message_iter_append_basic(&v, DBUS_TYPE_BOOLEAN, &yes);
    });
    // An empty list is left out altogether, which also keeps front() below valid. The first filter
    // is sent again as the preselected one, built by the same function so that both copies are
    // identical.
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
    // A unique name such as ":1.42" becomes "1_42", since an object path element may hold neither
    // a colon nor a dot. With the token "zephra77" the path ends in "/request/1_42/zephra77".
    std::string sender = dbus_bus_get_unique_name(connection);
    if (!sender.empty() && sender[0] == ':') sender.erase(0, 1);
    for (char& c : sender)
        if (c == '.') c = '_';
    return "/org/freedesktop/portal/desktop/request/" + sender + "/" + token;
}

// The digit's value from 0 to 15, or -1 for any other character, which PathFromUri uses to
// recognise a broken escape.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A file:// address as a path; empty for any other address.
std::string PathFromUri(const std::string& uri) {
    const std::string scheme = "file://";
    if (uri.compare(0, scheme.size(), scheme) != 0) return {};
    std::string path;
    size_t start = uri.find('/', scheme.size());
    if (start == std::string::npos) return {};
    for (size_t i = start; i < uri.size(); ++i) {
        // "%20" becomes 2 * 16 + 0 = 32, a space. A percent sign without two hex digits after it
        // is copied as it stands, and the length test keeps both look-aheads inside the string.
        if (uri[i] == '%' && i + 2 < uri.size() && HexValue(uri[i + 1]) >= 0 && HexValue(uri[i + 2]) >= 0) {
            path += char(HexValue(uri[i + 1]) * 16 + HexValue(uri[i + 2]));
            i += 2;
        } else {
            path += uri[i];
        }
    }
    return path;
}

// The first of the "uris" of a Response's results.
std::string FirstUri(DBusMessageIter& results) {
    if (dbus_message_iter_get_arg_type(&results) != DBUS_TYPE_ARRAY) return {};
    DBusMessageIter dict;
    for (dbus_message_iter_recurse(&results, &dict); dbus_message_iter_get_arg_type(&dict) == DBUS_TYPE_DICT_ENTRY;
         dbus_message_iter_next(&dict)) {
        DBusMessageIter entry, variant, uris;
        dbus_message_iter_recurse(&dict, &entry);
        const char* key = nullptr;
        dbus_message_iter_get_basic(&entry, &key);
        // dbus_message_iter_next moves entry from the key to its value, so it has to come after
        // the key is read. Other keys are skipped, as a dictionary has no fixed order.
        if (std::string(key) != "uris" || !dbus_message_iter_next(&entry)) continue;
        dbus_message_iter_recurse(&entry, &variant);
        if (dbus_message_iter_get_arg_type(&variant) != DBUS_TYPE_ARRAY) return {};
        dbus_message_iter_recurse(&variant, &uris);
        // An empty array has no string at its first position, so it ends here with an empty
        // result.
        if (dbus_message_iter_get_arg_type(&uris) != DBUS_TYPE_STRING) return {};
        const char* uri = nullptr;
        dbus_message_iter_get_basic(&uris, &uri);
        // The pointer refers to memory inside the message; returning a std::string copies the text
        // before AwaitResponse drops the message.
        return uri;
    }
    return {};
}

void CloseRequest(DBusConnection* connection, const std::string& path) {
    if (DBusMessage* close = dbus_message_new_method_call(PORTAL_NAME, path.c_str(), REQUEST_INTERFACE, "Close")) {
        dbus_connection_send(connection, close, nullptr);
        // The connection is closed soon after this, so the message has to leave the outgoing queue
        // now. No reply is waited for.
        dbus_connection_flush(connection);
        dbus_message_unref(close);
    }
}

// Waits for the request's Response signal; a quit signal closes the dialog.
FileDialogResult AwaitResponse(DBusConnection* connection, const std::string& path) {
    // The 50 ms limit bounds how long a quit request can go unnoticed while the bus is silent. The
    // call returns false once the connection is lost, which ends the wait as a cancellation.
    while (dbus_connection_read_write(connection, 50)) {
        if (IsQuitRequested()) {
            CloseRequest(connection, path);
            return {FileDialogAnswer::Cancelled, {}};
        }
        // One read can bring several messages, and unrelated ones may come first, so the queue is
        // drained until the matching Response turns up. Each popped message is owned here and must
        // be unreferenced.
        while (DBusMessage* message = dbus_connection_pop_message(connection)) {
            const bool ours = dbus_message_is_signal(message, REQUEST_INTERFACE, "Response") &&
                              dbus_message_has_path(message, path.c_str());
            FileDialogResult result;
            if (ours) {
                DBusMessageIter args;
                // Starts as a non-zero code so that a Response with unexpected arguments is not
                // taken for a choice. With 0, args has moved on to the results dictionary that
                // FirstUri reads.
                dbus_uint32_t response = 2;
                if (dbus_message_iter_init(message, &args) && dbus_message_iter_get_arg_type(&args) == DBUS_TYPE_UINT32) {
                    dbus_message_iter_get_basic(&args, &response);
                    dbus_message_iter_next(&args);
                }
                const std::string chosen = response == 0 ? PathFromUri(FirstUri(args)) : std::string();
                if (!chosen.empty()) result = {FileDialogAnswer::Chosen, chosen};
            }
            dbus_message_unref(message);
            if (ours) return result;
        }
    }
    return {FileDialogAnswer::Cancelled, {}};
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
    // libdbus sets bus connections to end the whole process when the bus goes away; here that
    // should just end the dialog.
    dbus_connection_set_exit_on_disconnect(bus.connection, FALSE);
    // Unavailable, unlike Cancelled, tells ShowFileDialog to try the next way of asking.
    if (!dbus_bus_name_has_owner(bus.connection, PORTAL_NAME, nullptr)) return {FileDialogAnswer::Unavailable, {}};

    const std::string token = "zephra" + std::to_string(getpid());
    const std::string path = RequestPath(bus.connection, token);
    const std::string rule = "type='signal',interface='" + std::string(REQUEST_INTERFACE) +
                             "',member='Response',path='" + path + "'";
    // Subscribed before the call is sent, so that a quick Response cannot slip by. With a null
    // error pointer this does not wait for the bus, but messages keep their order and the rule
    // goes out ahead of the call.
    dbus_bus_add_match(bus.connection, rule.c_str(), nullptr);

    DBusMessage* call = BuildCall(request, token);
    if (!call) return {FileDialogAnswer::Unavailable, {}};
    DBusMessage* reply = dbus_connection_send_with_reply_and_block(bus.connection, call, CALL_TIMEOUT_MS, &error);
    dbus_message_unref(call);
    if (!reply) {
        dbus_error_free(&error);  // no file chooser behind the portal
        return {FileDialogAnswer::Unavailable, {}};
    }
    // Portals older than the handle token choose the request's path themselves.
    std::string handle = path;
    const char* replied = nullptr;
    if (dbus_message_get_args(reply, nullptr, DBUS_TYPE_OBJECT_PATH, &replied, DBUS_TYPE_INVALID) && replied &&
        handle != replied) {
        // Copied before the reply is unreferenced, because replied points into that message.
        handle = replied;
        const std::string other = "type='signal',interface='" + std::string(REQUEST_INTERFACE) +
                                  "',member='Response',path='" + handle + "'";
        dbus_bus_add_match(bus.connection, other.c_str(), nullptr);
    }
    dbus_message_unref(reply);
    return AwaitResponse(bus.connection, handle);
}

// Tries the portal, then zenity, then kdialog. The test inside the loop stops at the first one
// that gives an answer, so a user who cancels is not asked again by the next.
FileDialogResult ShowFileDialog(const FileDialogRequest& request) {
    FileDialogResult result = ShowPortalFileDialog(request);
    for (const char* helper : {"zenity", "kdialog"})
        if (result.answer == FileDialogAnswer::Unavailable) result = ShowHelperFileDialog(request, helper);
    if (result.answer == FileDialogAnswer::Unavailable)
        ShowMessageBox("No file dialog is available: install zenity or kdialog, or run a desktop portal.",
                       request.title.c_str(), MessageBoxIcon::Warning);
    return result;
}

}  // namespace platform
