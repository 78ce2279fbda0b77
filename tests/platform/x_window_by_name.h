// The first window under a given one (depth first) whose name is the title, for the test
// programs that look at a popup from outside the toy; 0 when there is none.
#pragma once

#include <X11/Xlib.h>

#include <cstring>

inline ::Window FindWindowByName(Display* display, ::Window under, const char* title) {
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    ::Window found = 0;
    if (!XQueryTree(display, under, &root, &parent, &children, &count)) return 0;
    for (unsigned i = 0; i < count && !found; ++i) {
        char* name = nullptr;
        if (XFetchName(display, children[i], &name) && name) {
            if (std::strcmp(name, title) == 0) found = children[i];
            XFree(name);
        }
        if (!found) found = FindWindowByName(display, children[i], title);
    }
    if (children) XFree(children);
    return found;
}
