#include "app/screenshot.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "markup/safe_save.h"

namespace {

// Stores the low byte first whatever the host's byte order, and moves the caller's pointer on:
// 0x4D42 becomes the bytes 42 4D.
void Put16(uint8_t*& out, uint16_t value) {
    *out++ = uint8_t(value);
    *out++ = uint8_t(value >> 8);
}

void Put32(uint8_t*& out, uint32_t value) {
    for (int i = 0; i < 4; ++i) *out++ = uint8_t(value >> (8 * i));
}

// The 14-byte file header and the 40-byte information header.
std::vector<uint8_t> BitmapHeaders(int width, int height) {
    // Three bytes a pixel: 200 by 100 pixels give 60000, and a file size of 60054 with the
    // headers.
    const uint32_t imageSize = uint32_t(width) * uint32_t(height) * 3;
    std::vector<uint8_t> headers(54);
    uint8_t* out = headers.data();
    Put16(out, 0x4D42);  // "BM"
    Put32(out, imageSize + 54);
    Put16(out, 0);
    Put16(out, 0);
    Put32(out, 54);
    Put32(out, 40);
    Put32(out, uint32_t(width));
    Put32(out, uint32_t(height));  // positive: the bottom row comes first
    Put16(out, 1);
    Put16(out, 24);
    Put32(out, 0);  // no compression
    Put32(out, imageSize);
    for (int i = 0; i < 4; ++i) Put32(out, 0);  // resolutions and colour counts
    return headers;
}

std::string Failure(const char* fileName) {
    char text[512];
    std::snprintf(text, sizeof text, "Function \"Screenshot\": The file \"%s\" could not be created.", fileName);
    return text;
}

}  // namespace

std::optional<std::string> WriteScreenshot(const platform::Surface& picture, const char* fileName) {
    const int width = picture.Desc().width, height = picture.Desc().height;
    const std::vector<uint8_t> headers = BitmapHeaders(width, height);
    std::string bytes(headers.begin(), headers.end());
    bytes.reserve(headers.size() + size_t(width) * height * 3);
    for (int y = height - 1; y >= 0; --y) {
        const uint32_t* row = picture.Pixels() + size_t(y) * width;
        for (int x = 0; x < width; ++x) {
            bytes.push_back(char(uint8_t(row[x])));        // blue
            bytes.push_back(char(uint8_t(row[x] >> 8)));   // green
            bytes.push_back(char(uint8_t(row[x] >> 16)));  // red
        }
    }
    // Like every save: a cut-off bitmap never shows, and a link at the name is replaced.
    if (markup::SaveFileSafely(fileName, bytes)) return std::nullopt;
    return Failure(fileName);
}

void Screenshot(const platform::Surface& picture) {
    if (auto failure = WriteScreenshot(picture, SCREENSHOT_FILE)) {
        std::fprintf(stderr, "%s\n", failure->c_str());
        return;
    }
    // The user pressed a key and should learn where the picture went.
    std::error_code error;
    const std::filesystem::path path = std::filesystem::absolute(SCREENSHOT_FILE, error);
    // As UTF-8, which any name has (a Windows name may have no form in the code page).
    const std::u8string shown = (error ? std::filesystem::path(SCREENSHOT_FILE) : path).u8string();
    std::printf("Saved the car's picture as %.*s\n", int(shown.size()), reinterpret_cast<const char*>(shown.data()));
    std::fflush(stdout);
}
