// A timer that reads a monotonic clock: absolute time since it started and the time
// since the previous elapsed-time query, stopped while paused.
#pragma once

namespace platform {

// Seconds from an arbitrary start; tests pass a clock of their own.
using Clock = double (*)();
double MonotonicSeconds();

class Timer {
public:
    explicit Timer(Clock clock = MonotonicSeconds);
    double AbsoluteTime() const;
    // Seconds since the previous call (the first call counts from the start).
    double ElapsedTime();
    void Stop();
    void Start();
    bool IsStopped() const { return m_stopped; }

private:
    Clock m_clock;
    double m_base;          // clock reading that counts as time 0
    double m_lastElapsed;   // reading at the previous elapsed query
    double m_stopTime = 0;  // reading when stopped
    bool m_stopped = false;
    double Now() const;
};

}  // namespace platform
