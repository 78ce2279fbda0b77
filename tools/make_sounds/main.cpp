// Synthesises the car's five sound effects as 22050 Hz mono 16-bit WAV files.
//
// The engine is an electric turbine: a soft rotor hum with a turbine whine above it and a
// little air. The loop holds it at full speed, the start spools it up into exactly the
// loop's partials, and the stop spools it down from them. Every partial of the loop is a
// multiple of 2 Hz, so the half-second loop holds whole periods of all of them and joins
// without a seam; the bell is rendered around a ring for the same reason.
//
// Each file is scaled to peak at -1 dBFS.
//
// Usage: make_sounds <output folder>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int RATE = 22050;
constexpr double TAU = 6.283185307179586;

using Samples = std::vector<double>;

int Frames(double seconds) { return int(std::lround(seconds * RATE)); }

// Raised-cosine ramp from 0 to 1 over [start, start + length].
double Ramp(double t, double start, double length) {
    if (t <= start) return 0.0;
    if (t >= start + length) return 1.0;
    return 0.5 - 0.5 * std::cos(TAU * 0.5 * (t - start) / length);
}

struct Partial {
    double frequency;  // at full engine speed; a multiple of 2 Hz
    double amplitude;
    double brightness;  // how much faster than the engine speed it fades when spooling down
};

// The rotor hum with a slow 2 Hz beat from its detuned twin, and the turbine whine. Each
// partial starts at a zero of its sine, and the signs are chosen so that their slopes
// cancel as well: the loop then sets in from silence without a click.
const Partial ENGINE_PARTIALS[] = {
    {120, -0.150, 0.0}, {122, 0.050, 0.0}, {240, -0.070, 0.5}, {360, 0.030, 1.0},
    {660, 0.040, 1.5},  {1320, -0.045, 2.0}, {1322, 0.015, 2.0}, {2640, 0.012, 3.0},
};
constexpr double WHINE_TREMOLO = 6.0;  // Hz, a multiple of 2 as well

// Air: every multiple of 2 Hz between 200 and 4000 Hz with a random sign and a gentle
// band around 900 Hz, so that it is noise that repeats exactly every half second. A few
// signs are then turned over until the slopes at the start cancel, as for the hum.
struct AirPartial {
    double frequency;
    double amplitude;
};

double Slope(const std::vector<AirPartial>& air) {
    double slope = 0.0;
    for (const AirPartial& p : air) slope += p.amplitude * p.frequency;
    return slope;
}

std::vector<AirPartial> MakeAir() {
    std::mt19937 random(20240611);
    std::uniform_int_distribution<int> sign(0, 1);
    std::vector<AirPartial> air;
    for (int f = 200; f <= 4000; f += 2) {
        const double octaves = std::log2(f / 900.0);
        const double level = 0.0016 * std::exp(-octaves * octaves / 1.2);
        air.push_back({double(f), sign(random) ? level : -level});
    }
    for (int flips = 0; flips < 32 && std::fabs(Slope(air)) > 0.01; ++flips) {
        const double slope = Slope(air);
        AirPartial* best = &air.front();
        for (AirPartial& p : air) {
            if (std::fabs(slope - 2.0 * p.amplitude * p.frequency) <
                std::fabs(slope - 2.0 * best->amplitude * best->frequency)) {
                best = &p;
            }
        }
        best->amplitude = -best->amplitude;
    }
    return air;
}

// One engine at speed ratio r (0 to 1): partials follow r in frequency; the upper ones
// fade with r^brightness. Phases are integrated so that speed changes stay smooth.
class Engine {
public:
    explicit Engine(const std::vector<AirPartial>& air) : m_air(air) {
        m_phase.assign(std::size(ENGINE_PARTIALS) + m_air.size() + 1, 0.0);
    }

    double Next(double speed) {
        double hum = 0.0, whine = 0.0;
        for (size_t i = 0; i < std::size(ENGINE_PARTIALS); ++i) {
            const Partial& p = ENGINE_PARTIALS[i];
            const double value = p.amplitude * std::pow(speed, p.brightness) * std::sin(m_phase[i]);
            (p.brightness >= 1.5 ? whine : hum) += value;
            Advance(i, p.frequency * speed);
        }
        double air = 0.0;
        for (size_t i = 0; i < m_air.size(); ++i) {
            const size_t k = std::size(ENGINE_PARTIALS) + i;
            air += m_air[i].amplitude * std::sin(m_phase[k]);
            Advance(k, m_air[i].frequency * speed);
        }
        const size_t tremolo = m_phase.size() - 1;
        const double swell = 1.0 + 0.12 * std::sin(m_phase[tremolo]);
        Advance(tremolo, WHINE_TREMOLO * speed);
        return hum + whine * swell + air * speed;
    }

private:
    void Advance(size_t i, double frequency) {
        m_phase[i] = std::fmod(m_phase[i] + TAU * frequency / RATE, TAU);
    }

    const std::vector<AirPartial>& m_air;
    std::vector<double> m_phase;
};

Samples EngineLoop(const std::vector<AirPartial>& air) {
    Engine engine(air);
    Samples out(Frames(0.5));
    for (double& s : out) s = engine.Next(1.0);
    return out;
}

