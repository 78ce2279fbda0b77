/*
 * Sends OpenAL's output to a wave file, or to a device that fails to open, and measures level,
 * sample steps and pitch in what was written. UseWaveOutput settles the file's path once per
 * process. A test then plays its sounds, closes the device and passes the closing time to
 * ReadCapture, which keeps one channel. The windowed Capture methods turn session times into
 * sample indices through FrameAt, which counts back from the closing time, and Rms and Fundamental
 * hand that range to the free functions of the same name.
 */
#include "sound_capture.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <stdexcept>
#include <thread>

#include "platform/wav_file.h"

namespace sound_test {

namespace {

// A folder of this process's own, removed when the process ends.
struct TemporaryFolder {
    // The process id keeps test programs running at the same time from overwriting each other's
    // files.
    std::filesystem::path path = std::filesystem::temp_directory_path() /
                                 ("zephra_sound_" + std::to_string(getpid()));
    TemporaryFolder() { std::filesystem::create_directories(path); }
    ~TemporaryFolder() {
        // With an error code remove_all reports failure instead of throwing, and an exception
        // leaving a destructor would end the program.
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

}  // namespace

std::filesystem::path UseWaveOutput(bool noDevice) {
    // Declared before capture because the initializer below uses folder.path. Being static, the
    // folder lasts until the process exits.
    static const TemporaryFolder folder;
    static const std::filesystem::path capture = [noDevice] {
        const auto file = folder.path / "capture.wav";
        const auto config = folder.path / "alsoft.conf";
        // No device: ALSA asked for a device that does not exist, which is how a machine
        // without a sound card fails, with the libraries' complaints on standard error.
        std::ofstream(config) << "[general]\n"
                              << (noDevice ? "drivers=alsa\n" : "drivers=wave\n")
                              << "period_size=256\n"
                              << "[wave]\nfile=" << file.string() << "\n"
                              << "[alsa]\ndevice=zephra_no_such_device\n";
        // The temporary stream above is already closed, so the configuration is complete on disk.
        // The last argument replaces any value inherited from the environment.
        setenv("ALSOFT_CONF", config.c_str(), 1);
        return file;
    }();
    return capture;
}

ScopedWorkingFolder::ScopedWorkingFolder(const std::filesystem::path& folder)
    : m_previous(std::filesystem::current_path()) {
    // If the folder cannot be entered this throws, the object never exists and the working folder
    // stays as it was.
    std::filesystem::current_path(folder);
}

ScopedWorkingFolder::~ScopedWorkingFolder() { std::filesystem::current_path(m_previous); }

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void Wait(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

// Covers first up to but not including last, with last cut to the end of the samples. An empty
// range returns 0 instead of dividing by zero.
float Rms(const std::vector<float>& samples, size_t first, size_t last) {
    last = std::min(last, samples.size());
    if (first >= last) return 0.0f;
    double sum = 0.0;
    for (size_t i = first; i < last; ++i) sum += double(samples[i]) * samples[i];
    return float(std::sqrt(sum / double(last - first)));
}

// Finds the pitch by comparing the signal with itself delayed by each candidate period. For 120 Hz
// expected at 22050 samples per second, the delays run from 147 (150 Hz) to 230 (about 96 Hz).
double Fundamental(const std::vector<float>& samples, int sampleRate, double expected) {
    const int shortest = int(std::floor(sampleRate / (expected * 1.25)));
    const int longest = int(std::ceil(sampleRate / (expected * 0.8)));
    if (samples.size() < size_t(2 * longest)) return 0.0;
    // Leaves room for the largest delay tried, longest + 1, so the last index read is
    // samples.size() - 1. Every delay is summed over the same number of samples.
    const size_t count = samples.size() - size_t(longest) - 1;
    auto correlation = [&](int lag) {
        double sum = 0.0, energy = 0.0;
        for (size_t i = 0; i < count; ++i) {
            sum += double(samples[i]) * samples[i + size_t(lag)];
            energy += double(samples[i + size_t(lag)]) * samples[i + size_t(lag)];
        }
        // An exact repeat gives 1, and silence gives 0 rather than 0/0.
        return energy > 0.0 ? sum / energy : 0.0;
    };
    std::vector<double> r(size_t(longest) + 2);
    // One extra delay at each end gives the parabola two neighbours even when the peak lies at a
    // limit.
    for (int lag = shortest - 1; lag <= longest + 1; ++lag) r[size_t(lag)] = correlation(lag);
    int best = shortest;
    for (int lag = shortest; lag <= longest; ++lag) {
        if (r[size_t(lag)] > r[size_t(best)]) best = lag;
    }
    // A parabola through the peak and its neighbours places it between samples.
    const double left = r[size_t(best) - 1], mid = r[size_t(best)], right = r[size_t(best) + 1];
    const double curvature = left - 2.0 * mid + right;
    // Only a downward-opening parabola has a peak to refine. Neighbours of 0.8 and 0.9 around 1.0
    // give a curvature of -0.3 and a shift of about +0.17, towards the higher side.
    const double shift = curvature < 0.0 ? 0.5 * (left - right) / curvature : 0.0;
    return sampleRate / (best + shift);
}

Capture ReadCapture(const std::filesystem::path& file, double closedAt) {
    const auto wav = platform::ReadWavFile(file.string());
    if (!wav) throw std::runtime_error("no capture in " + file.string());
    Capture capture;
    capture.sampleRate = wav->sampleRate;
    capture.closedAt = closedAt;
    // Channels are interleaved, so a stereo file contributes samples 0, 2, 4 and so on.
    for (size_t i = 0; i < wav->samples.size(); i += size_t(wav->channels)) {
        capture.samples.push_back(wav->samples[i]);
    }
    return capture;
}

namespace {

// Counts back from the last frame, which belongs to closedAt. With 500 frames at 1000 per second
// and closedAt 0.6, time 0.3 is frame 200, while time 0.05 would be -50 and is clamped to 0.
size_t FrameAt(const Capture& capture, double time) {
    const double frame = double(capture.samples.size()) - (capture.closedAt - time) * capture.sampleRate;
    return size_t(std::clamp(frame, 0.0, double(capture.samples.size())));
}

}  // namespace

float Capture::Rms(double from, double to) const {
    return sound_test::Rms(samples, FrameAt(*this, from), FrameAt(*this, to));
}

float Capture::Peak() const {
    float peak = 0.0f;
    for (float s : samples) peak = std::max(peak, std::fabs(s));
    return peak;
}

float Capture::LargestStep(double from, double to) const {
    float step = 0.0f;
    // Starts one past the first frame so that both samples of a pair lie inside the window. Fewer
    // than two frames give 0.
    for (size_t i = FrameAt(*this, from) + 1; i < FrameAt(*this, to); ++i) {
        step = std::max(step, std::fabs(samples[i] - samples[i - 1]));
    }
    return step;
}

// from must not be later than to, since the two iterators bound a copy. A window shorter than two
// of the longest candidate periods yields 0.
double Capture::Fundamental(double from, double to, double expected) const {
    const std::vector<float> part(samples.begin() + long(FrameAt(*this, from)),
                                  samples.begin() + long(FrameAt(*this, to)));
    return sound_test::Fundamental(part, sampleRate, expected);
}

}  // namespace sound_test
