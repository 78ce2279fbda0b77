// A popup's shape on the X server follows its picture's non-white pixels, after the first
// picture and after pictures that change in part or not at all; the pixels it keeps show
// their own colours, not those laid over the white key.
#include <gtest/gtest.h>
// After GoogleTest: Xlib's macros (None, Bool) clash with its names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/window.h"
#include "x_window_by_name.h"

namespace {

constexpr int WIDTH = 61, HEIGHT = 47;  // rows whose bits do not fill whole bytes
// Away from the other tests' windows on the shared server, which would uncover it.
constexpr int LEFT = 640, TOP = 520;
constexpr uint32_t WHITE = 0x00FFFFFF;
constexpr const char* TITLE = "ShapeTest";

class WindowShape : public ::testing::Test {
protected:
    Display* display = nullptr;
    platform::Window* window = nullptr;
    ::Window xid = 0;
    std::vector<uint32_t> picture = std::vector<uint32_t>(WIDTH * HEIGHT, WHITE);

    void SetUp() override {
        display = XOpenDisplay(nullptr);
        if (!display) GTEST_SKIP() << "no X display";
        window = platform::CreatePopupWindow({TITLE, platform::DefaultWindowProcedure, false, false}, TITLE, LEFT, TOP,
                                             WIDTH, HEIGHT);
        ASSERT_NE(window, nullptr);
        platform::PlaceWindow(*window, platform::ZOrder::Top, LEFT, TOP, WIDTH, HEIGHT);
        platform::Message message;
        while (platform::PeekMessage(message)) {}
        xid = FindWindowByName(display, DefaultRootWindow(display), TITLE);
        ASSERT_NE(xid, 0u);
    }
    void TearDown() override {
        if (display) XCloseDisplay(display);
    }

    void Draw(const std::function<uint32_t(int, int)>& pixel) {
        for (int y = 0; y < HEIGHT; ++y)
            for (int x = 0; x < WIDTH; ++x) picture[y * WIDTH + x] = pixel(x, y);
    }

    // Which pixels the server's bounding shape holds, against the picture's non-white ones.
    void ExpectShapeOfPicture() {
        int count = 0, ordering = 0;
        XRectangle* rectangles = XShapeGetRectangles(display, xid, ShapeBounding, &count, &ordering);
        std::vector<bool> inside(WIDTH * HEIGHT, false);
        for (int i = 0; i < count; ++i)
            for (int y = rectangles[i].y; y < rectangles[i].y + rectangles[i].height; ++y)
                for (int x = rectangles[i].x; x < rectangles[i].x + rectangles[i].width; ++x)
                    if (x >= 0 && y >= 0 && x < WIDTH && y < HEIGHT) inside[y * WIDTH + x] = true;
        if (rectangles) XFree(rectangles);
        for (int y = 0; y < HEIGHT; ++y)
            for (int x = 0; x < WIDTH; ++x)
                ASSERT_EQ(inside[y * WIDTH + x], (picture[y * WIDTH + x] & 0x00FFFFFF) != WHITE)
                    << "at " << x << ", " << y;
    }

    void Paint(const platform::PixelRect* changed = nullptr) {
        platform::PaintWindow(*window, picture.data(), WIDTH, HEIGHT, WIDTH * 4, changed);
    }