// Spools up from a quarter speed and reaches full speed at 1.25 s. The loop comes in at
// 1.4 s, a frame or two later or sooner: the start softens just before and fades out
// under it, so the handover neither swells nor leaves a gap.
Samples EngineStart(const std::vector<AirPartial>& air) {
    Engine engine(air);
    Samples out(Frames(1.52));
    for (size_t n = 0; n < out.size(); ++n) {
        const double t = double(n) / RATE;
        const double x = std::min(t / 1.25, 1.0);
        const double speed = 1.0 - 0.75 * std::pow(1.0 - x, 2.2);
        const double level = 0.85 * Ramp(t, 0.0, 0.9) * (1.0 - Ramp(t, 1.34, 0.18));
        out[n] = level * engine.Next(speed);
    }
    return out;
}

// Starts at the loop's speed and level and winds down to a fifth of the speed.
Samples EngineStop(const std::vector<AirPartial>& air) {
    Engine engine(air);
    Samples out(Frames(2.2));
    for (size_t n = 0; n < out.size(); ++n) {
        const double t = double(n) / RATE;
        const double speed = 0.2 + 0.8 * std::exp(-t / 0.6);
        const double level = Ramp(t, 0.0, 0.008) * std::exp(-t / 0.75) * (1.0 - Ramp(t, 1.7, 0.48));
        out[n] = level * engine.Next(speed);
    }
    return out;
}

// A short servo whir that ends in a soft latch click.
Samples Activator() {
    Samples out(Frames(0.2));
    double phase = 0.0;
    for (size_t n = 0; n < out.size(); ++n) {
        const double t = double(n) / RATE;
        const double whirLevel = 0.09 * Ramp(t, 0.0, 0.012) * (1.0 - Ramp(t, 0.085, 0.02));
        const double frequency = 380.0 + 1400.0 * t;
        const double whir = std::sin(phase) + 0.45 * std::sin(2 * phase) + 0.2 * std::sin(3 * phase);
        phase = std::fmod(phase + TAU * frequency / RATE, TAU);
        double click = 0.0;
        if (t >= 0.1) {
            const double u = t - 0.1;
            const double attack = Ramp(u, 0.0, 0.0015);
            click = attack * (0.30 * std::exp(-u / 0.006) * std::sin(TAU * 1750 * u) +
                              0.22 * std::exp(-u / 0.02) * std::sin(TAU * 190 * u));
        }
        out[n] = whirLevel * whir * (1.0 + 0.15 * std::sin(TAU * 60 * t)) + click;
    }
    return out;
}

// A soft vibraphone-like two-tone chime. Each strike's tail runs around the ring into the
// next repeat, as it will sound when the file loops.
Samples DoorBell() {
    Samples out(Frames(1.6));
    const struct {
        double start, frequency;
    } strikes[] = {{0.0, 659.26}, {0.42, 523.25}};
    const struct {
        double ratio, amplitude, decay;
    } partials[] = {{1.0, 0.22, 0.55}, {2.0, 0.025, 0.25}, {3.98, 0.03, 0.12}, {9.1, 0.006, 0.04}};
    const int tail = Frames(6.0);
    for (const auto& strike : strikes) {
        const int first = Frames(strike.start);
        for (int n = 0; n < tail; ++n) {
            const double u = double(n) / RATE;
            double value = 0.0;
            for (const auto& p : partials) {
                value += p.amplitude * std::exp(-u / p.decay) * std::sin(TAU * strike.frequency * p.ratio * u);
            }
            out[size_t(first + n) % out.size()] += Ramp(u, 0.0, 0.004) * value;
        }
    }
    return out;
}

// Every file peaks at -1 dBFS, so that at full volume the toy sounds as loud as other
// programs without clipping; the volume slider and the car's depth lower it from there.
constexpr double PEAK = 0.8912509381337456;  // -1 dBFS

Samples Normalised(Samples samples) {
    double peak = 0.0;
    for (double s : samples) peak = std::max(peak, std::fabs(s));
    if (peak > 0.0) {
        for (double& s : samples) s *= PEAK / peak;
    }
    return samples;
}

bool WriteWav(const std::string& path, const Samples& samples) {
    std::ofstream file(path, std::ios::binary);
    auto put16 = [&](uint16_t v) { file.put(char(v & 0xff)).put(char(v >> 8)); };
    auto put32 = [&](uint32_t v) { put16(uint16_t(v & 0xffff)); put16(uint16_t(v >> 16)); };
    const uint32_t dataBytes = uint32_t(samples.size() * 2);
    file.write("RIFF", 4);
    put32(36 + dataBytes);
    file.write("WAVEfmt ", 8);
    put32(16);
    put16(1);  // PCM
    put16(1);  // mono
    put32(RATE);
    put32(RATE * 2);
    put16(2);
    put16(16);
    file.write("data", 4);
    put32(dataBytes);
    for (double s : samples) put16(uint16_t(int16_t(std::lround(std::clamp(s, -1.0, 1.0) * 32767.0))));
    return bool(file);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_sounds <output folder>\n");
        return 2;
    }
    const std::string folder = argv[1];
    const std::vector<AirPartial> air = MakeAir();
    const struct {
        const char* name;
        Samples samples;
    } sounds[] = {
        {"engine_start.wav", EngineStart(air)}, {"engine_loop.wav", EngineLoop(air)},
        {"activator.wav", Activator()},         {"Door_Open_Bell.wav", DoorBell()},
        {"engine_stop.wav", EngineStop(air)},
    };
    for (const auto& sound : sounds) {
        if (!WriteWav(folder + "/" + sound.name, Normalised(sound.samples))) {
            std::fprintf(stderr, "make_sounds: cannot write %s/%s\n", folder.c_str(), sound.name);
            return 1;
        }
    }
    return 0;
}
