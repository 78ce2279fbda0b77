// Reading WAV files into memory, for the sounds and for checking what the output played.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace platform {

struct WavData {
    int channels = 0;
    int sampleRate = 0;
    std::vector<float> samples;  // interleaved frames, full scale at ±1
};

// Returns nothing when the file is missing, is no WAV file we can decode, or holds less
// sample data than its header promises (a cut-off copy would end in a click).
std::optional<WavData> ReadWavFile(const std::string& path);

}  // namespace platform
