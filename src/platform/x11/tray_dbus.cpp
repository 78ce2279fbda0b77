// The tray item as a StatusNotifierItem on the session bus (libdbus) with its menu as a
// com.canonical.dbusmenu object: the protocol that KDE Plasma, XFCE, waybar and GNOME's
// AppIndicator extension host. The item registers with the watcher that the host owns,
// again whenever a watcher appears. Calls are served from the message loop, which wakes
// for the bus's connection.
#include <dbus/dbus.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>

#include "platform/tray.h"
#include "wait_sources.h"

namespace platform::tray {
namespace {

// Serves as the watcher's bus name and also as the interface of its registration method.
constexpr const char* WATCHER = "org.kde.StatusNotifierWatcher";
constexpr const char* WATCHER_PATH = "/StatusNotifierWatcher";
constexpr const char* ITEM_INTERFACE = "org.kde.StatusNotifierItem";
constexpr const char* ITEM_PATH = "/StatusNotifierItem";
constexpr const char* MENU_INTERFACE = "com.canonical.dbusmenu";
// The host learns this path from the item's Menu property. The root document in ServeIntrospect
// spells both paths out again, so they must change together.
constexpr const char* MENU_PATH = "/MenuBar";
constexpr const char* PROPERTIES = "org.freedesktop.DBus.Properties";
constexpr const char* INTROSPECTABLE = "org.freedesktop.DBus.Introspectable";

// The menu's entries are numbered from 1 in their order; 0 is the root.
constexpr int MENU_ROOT = 0;

// The state of the one tray item. A set bus means that the item is running; End clears bus and fd
// but keeps the queued commands.
struct Tray {
    DBusConnection* bus = nullptr;
    int fd = -1;
    // The name given to the watcher: the one requested in Start or, failing that, the connection's
    // unique name.
    std::string name;
    Item item;
    MenuState state;
    // Goes up with each change of the menu and is sent with every layout, so that a host can tell
    // an old layout from a new one.
    dbus_uint32_t revision = 1;
    // Filled while bus calls are served and emptied by NextCommand, so a command runs in the
    // caller's loop and not in the middle of a reply.
    std::deque<Command> commands;
};

Tray g_tray;

// The session bus's address, without ever starting a bus of our own (libdbus would
// otherwise try to launch one for an X session).
std::string SessionAddress() {
    // A variable that is set but empty counts as unset here.
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address && *address) return address;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // The fallback is the usual socket in the user's runtime directory. It is taken only if the
    // path is absolute and a socket really exists there; otherwise the empty result makes Start
    // give up.
    if (!runtime || runtime[0] != '/') return "";
    const std::string socket = std::string(runtime) + "/bus";
    struct stat info {};
    if (stat(socket.c_str(), &info) != 0 || !S_ISSOCK(info.st_mode)) return "";
    // Some characters have a meaning in a D-Bus address and must be escaped. /run/user/1000/bus
    // needs no change and gives unix:path=/run/user/1000/bus. The escaped copy is ours to release
    // with dbus_free.
    char* escaped = dbus_address_escape_value(socket.c_str());
    if (!escaped) return "";
    std::string result = std::string("unix:path=") + escaped;
    dbus_free(escaped);
    return result;
}

// --- Building messages -------------------------------------------------------------------

void AppendString(DBusMessageIter& iter, const std::string& text) {
    // libdbus wants the address of the char pointer, not the pointer itself, and the text must be
    // valid UTF-8.
    const char* value = text.c_str();
    dbus_message_iter_append_basic(&iter, DBUS_TYPE_STRING, &value);
}

// A path travels like a string but has a type of its own, which must match the "o" of the variant
// around it.
void AppendPath(DBusMessageIter& iter, const char* path) {
    dbus_message_iter_append_basic(&iter, DBUS_TYPE_OBJECT_PATH, &path);
}

void AppendInt(DBusMessageIter& iter, int number) {
    const dbus_int32_t value = number;
    dbus_message_iter_append_basic(&iter, DBUS_TYPE_INT32, &value);
}

void AppendBool(DBusMessageIter& iter, bool truth) {
    // A D-Bus boolean is 32 bits wide in memory, so libdbus would read past the end of a plain
    // bool.
    const dbus_bool_t value = truth;
    dbus_message_iter_append_basic(&iter, DBUS_TYPE_BOOLEAN, &value);
}

template <typename Fill>
void AppendVariant(DBusMessageIter& iter, const char* signature, Fill fill) {
    // The fill must append exactly one value of the given signature. The outer iterator must not
    // be used until the container is closed again.
    DBusMessageIter variant;
    dbus_message_iter_open_container(&iter, DBUS_TYPE_VARIANT, signature, &variant);
    fill(variant);
    dbus_message_iter_close_container(&iter, &variant);
}

// One {sv} entry of a property dictionary.
template <typename Fill>
void AppendEntry(DBusMessageIter& dict, const char* key, const char* signature, Fill fill) {
    // An entry is its key followed by one variant. Dictionary entries and structs are opened with
    // a null signature, as libdbus finds their types from the contents.
    DBusMessageIter entry;
    dbus_message_iter_open_container(&dict, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
    dbus_message_iter_append_basic(&entry, DBUS_TYPE_STRING, &key);
    AppendVariant(entry, signature, fill);
    dbus_message_iter_close_container(&dict, &entry);
}

// a(iiay): each size as width, height and its pixels as ARGB32 in network byte order.
void AppendPixmaps(DBusMessageIter& iter, const std::vector<IconPicture>& icons) {
    DBusMessageIter array;
    dbus_message_iter_open_container(&iter, DBUS_TYPE_ARRAY, "(iiay)", &array);
    for (const IconPicture& icon : icons) {
        std::vector<std::uint8_t> argb(icon.rgba.size());
        // Moves alpha to the front: the bytes 10, 20, 30, 255 become 255, 10, 20, 30. The bound
        // leaves out an incomplete pixel at the end, whose bytes stay zero.
        for (size_t i = 0; i + 3 < icon.rgba.size(); i += 4) {
            argb[i] = icon.rgba[i + 3];
            argb[i + 1] = icon.rgba[i];
            argb[i + 2] = icon.rgba[i + 1];
            argb[i + 3] = icon.rgba[i + 2];
        }
        DBusMessageIter picture, bytes;
        dbus_message_iter_open_container(&array, DBUS_TYPE_STRUCT, nullptr, &picture);
        AppendInt(picture, icon.width);
        AppendInt(picture, icon.height);
        dbus_message_iter_open_container(&picture, DBUS_TYPE_ARRAY, "y", &bytes);
        const std::uint8_t* data = argb.data();
        // Appends all the bytes in one call; libdbus takes the address of the data pointer here
        // too. The containers are then closed from the inside out.
        dbus_message_iter_append_fixed_array(&bytes, DBUS_TYPE_BYTE, &data, int(argb.size()));
        dbus_message_iter_close_container(&picture, &bytes);
        dbus_message_iter_close_container(&array, &picture);
    }
    dbus_message_iter_close_container(&iter, &array);
}

// --- The item's properties ---------------------------------------------------------------

constexpr const char* ITEM_PROPERTIES[] = {
    "Category", "Id", "Title", "Status", "WindowId", "IconName", "IconPixmap", "OverlayIconName",
    "OverlayIconPixmap", "AttentionIconName", "AttentionIconPixmap", "AttentionMovieName", "ToolTip",
    "ItemIsMenu", "Menu", "IconThemePath",
};

// Appends the property's value as a variant; false for a property the item has not.
bool AppendItemProperty(DBusMessageIter& iter, const std::string& property) {
    // Nothing is appended when the result is false, so the caller can still drop its reply. Every
    // name in ITEM_PROPERTIES needs a case below: GetAll ignores the result and would send a key
    // without a value.
    const Item& item = g_tray.item;
    auto text = [&](const std::string& value) {
        AppendVariant(iter, "s", [&](DBusMessageIter& v) { AppendString(v, value); });
    };
    if (property == "Category") text("ApplicationStatus");
    else if (property == "Id") text(item.id);
    else if (property == "Title") text(item.title);
    else if (property == "Status") text("Active");
    else if (property == "IconName") text(item.iconName);
    else if (property == "OverlayIconName" || property == "AttentionIconName" ||
             property == "AttentionMovieName" || property == "IconThemePath")
        text("");
    else if (property == "WindowId") AppendVariant(iter, "i", [](DBusMessageIter& v) { AppendInt(v, 0); });
    else if (property == "ItemIsMenu") AppendVariant(iter, "b", [](DBusMessageIter& v) { AppendBool(v, false); });
    else if (property == "Menu") AppendVariant(iter, "o", [](DBusMessageIter& v) { AppendPath(v, MENU_PATH); });
    else if (property == "IconPixmap")
        AppendVariant(iter, "a(iiay)", [&](DBusMessageIter& v) { AppendPixmaps(v, item.icons); });
    else if (property == "OverlayIconPixmap" || property == "AttentionIconPixmap")
        AppendVariant(iter, "a(iiay)", [](DBusMessageIter& v) { AppendPixmaps(v, {}); });
    else if (property == "ToolTip")
        AppendVariant(iter, "(sa(iiay)ss)", [&](DBusMessageIter& v) {
            // The order is fixed by the signature: icon name, pictures, title, text. The pictures
            // are left empty, so the icon is given by name alone.
            DBusMessageIter tip;
            dbus_message_iter_open_container(&v, DBUS_TYPE_STRUCT, nullptr, &tip);
            AppendString(tip, item.iconName);
            AppendPixmaps(tip, {});
            AppendString(tip, item.title);
            AppendString(tip, item.tooltip);
            dbus_message_iter_close_container(&v, &tip);
        });
    else
        return false;
    return true;
}

// The names that GetAll walks through; each needs a branch in AppendMenuProperty.
constexpr const char* MENU_PROPERTIES[] = {"Version", "TextDirection", "Status", "IconThemePath"};

// Keeps the same contract as AppendItemProperty, but the values are constants and don't depend on
// the menu's state.
bool AppendMenuProperty(DBusMessageIter& iter, const std::string& property) {
    if (property == "Version") {
        AppendVariant(iter, "u", [](DBusMessageIter& v) {
            const dbus_uint32_t version = 3;
            dbus_message_iter_append_basic(&v, DBUS_TYPE_UINT32, &version);
        });
    } else if (property == "TextDirection") {
        AppendVariant(iter, "s", [](DBusMessageIter& v) { AppendString(v, "ltr"); });
    } else if (property == "Status") {
        AppendVariant(iter, "s", [](DBusMessageIter& v) { AppendString(v, "normal"); });
    } else if (property == "IconThemePath") {
        AppendVariant(iter, "as", [](DBusMessageIter& v) {
            // An empty array must still be opened and closed, since its element type is part of
            // the message.
            DBusMessageIter none;
            dbus_message_iter_open_container(&v, DBUS_TYPE_ARRAY, "s", &none);
            dbus_message_iter_close_container(&v, &none);
        });
    } else {
        return false;
    }
    return true;
}

// --- The menu ----------------------------------------------------------------------------

int MenuLast() { return int(MenuEntries(g_tray.state).size()); }

// A separator for an id the menu has not.
MenuEntry EntryOf(int id) {
    // The entries are worked out anew from the current state at each call, and a copy is returned.
    // Id 1 is entries[0]; the root's 0 and ids past the end give the default entry.
    const std::vector<MenuEntry> entries = MenuEntries(g_tray.state);
    return id >= 1 && id <= int(entries.size()) ? entries[size_t(id - 1)] : MenuEntry{};
}

bool Wanted(const std::vector<std::string>& names, const char* name) {
    // An empty list is the protocol's way to ask for all properties.
    if (names.empty()) return true;
    for (const auto& n : names)
        if (n == name) return true;
    return false;
}

// a{sv} of one entry, only the properties asked for (all when none are named).
void AppendEntryProperties(DBusMessageIter& iter, int id, const std::vector<std::string>& names) {
    DBusMessageIter dict;
    dbus_message_iter_open_container(&iter, DBUS_TYPE_ARRAY, "{sv}", &dict);
    // The root has no label of its own; this property tells the host that it holds children.
    if (id == MENU_ROOT) {
        if (Wanted(names, "children-display"))
            AppendEntry(dict, "children-display", "s", [](DBusMessageIter& v) { AppendString(v, "submenu"); });
    } else {
        const MenuEntry entry = EntryOf(id);
        // An empty label marks a separator, which gets only its type and its visibility.
        if (entry.label.empty()) {
            if (Wanted(names, "type"))
                AppendEntry(dict, "type", "s", [](DBusMessageIter& v) { AppendString(v, "separator"); });
        } else {
            if (Wanted(names, "label"))
                AppendEntry(dict, "label", "s", [&](DBusMessageIter& v) { AppendString(v, entry.label); });
            if (Wanted(names, "enabled"))
                AppendEntry(dict, "enabled", "b", [&](DBusMessageIter& v) { AppendBool(v, entry.enabled); });
            // An entry that can't be checked has no value in checked and gets neither toggle
            // property. One that is merely unchecked has the value false and gets toggle-state 0.
            if (entry.checked && Wanted(names, "toggle-type"))
                AppendEntry(dict, "toggle-type", "s", [](DBusMessageIter& v) { AppendString(v, "checkmark"); });
            if (entry.checked && Wanted(names, "toggle-state"))
                AppendEntry(dict, "toggle-state", "i", [&](DBusMessageIter& v) { AppendInt(v, *entry.checked ? 1 : 0); });
        }
        if (Wanted(names, "visible"))
            AppendEntry(dict, "visible", "b", [](DBusMessageIter& v) { AppendBool(v, true); });
    }
    dbus_message_iter_close_container(&iter, &dict);
}

// (ia{sv}av): the entry and, depth allowing, its children (only the root has any).
void AppendLayout(DBusMessageIter& iter, int id, int depth, const std::vector<std::string>& names) {
    // The node is its id, its properties and an array of children. The array is written even when
    // empty, because the signature demands it.
    DBusMessageIter node, children;
    dbus_message_iter_open_container(&iter, DBUS_TYPE_STRUCT, nullptr, &node);
    AppendInt(node, id);
    AppendEntryProperties(node, id, names);
    dbus_message_iter_open_container(&node, DBUS_TYPE_ARRAY, "v", &children);
    // Depth 0 asks for the entry alone, 1 adds its children, and a negative depth sets no limit,
    // as counting down from -1 never meets 0. The recursion ends after one level in any case,
    // since a child is never the root.
    if (id == MENU_ROOT && depth != 0)
        for (int child = 1; child <= MenuLast(); ++child)
            AppendVariant(children, "(ia{sv}av)",
                          [&](DBusMessageIter& v) { AppendLayout(v, child, depth - 1, names); });
    dbus_message_iter_close_container(&node, &children);
    dbus_message_iter_close_container(&iter, &node);
}

// Serves both Event and EventGroup. Other events, such as hovering or opening, are ignored, and an
// entry without a command queues nothing.
void OnMenuEvent(int id, const char* event) {
    if (std::strcmp(event, "clicked") != 0) return;
    if (const auto command = EntryOf(id).command) g_tray.commands.push_back(*command);
}

// --- Reading messages --------------------------------------------------------------------

std::vector<std::string> ReadStrings(DBusMessageIter& iter) {
    // The iterator stays on the array, so a caller that wants the argument after it must step over
    // it. Anything but an array gives an empty list, which Wanted takes as all properties.
    std::vector<std::string> strings;
    if (dbus_message_iter_get_arg_type(&iter) != DBUS_TYPE_ARRAY) return strings;
    DBusMessageIter array;
    dbus_message_iter_recurse(&iter, &array);
    while (dbus_message_iter_get_arg_type(&array) == DBUS_TYPE_STRING) {
        const char* text = nullptr;
        dbus_message_iter_get_basic(&array, &text);
        // The text belongs to the message, so it is copied.
        strings.emplace_back(text);
        dbus_message_iter_next(&array);
    }
    return strings;
}

// Works like ReadStrings and also leaves the iterator on the array.
std::vector<int> ReadInts(DBusMessageIter& iter) {
    std::vector<int> numbers;
    if (dbus_message_iter_get_arg_type(&iter) != DBUS_TYPE_ARRAY) return numbers;
    DBusMessageIter array;
    dbus_message_iter_recurse(&iter, &array);
    while (dbus_message_iter_get_arg_type(&array) == DBUS_TYPE_INT32) {
        dbus_int32_t number = 0;
        dbus_message_iter_get_basic(&array, &number);
        numbers.push_back(number);
        dbus_message_iter_next(&array);
    }
    return numbers;
}

// The next argument if it has the type, else the fallback.
template <typename T>
T Next(DBusMessageIter& iter, int type, T fallback) {
    // The iterator moves on only when the type matched. T must be the C type that libdbus uses for
    // it, and a string result points into the message, so it lives only as long as the message
    // does.
    if (dbus_message_iter_get_arg_type(&iter) != type) return fallback;
    T value = fallback;
    dbus_message_iter_get_basic(&iter, &value);
    dbus_message_iter_next(&iter);
    return value;
}

// --- Serving calls -----------------------------------------------------------------------

void Send(DBusMessage* message) {
    // Takes over the caller's reference; the connection holds its own while the message waits. A
    // null message, as after a failed allocation, is ignored. Some of it may stay queued until the
    // connection is next written.
    if (!message) return;
    dbus_connection_send(g_tray.bus, message, nullptr);
    dbus_message_unref(message);
}

// Answers the call but doesn't release it: Serve still owns that reference.
void SendError(DBusMessage* call, const char* error, const char* text) {
    Send(dbus_message_new_error(call, error, text));
}

// What a host reads to learn the item's interface. The types must agree with the signatures in
// AppendItemProperty, and the methods with those that ServeItem accepts.
constexpr const char* ITEM_XML =
    "<node><interface name='org.kde.StatusNotifierItem'>"
    "<property name='Category' type='s' access='read'/><property name='Id' type='s' access='read'/>"
    "<property name='Title' type='s' access='read'/><property name='Status' type='s' access='read'/>"
    "<property name='WindowId' type='i' access='read'/><property name='IconName' type='s' access='read'/>"
    "<property name='IconPixmap' type='a(iiay)' access='read'/>"
    "<property name='OverlayIconName' type='s' access='read'/>"
    "<property name='OverlayIconPixmap' type='a(iiay)' access='read'/>"
    "<property name='AttentionIconName' type='s' access='read'/>"
    "<property name='AttentionIconPixmap' type='a(iiay)' access='read'/>"
    "<property name='AttentionMovieName' type='s' access='read'/>"
    "<property name='ToolTip' type='(sa(iiay)ss)' access='read'/>"
    "<property name='ItemIsMenu' type='b' access='read'/><property name='Menu' type='o' access='read'/>"
    "<property name='IconThemePath' type='s' access='read'/>"
    "<method name='Activate'><arg type='i' direction='in'/><arg type='i' direction='in'/></method>"
    "<method name='SecondaryActivate'><arg type='i' direction='in'/><arg type='i' direction='in'/></method>"
    "<method name='ContextMenu'><arg type='i' direction='in'/><arg type='i' direction='in'/></method>"
    "<method name='Scroll'><arg type='i' direction='in'/><arg type='s' direction='in'/></method>"
    "<signal name='NewIcon'/><signal name='NewTitle'/><signal name='NewToolTip'/>"
    "<signal name='NewStatus'><arg type='s'/></signal></interface></node>";

// The argument types describe what ServeMenu reads and appends, in the same order, so a change to
// one needs the other.
constexpr const char* MENU_XML =
    "<node><interface name='com.canonical.dbusmenu'>"
    "<property name='Version' type='u' access='read'/><property name='TextDirection' type='s' access='read'/>"
    "<property name='Status' type='s' access='read'/><property name='IconThemePath' type='as' access='read'/>"
    "<method name='GetLayout'><arg type='i' direction='in'/><arg type='i' direction='in'/>"
    "<arg type='as' direction='in'/><arg type='u' direction='out'/><arg type='(ia{sv}av)' direction='out'/>"
    "</method>"
    "<method name='GetGroupProperties'><arg type='ai' direction='in'/><arg type='as' direction='in'/>"
    "<arg type='a(ia{sv})' direction='out'/></method>"
    "<method name='GetProperty'><arg type='i' direction='in'/><arg type='s' direction='in'/>"
    "<arg type='v' direction='out'/></method>"
    "<method name='Event'><arg type='i' direction='in'/><arg type='s' direction='in'/>"
    "<arg type='v' direction='in'/><arg type='u' direction='in'/></method>"
    "<method name='EventGroup'><arg type='a(isvu)' direction='in'/><arg type='ai' direction='out'/></method>"
    "<method name='AboutToShow'><arg type='i' direction='in'/><arg type='b' direction='out'/></method>"
    "<method name='AboutToShowGroup'><arg type='ai' direction='in'/><arg type='ai' direction='out'/>"
    "<arg type='ai' direction='out'/></method>"
    "<signal name='ItemsPropertiesUpdated'><arg type='a(ia{sv})'/><arg type='a(ias)'/></signal>"
    "<signal name='LayoutUpdated'><arg type='u'/><arg type='i'/></signal>"
    "<signal name='ItemActivationRequested'><arg type='i'/><arg type='u'/></signal>"
    "</interface></node>";

// Besides the two objects it answers for the root path, whose document names them as children, so
// that a bus browser can find its way down.
void ServeIntrospect(DBusMessage* call, const char* path) {
    std::string xml;
    if (std::strcmp(path, ITEM_PATH) == 0) xml = ITEM_XML;
    else if (std::strcmp(path, MENU_PATH) == 0) xml = MENU_XML;
    else if (std::strcmp(path, "/") == 0) xml = "<node><node name='StatusNotifierItem'/><node name='MenuBar'/></node>";
    else return SendError(call, DBUS_ERROR_UNKNOWN_OBJECT, "no such object");
    DBusMessage* reply = dbus_message_new_method_return(call);
    DBusMessageIter args;
    dbus_message_iter_init_append(reply, &args);
    AppendString(args, xml);
    Send(reply);
}

void ServeProperties(DBusMessage* call, const char* member, bool item) {
    DBusMessageIter args;
    dbus_message_iter_init(call, &args);
    // The interface name is the first argument. Next steps past it, which leaves the iterator on
    // the property name for Get.
    const std::string interface = Next<const char*>(args, DBUS_TYPE_STRING, "");
    const char* own = item ? ITEM_INTERFACE : MENU_INTERFACE;
    // The interface must be the one of the object called; only GetAll may leave it empty.
    if (interface != own && !(std::strcmp(member, "GetAll") == 0 && interface.empty()))
        return SendError(call, DBUS_ERROR_UNKNOWN_INTERFACE, "no such interface");
    auto append = [item](DBusMessageIter& iter, const std::string& property) {
        return item ? AppendItemProperty(iter, property) : AppendMenuProperty(iter, property);
    };
    DBusMessage* reply = dbus_message_new_method_return(call);
    DBusMessageIter out;
    dbus_message_iter_init_append(reply, &out);
    if (std::strcmp(member, "Get") == 0) {
        const std::string property = Next<const char*>(args, DBUS_TYPE_STRING, "");
        // A failed append has written nothing, so the unsent reply is released and the error goes
        // out in its place.
        if (!append(out, property)) {
            dbus_message_unref(reply);
            return SendError(call, DBUS_ERROR_UNKNOWN_PROPERTY, "no such property");
        }
    } else if (std::strcmp(member, "GetAll") == 0) {
        DBusMessageIter dict;
        dbus_message_iter_open_container(&out, DBUS_TYPE_ARRAY, "{sv}", &dict);
        // Builds the pair by hand instead of with AppendEntry, because append writes the whole
        // variant itself and picks the signature by the name.
        auto entry = [&](const char* name) {
            DBusMessageIter pair;
            dbus_message_iter_open_container(&dict, DBUS_TYPE_DICT_ENTRY, nullptr, &pair);
            dbus_message_iter_append_basic(&pair, DBUS_TYPE_STRING, &name);
            append(pair, name);
            dbus_message_iter_close_container(&dict, &pair);
        };
        if (item) for (const char* name : ITEM_PROPERTIES) entry(name);
        else for (const char* name : MENU_PROPERTIES) entry(name);
        dbus_message_iter_close_container(&out, &dict);
    } else {
        // Set ends up here, like any other member that isn't Get or GetAll.
        dbus_message_unref(reply);
        return SendError(call, DBUS_ERROR_PROPERTY_READ_ONLY, "the properties are read-only");
    }
    Send(reply);
}

// The other known methods get an empty reply and do nothing, so a host doesn't see an error for a
// middle click or a scroll. The arguments aren't read.
void ServeItem(DBusMessage* call, const char* member) {
    // A click on the icon does what a right click on a popup does; the menu is the host's.
    if (std::strcmp(member, "Activate") == 0) g_tray.commands.push_back(Command::TogglePanel);
    else if (std::strcmp(member, "SecondaryActivate") != 0 && std::strcmp(member, "ContextMenu") != 0 &&
             std::strcmp(member, "Scroll") != 0)
        return SendError(call, DBUS_ERROR_UNKNOWN_METHOD, "no such method");
    Send(dbus_message_new_method_return(call));
}

void ServeMenu(DBusMessage* call, const char* member) {
    DBusMessageIter args;
    dbus_message_iter_init(call, &args);
    // Made before the member is known: each branch appends its results to it. A branch that fails
    // must release it before it sends an error, so that the call gets one answer only.
    DBusMessage* reply = dbus_message_new_method_return(call);
    DBusMessageIter out;
    dbus_message_iter_init_append(reply, &out);
    if (std::strcmp(member, "GetLayout") == 0) {
        // Missing arguments fall back to the whole menu: the root with no limit of depth.
        const int parent = Next<dbus_int32_t>(args, DBUS_TYPE_INT32, 0);
        const int depth = Next<dbus_int32_t>(args, DBUS_TYPE_INT32, -1);
        const auto names = ReadStrings(args);
        if (parent < MENU_ROOT || parent > MenuLast()) {
            dbus_message_unref(reply);
            return SendError(call, DBUS_ERROR_INVALID_ARGS, "no such menu entry");
        }
        // The revision comes before the layout and is the number that LayoutUpdated announced
        // last.
        dbus_message_iter_append_basic(&out, DBUS_TYPE_UINT32, &g_tray.revision);
        AppendLayout(out, parent, depth, names);
    } else if (std::strcmp(member, "GetGroupProperties") == 0) {
        const auto ids = ReadInts(args);
        // ReadInts left the iterator on the array of ids; without this step the names would be
        // read from the wrong argument.
        dbus_message_iter_next(&args);
        const auto names = ReadStrings(args);
        DBusMessageIter array;
        dbus_message_iter_open_container(&out, DBUS_TYPE_ARRAY, "(ia{sv})", &array);
        for (const int id : ids) {
            // Unknown ids are left out without failing the others. EntryOf would otherwise have
            // them described as separators.
            if (id < MENU_ROOT || id > MenuLast()) continue;
            DBusMessageIter entry;
            dbus_message_iter_open_container(&array, DBUS_TYPE_STRUCT, nullptr, &entry);
            AppendInt(entry, id);
            AppendEntryProperties(entry, id, names);
            dbus_message_iter_close_container(&array, &entry);
        }
        dbus_message_iter_close_container(&out, &array);
    } else if (std::strcmp(member, "GetProperty") == 0) {
        const int id = Next<dbus_int32_t>(args, DBUS_TYPE_INT32, -1);
        const std::string name = Next<const char*>(args, DBUS_TYPE_STRING, "");
        const MenuEntry entry = EntryOf(id);
        // A separator or an unknown id has an empty label, so asking for its label or its enabled
        // state ends in the error below.
        if (name == "label" && !entry.label.empty()) {
            AppendVariant(out, "s", [&](DBusMessageIter& v) { AppendString(v, entry.label); });
        } else if (name == "enabled" && !entry.label.empty()) {
            AppendVariant(out, "b", [&](DBusMessageIter& v) { AppendBool(v, entry.enabled); });
        } else if (name == "toggle-state" && entry.checked) {
            AppendVariant(out, "i", [&](DBusMessageIter& v) { AppendInt(v, *entry.checked ? 1 : 0); });
        } else {
            dbus_message_unref(reply);
            return SendError(call, DBUS_ERROR_INVALID_ARGS, "no such property of the entry");
        }
    } else if (std::strcmp(member, "Event") == 0) {
        const int id = Next<dbus_int32_t>(args, DBUS_TYPE_INT32, -1);
        // The event's data and time stamp aren't needed and stay unread; the reply is empty.
        OnMenuEvent(id, Next<const char*>(args, DBUS_TYPE_STRING, ""));
    } else if (std::strcmp(member, "EventGroup") == 0) {
        // Each event is a struct with an iterator of its own, so the unread rest of one doesn't
        // disturb the step to the next.
        if (dbus_message_iter_get_arg_type(&args) == DBUS_TYPE_ARRAY) {
            DBusMessageIter events;
            dbus_message_iter_recurse(&args, &events);
            while (dbus_message_iter_get_arg_type(&events) == DBUS_TYPE_STRUCT) {
                DBusMessageIter event;
                dbus_message_iter_recurse(&events, &event);
                const int id = Next<dbus_int32_t>(event, DBUS_TYPE_INT32, -1);
                OnMenuEvent(id, Next<const char*>(event, DBUS_TYPE_STRING, ""));
                dbus_message_iter_next(&events);
            }
        }
        DBusMessageIter errors;
        // The reply must carry a list of ids that weren't found; it is sent empty.
        dbus_message_iter_open_container(&out, DBUS_TYPE_ARRAY, "i", &errors);
        dbus_message_iter_close_container(&out, &errors);
    } else if (std::strcmp(member, "AboutToShow") == 0) {
        // False tells the host that it needn't fetch the layout again before showing it:
        // SetMenuState announces changes as they happen.
        AppendBool(out, false);
    } else if (std::strcmp(member, "AboutToShowGroup") == 0) {
        // Two lists are due, the entries to update and the ids not found, and both are empty.
        for (int i = 0; i < 2; ++i) {
            DBusMessageIter none;
            dbus_message_iter_open_container(&out, DBUS_TYPE_ARRAY, "i", &none);
            dbus_message_iter_close_container(&out, &none);
        }
    } else {
        dbus_message_unref(reply);
        return SendError(call, DBUS_ERROR_UNKNOWN_METHOD, "no such method");
    }
    Send(reply);
}

// Called at the start and again for each new watcher, which knows nothing of what was registered
// with the one before. Only the name is sent; the host expects the item at its standard path.
void RegisterWithWatcher() {
    DBusMessage* call = dbus_message_new_method_call(WATCHER, WATCHER_PATH, WATCHER, "RegisterStatusNotifierItem");
    if (!call) return;
    DBusMessageIter args;
    dbus_message_iter_init_append(call, &args);
    AppendString(args, g_tray.name);
    // Without a watcher the bus's answer would only say so; nothing is started for it.
    dbus_message_set_no_reply(call, TRUE);
    dbus_message_set_auto_start(call, FALSE);
    Send(call);
}

// Does nothing when already ended. The wait source goes first, since the descriptor's number may
// be reused once the connection is closed. A private connection must be closed before its last
// reference is dropped.
void End() {
    if (!g_tray.bus) return;
    RemoveWaitSource(g_tray.fd);
    dbus_connection_close(g_tray.bus);
    dbus_connection_unref(g_tray.bus);
    g_tray.bus = nullptr;
    g_tray.fd = -1;
}

void Handle(DBusMessage* message) {
    // libdbus itself puts this message in the queue when the connection is lost. End clears
    // g_tray.bus, which stops the loop in Serve.
    if (dbus_message_is_signal(message, DBUS_INTERFACE_LOCAL, "Disconnected")) return End();
    if (dbus_message_is_signal(message, DBUS_INTERFACE_DBUS, "NameOwnerChanged")) {
        const char *name = nullptr, *before = nullptr, *after = nullptr;
        // The arguments are the name, its old owner and its new one. An empty new owner means that
        // the watcher has gone; any other means that one has appeared or taken over, and it must
        // be told of the item.
        if (dbus_message_get_args(message, nullptr, DBUS_TYPE_STRING, &name, DBUS_TYPE_STRING, &before,
                                  DBUS_TYPE_STRING, &after, DBUS_TYPE_INVALID) &&
            std::strcmp(name, WATCHER) == 0 && *after)
            RegisterWithWatcher();
        return;
    }
    // Only calls need an answer; replies, errors and other signals are dropped here.
    if (dbus_message_get_type(message) != DBUS_MESSAGE_TYPE_METHOD_CALL) return;
    const char* path = dbus_message_get_path(message);
    const char* interface = dbus_message_get_interface(message);
    const char* member = dbus_message_get_member(message);
    if (!path || !member) return;
    const bool item = std::strcmp(path, ITEM_PATH) == 0, menu = std::strcmp(path, MENU_PATH) == 0;
    // Comes before the checks of the path, because the root path is introspected too.
    if (interface && std::strcmp(interface, INTROSPECTABLE) == 0) return ServeIntrospect(message, path);
    if ((item || menu) && interface && std::strcmp(interface, PROPERTIES) == 0)
        return ServeProperties(message, member, item);
    // A D-Bus call may leave out its interface; the path then decides which object serves it.
    if (item && (!interface || std::strcmp(interface, ITEM_INTERFACE) == 0)) return ServeItem(message, member);
    if (menu && (!interface || std::strcmp(interface, MENU_INTERFACE) == 0)) return ServeMenu(message, member);
    // Whatever is left still gets an answer, so that the caller needn't wait for its timeout.
    SendError(message, DBUS_ERROR_UNKNOWN_METHOD, "no such method");
}

// Reads what has come and serves every message waiting.
void Serve() {
    // Neither the poll nor the read waits, so the message loop is never held up. The connection is
    // touched only if there is something to read or left to write, and a false result means that
    // it is lost.
    pollfd connection{g_tray.fd, POLLIN, 0};
    if ((poll(&connection, 1, 0) > 0 || dbus_connection_has_messages_to_send(g_tray.bus)) &&
        !dbus_connection_read_write(g_tray.bus, 0))
        return End();
    // Checked again each round, because Handle may have ended the connection.
    while (g_tray.bus) {
        DBusMessage* message = dbus_connection_pop_message(g_tray.bus);
        if (!message) break;
        Handle(message);
        dbus_message_unref(message);
    }
    if (g_tray.bus && !dbus_connection_get_is_connected(g_tray.bus)) End();
    // Writes out the replies that the loop has queued.
    if (g_tray.bus) dbus_connection_read_write(g_tray.bus, 0);
}

}  // namespace

// A second call while the item runs changes nothing and returns true. On failure g_tray is left as
// it was, so Start can be tried again.
bool Start(const Item& item, const MenuState& state) {
    if (g_tray.bus) return true;
    const std::string address = SessionAddress();
    if (address.empty()) return false;
    DBusError error;
    dbus_error_init(&error);
    // A private connection, because libdbus forbids closing a shared one and End has to close it.
    DBusConnection* bus = dbus_connection_open_private(address.c_str(), &error);
    // Registering is the greeting that the bus wants before any other message, and it gives the
    // connection its unique name.
    if (!bus || !dbus_bus_register(bus, &error)) {
        dbus_error_free(&error);
        if (bus) {
            dbus_connection_close(bus);
            dbus_connection_unref(bus);
        }
        return false;
    }
    // Losing the bus must not end the process; the Disconnected message leads to End instead.
    dbus_connection_set_exit_on_disconnect(bus, FALSE);
    int fd = -1;
    dbus_connection_get_unix_fd(bus, &fd);
    g_tray.bus = bus;
    g_tray.fd = fd;
    g_tray.item = item;
    g_tray.state = state;
    // The form that the protocol prescribes, with the process id and a count: process 4321 asks
    // for org.kde.StatusNotifierItem-4321-1.
    g_tray.name = "org.kde.StatusNotifierItem-" + std::to_string(getpid()) + "-1";
    // Hosts find the item by this name; should it be taken, the unique name still works.
    if (dbus_bus_request_name(bus, g_tray.name.c_str(), DBUS_NAME_FLAG_DO_NOT_QUEUE, &error) !=
        DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER)
        g_tray.name = dbus_bus_get_unique_name(bus);
    dbus_error_free(&error);
    // The match on arg0 limits the signals to changes of the watcher's name; otherwise every
    // program that comes or goes on the bus would wake the message loop.
    const std::string rule = std::string("type='signal',sender='") + DBUS_SERVICE_DBUS + "',interface='" +
                             DBUS_INTERFACE_DBUS + "',member='NameOwnerChanged',arg0='" + WATCHER + "'";
    // Added before the registration, so that a watcher appearing in between isn't missed. With a
    // null error the call doesn't wait for the bus's answer.
    dbus_bus_add_match(bus, rule.c_str(), nullptr);
    RegisterWithWatcher();
    // Waits until the match and the registration are written, rather than leaving them to the
    // first call of Serve.
    dbus_connection_flush(bus);
    AddWaitSource(fd);
    return true;
}

void SetMenuState(const MenuState& state) {
    // An unchanged state is dropped, which spares the host from fetching the same layout again.
    // Without a connection the state isn't kept: Start brings its own.
    if (!g_tray.bus || state == g_tray.state) return;
    g_tray.state = state;
    // Raised before the signal is built, so that the signal and the next GetLayout carry the same
    // number; the first change sends 2.
    ++g_tray.revision;
    DBusMessage* signal = dbus_message_new_signal(MENU_PATH, MENU_INTERFACE, "LayoutUpdated");
    if (!signal) return;
    DBusMessageIter args;
    dbus_message_iter_init_append(signal, &args);
    dbus_message_iter_append_basic(&args, DBUS_TYPE_UINT32, &g_tray.revision);
    // The root as parent says that the whole menu has changed.
    AppendInt(args, MENU_ROOT);
    Send(signal);
    // Sends the signal now if it can, without waiting for the message loop to wake for the
    // connection.
    dbus_connection_read_write(g_tray.bus, 0);
}

// Gives one command at a time, in the order of the clicks, and serves the bus only once the queue
// is empty. Callers repeat it until nothing comes back; commands queued before the connection was
// lost are still delivered.
std::optional<Command> NextCommand() {
    if (g_tray.bus && g_tray.commands.empty()) Serve();
    if (g_tray.commands.empty()) return std::nullopt;
    const Command command = g_tray.commands.front();
    g_tray.commands.pop_front();
    return command;
}

// Unlike a lost connection, a deliberate stop also throws away the commands not yet fetched.
void Stop() {
    End();
    g_tray.commands.clear();
}

}  // namespace platform::tray
