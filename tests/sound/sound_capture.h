// Listening to what OpenAL plays: its wave-file writer stands in for a sound card, and the
// captured file is measured for level and pitch.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace sound_test {

// Points OpenAL at a wave writer (or, with noDevice, at an ALSA device that is not there). OpenAL reads its
// configuration once per process, so this must run before the first OpenAL call; later
// calls only return the capture file's path. Each device opened afterwards starts the file
// afresh and completes it when it closes.
std::filesystem::path UseWaveOutput(bool noDevice = false);

// Makes a folder the working folder for the life of the object.
class ScopedWorkingFolder {
public:
    explicit ScopedWorkingFolder(const std::filesystem::path& folder);
    ~ScopedWorkingFolder();

private:
    std::filesystem::path m_previous;
};

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start);
void Wait(double seconds);

// The first channel of a capture, placed on the clock of the session that wrote it: the
// writer runs in real time, so the file's last frame is the moment the device closed.
struct Capture {
    int sampleRate = 0;
    std::vector<float> samples;
    double closedAt = 0.0;  // seconds on the session clock

    float Rms(double from, double to) const;
    float Peak() const;
    // The largest change from one sample to the next between two times.
    float LargestStep(double from, double to) const;
    // Hz of the strongest period between 0.8 and 1.25 times the expected frequency.
    double Fundamental(double from, double to, double expected) const;
};

// Reads the capture a device left when it closed closedAt seconds after start.
Capture ReadCapture(const std::filesystem::path& file, double closedAt);

double Fundamental(const std::vector<float>& samples, int sampleRate, double expected);
float Rms(const std::vector<float>& samples, size_t first, size_t last);

}  // namespace sound_test