    // Whether the popup asks to be painted again within a while.
    bool AsksForPaint() {
        XSync(display, False);
        for (int i = 0; i < 40; ++i) {
            platform::Message message;
            while (platform::PeekMessage(message))
                if (message.type == platform::MessageType::Paint && message.window == window) return true;
            platform::WaitMessage(0.005);
        }
        return false;
    }
};

TEST_F(WindowShape, FollowsTheNonWhitePixelsOfEveryPicture) {
    // A ring with a hole, a ragged edge, lone pixels and white that is see-through
    // whatever its alpha.
    Draw([](int x, int y) {
        const int dx = x - 30, dy = y - 23, d = dx * dx + dy * dy;
        if (d > 100 && d < 400) return (x + y) % 7 ? 0xFF3366CCu : 0xFFFFFFFFu;
        if (y == 2 && x % 3 == 0) return 0x80000000u;
        if (x == WIDTH - 1 && y % 2 && y < 20) return 0xFF00FF00u;
        if (y >= 30 && x >= y - 28 && x < y - 25) return 0xFF804020u;  // a stroke, one place right a row
        return WHITE;
    });
    Paint();
    ExpectShapeOfPicture();

    // The same picture again, then a part of it changed: a band that repeats row after row
    // next to rows that differ.
    Paint();
    ExpectShapeOfPicture();
    for (int y = 2; y < 12; ++y)
        for (int x = 40; x < 58; ++x) picture[y * WIDTH + x] = (x / 4) % 2 ? 0xFF102030u : WHITE;
    picture[9 * WIDTH + 41] = 0xFF102030u;
    const platform::PixelRect changed{40, 2, 58, 12};
    Paint(&changed);
    ExpectShapeOfPicture();

    // The stroke moved one pixel right: as many runs as before, each in another place.
    for (int y = 30; y < HEIGHT; ++y) {
        picture[y * WIDTH + y - 28] = WHITE;
        picture[y * WIDTH + y - 25] = 0xFF804020u;
    }
    Paint();
    ExpectShapeOfPicture();

    // Nothing left to show.
    Draw([](int, int) { return WHITE; });
    Paint();
    ExpectShapeOfPicture();
}

// The server loses what a window shows where another window covered it, and asks for it
// again; a shape that grows is exposed too, but the picture sent after it covers that.
TEST_F(WindowShape, IsPaintedAgainWhenCoveredNotWhenItsShapeGrows) {
    Draw([](int x, int y) { return x < 10 && y < 10 ? 0xFF204060u : WHITE; });
    Paint();
    EXPECT_FALSE(AsksForPaint()) << "the first picture came with the first shape";

    Draw([](int x, int y) { return x < 50 && y < 40 ? 0xFF204060u : WHITE; });
    Paint();
    EXPECT_FALSE(AsksForPaint()) << "the grown shape's picture was sent with it";

    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    ::Window cover = XCreateWindow(display, DefaultRootWindow(display), LEFT + 5, TOP + 5, 30, 30, 0, CopyFromParent,
                                   InputOutput, CopyFromParent, CWOverrideRedirect, &attributes);
    XMapRaised(display, cover);
    XSync(display, False);
    XDestroyWindow(display, cover);
    EXPECT_TRUE(AsksForPaint()) << "uncovered";
}

// Edge pixels come laid over white, c = k·a + 255·(1 − a): without a compositor nothing
// blends them, so they show k, not a light halo round the picture.
TEST_F(WindowShape, EdgePixelsShowTheirOwnColourNotTheWhiteTheyWereLaidOver) {
    if (platform::HasCompositingManager()) GTEST_SKIP() << "a compositor blends the edges itself";
    struct Case {
        uint32_t colour, alpha;
    } cases[] = {{0x204080, 64}, {0x204080, 128}, {0xC03010, 230}, {0x102030, 255}, {0x000000, 32}};
    const auto over = [](uint32_t colour, uint32_t alpha) {
        uint32_t pixel = alpha << 24;
        for (int shift = 0; shift < 24; shift += 8)
            pixel |= (((colour >> shift & 0xFF) * alpha + 255 * (255 - alpha) + 127) / 255) << shift;
        return pixel;
    };
    Draw([&](int x, int y) { return y == 10 && x % 8 == 0 && x / 8 < 5 ? over(cases[x / 8].colour, cases[x / 8].alpha) : WHITE; });
    Paint();
    // What the screen shows there once the picture has arrived.
    const auto shown = [&](int i) {
        XImage* image = XGetImage(display, DefaultRootWindow(display), LEFT + i * 8, TOP + 10, 1, 1, AllPlanes, ZPixmap);
        const unsigned long pixel = image ? XGetPixel(image, 0, 0) : 0;
        if (image) XDestroyImage(image);
        return pixel;
    };
    for (int wait = 0; wait < 100 && shown(0) == 0; ++wait) {
        platform::Message message;
        while (platform::PeekMessage(message)) {}
        platform::WaitMessage(0.01);
    }
    for (int i = 0; i < 5; ++i)
        for (int shift = 0; shift < 24; shift += 8)
            EXPECT_NEAR(int(shown(i) >> shift & 0xFF), int(cases[i].colour >> shift & 0xFF), 3)
                << "pixel of colour " << std::hex << cases[i].colour << " at coverage " << std::dec << cases[i].alpha;
}

}  // namespace
