#!/usr/bin/python3
"""A stand-in tray host on the session bus, for the tray's end-to-end test.

  tray_host.py watch FILE      own org.kde.StatusNotifierWatcher; write each registered
                               item's service to FILE, one a line
  tray_host.py item SERVICE    print the item's properties, one "name value" a line
  tray_host.py menu SERVICE    print the menu's entries: "label|enabled|toggle-state"
  tray_host.py click SERVICE LABEL   send the entry's click event
  tray_host.py activate SERVICE      the icon's click
"""
import sys

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

WATCHER = "org.kde.StatusNotifierWatcher"
ITEM = "org.kde.StatusNotifierItem"
MENU = "com.canonical.dbusmenu"


class Watcher(dbus.service.Object):
    def __init__(self, bus, record):
        super().__init__(bus, "/StatusNotifierWatcher")
        self.record = record

    @dbus.service.method(WATCHER, in_signature="s", out_signature="")
    def RegisterStatusNotifierItem(self, service):
        with open(self.record, "a") as out:
            out.write(service + "\n")


def item_object(bus, service):
    return bus.get_object(service, "/StatusNotifierItem", introspect=False)


def menu_object(bus, service):
    path = item_object(bus, service).Get(ITEM, "Menu", dbus_interface=dbus.PROPERTIES_IFACE)
    return bus.get_object(service, path, introspect=False)


def entries(bus, service):
    revision, (root, props, children) = menu_object(bus, service).GetLayout(0, -1, dbus.Array([], signature="s"), dbus_interface=MENU)
    for child in children:
        number, props, _ = child
        if props.get("type", "standard") == "separator":
            continue
        yield int(number), props


def main():
    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    command, service = sys.argv[1], sys.argv[2]
    if command == "watch":
        name = dbus.service.BusName(WATCHER, bus)
        watcher = Watcher(bus, service)
        open(service + ".ready", "w").close()
        GLib.MainLoop().run()
    elif command == "item":
        props = item_object(bus, service).GetAll(ITEM, dbus_interface=dbus.PROPERTIES_IFACE)
        for key in ("Id", "Title", "Status", "Category", "IconName", "ItemIsMenu", "Menu"):
            print(key, props[key])
        sizes = []
        for width, height, data in props["IconPixmap"]:
            # ARGB32 in network byte order: the first byte of a pixel is its alpha.
            data = bytes(data)
            assert len(data) == width * height * 4, (width, height, len(data))
            opaque = sum(1 for i in range(0, len(data), 4) if data[i] == 255)
            clear = sum(1 for i in range(0, len(data), 4) if data[i] == 0)
            sizes.append("%dx%d:%s" % (width, height, "mixed" if opaque and clear else "flat"))
        print("IconPixmap", " ".join(sizes))
        print("ToolTip", props["ToolTip"][2])
    elif command == "menu":
        for number, props in entries(bus, service):
            print("%s|%d|%d" % (props["label"], bool(props.get("enabled", True)), props.get("toggle-state", -1)))
    elif command == "click":
        label = sys.argv[3]
        for number, props in entries(bus, service):
            if props["label"] == label:
                menu_object(bus, service).Event(number, "clicked", dbus.Int32(0, variant_level=1), 0,
                                                dbus_interface=MENU)
                return
        sys.exit("no entry " + label)
    elif command == "activate":
        item_object(bus, service).Activate(0, 0, dbus_interface=ITEM)


main()
