// input_shape TITLE [X Y]...: prints the input shape of the window so named as one line of
// rectangles (x,y,width,height), then for each point of the window whether it lies inside
// (1) or not (0). Exits with 1 when no such window exists.
#include <X11/Xlib.h>
#include <X11/extensions/shape.h>

#include <cstdio>
#include <cstdlib>

#include "../platform/x_window_by_name.h"

int main(int argc, char** argv) {
    if (argc < 2 || argc % 2) {
        std::fprintf(stderr, "usage: input_shape TITLE [X Y]...\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) return 1;
    const ::Window window = FindWindowByName(display, DefaultRootWindow(display), argv[1]);
    if (!window) return 1;
    int count = 0, ordering = 0;
    XRectangle* rectangles = XShapeGetRectangles(display, window, ShapeInput, &count, &ordering);
    for (int i = 0; i < count; ++i)
        std::printf("%s%d,%d,%d,%d", i ? " " : "", rectangles[i].x, rectangles[i].y, rectangles[i].width,
                    rectangles[i].height);
    std::printf("\n");
    for (int a = 2; a + 1 < argc; a += 2) {
        const int x = std::atoi(argv[a]), y = std::atoi(argv[a + 1]);
        bool inside = false;
        for (int i = 0; i < count && !inside; ++i)
            inside = x >= rectangles[i].x && x < rectangles[i].x + rectangles[i].width && y >= rectangles[i].y &&
                     y < rectangles[i].y + rectangles[i].height;
        std::printf("%d\n", inside);
    }
    if (rectangles) XFree(rectangles);
    XCloseDisplay(display);
    return 0;
}
