/*
 * Measures time as differences between clock readings, and pauses by freezing the reading that Now
 * gives to both queries.
 */
#include "platform/timer.h"

#include <chrono>

namespace platform {

double MonotonicSeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

Timer::Timer(Clock clock) : m_clock(clock), m_base(clock()), m_lastElapsed(m_base) {}

double Timer::Now() const { return m_stopped ? m_stopTime : m_clock(); }

double Timer::AbsoluteTime() const { return Now() - m_base; }

double Timer::ElapsedTime() {
    const double now = Now();
    const double elapsed = now - m_lastElapsed;
    m_lastElapsed = now;
    return elapsed < 0 ? 0 : elapsed;
}

void Timer::Stop() {
    if (m_stopped) return;
    m_stopTime = m_clock();
    m_stopped = true;
}

void Timer::Start() {
    if (!m_stopped) return;
    // The stopped stretch does not count.
    const double paused = m_clock() - m_stopTime;
    // Both marks move by the pause: with base 100, stopped at 103 and started at 110, the base
    // becomes 107, so reading 111 is time 4.
    m_base += paused;
    m_lastElapsed += paused;
    m_stopped = false;
}

}  // namespace platform
