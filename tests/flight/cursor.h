// Moving the test display's real cursor: warps reach the X server asynchronously.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/window.h"

inline void MoveCursor(int x, int y) {
    platform::SetCursorPosition({x, y});
    for (int i = 0; i < 200; ++i) {
        const platform::Point p = platform::GetCursorPosition();
        if (p.x == x && p.y == y) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    FAIL() << "the cursor did not move to " << x << "," << y;
}
