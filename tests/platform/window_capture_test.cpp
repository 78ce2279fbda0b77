// The pointer grab of the popups: a window lets go only of a grab it holds, and a window
// that loses its grab, by its own release or another window's grab, is told first thing
// with CaptureLost.
#include <gtest/gtest.h>
// After GoogleTest: Xlib's macros (None, Bool) clash with its names.
#include <X11/Xlib.h>

#include "platform/window.h"

namespace {

using platform::MessageType;

class WindowCapture : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        for (platform::Window*& window : s_windows) {
            window = platform::CreatePopupWindow({"CaptureTest", platform::DefaultWindowProcedure, false, false},
                                                 "CaptureTest", 700, 500, 40, 40);
            ASSERT_NE(window, nullptr);
            platform::PlaceWindow(*window, platform::ZOrder::Top, 700, 500, 40, 40);
        }
    }
    void SetUp() override {
        other = XOpenDisplay(nullptr);
        ASSERT_NE(other, nullptr);
        Drain();
    }
    void TearDown() override {
        for (platform::Window* window : s_windows) platform::ReleaseMouse(*window);
        Drain();
        if (other) XCloseDisplay(other);
    }

    static void Drain() {
        platform::Message message;
        while (platform::PeekMessage(message)) {}
    }
    // The window the first waiting message tells of a lost grab, or null.
    static platform::Window* FirstLost() {
        platform::Message message;
        if (!platform::PeekMessage(message) || message.type != MessageType::CaptureLost) return nullptr;
        return message.window;
    }
    // Whether the pointer is free: another client of the server can grab it.
    bool PointerFree() {
        const int result = XGrabPointer(other, DefaultRootWindow(other), False, ButtonPressMask, GrabModeAsync,
                                        GrabModeAsync, 0, 0, CurrentTime);
        XUngrabPointer(other, CurrentTime);
        XSync(other, False);
        return result == GrabSuccess;
    }

    static inline platform::Window* s_windows[2] = {};
    platform::Window& a = *s_windows[0];
    platform::Window& b = *s_windows[1];
    Display* other = nullptr;
};

TEST_F(WindowCapture, AWindowWithoutTheGrabLetsGoOfNothing) {
    platform::CaptureMouse(a);
    ASSERT_FALSE(PointerFree());
    platform::ReleaseMouse(b);
    EXPECT_FALSE(PointerFree()) << "the other window's release ended the grab";
    platform::ReleaseMouse(a);
    EXPECT_TRUE(PointerFree());
}

TEST_F(WindowCapture, TheWindowThatLosesTheGrabIsTold) {
    platform::CaptureMouse(a);
    platform::ReleaseMouse(a);
    EXPECT_EQ(FirstLost(), &a) << "by its own release";
    Drain();
    platform::CaptureMouse(a);
    platform::CaptureMouse(b);
    EXPECT_EQ(FirstLost(), &a) << "by another window's grab";
}

}  // namespace
