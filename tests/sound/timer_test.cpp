// The sound effects' window timer on a real popup: it ticks only while asked to run.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/window.h"
#include "sound/sound_effects.h"
#include "sound_capture.h"

namespace {

// The timer messages the popup receives within the time.
int TicksWithin(const platform::Window& window, double seconds) {
    int ticks = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    platform::Message message;
    while (std::chrono::steady_clock::now() < end) {
        // Empties the queue on each pass; messages of another type or for another window are taken
        // out and dropped uncounted.
        while (platform::PeekMessage(message))
            ticks += message.type == platform::MessageType::Timer && message.window == &window;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return ticks;
}

TEST(SoundTimer, TicksOnTheCarPopupOnlyWhileItRuns) {
    // Comes before the effects object, so that OpenAL finds the wave writer configured when it is
    // first used.
    sound_test::UseWaveOutput();
    platform::WindowClass windowClass;
    windowClass.name = "Tarsel";
    platform::Window* car = platform::CreatePopupWindow(windowClass, "Tarsel", 0, 0, 64, 64);
    ASSERT_NE(car, nullptr) << "no display";
    CSoundEffects effects(car);
    EXPECT_FALSE(effects.TimerRuns());
    EXPECT_EQ(TicksWithin(*car, 0.05), 0) << "a new sound starts no timer";
    effects.RunTimer(true);
    EXPECT_TRUE(effects.TimerRuns());
    // At 10 ms a tick, 0.1 s holds about ten; asking for five leaves room for late wake-ups on a
    // busy machine.
    EXPECT_GE(TicksWithin(*car, 0.1), 5) << "ticks every 10 ms while it runs";
    effects.RunTimer(false);
    // Ticks still queued from before the stop would be counted too, so none may be left over.
    EXPECT_EQ(TicksWithin(*car, 0.05), 0);
}

}  // namespace
