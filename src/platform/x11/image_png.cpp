/*
 * Turns PNG data into 8-bit RGBA images and back through libpng, working in memory. DecodePng and
 * EncodePng own the libpng structs, the pixels and the row pointers, and call ReadPng or WritePng,
 * which arm setjmp. A libpng error jumps back into that inner function, which returns false; the
 * outer one then frees the structs and returns nothing. SavePng encodes fully before it opens the
 * file, so a failed encoding leaves an existing file as it was.
 */
#include "platform/image.h"

#include <png.h>

#include <csetjmp>
#include <cstring>

namespace platform {
namespace {

// libpng reports errors by longjmp: everything that outlives a jump is owned by the
// caller of the functions that call setjmp, and those functions hold only plain locals.

void SilentError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
// Warnings are dropped and the work carries on; only errors end it.
void SilentWarning(png_structp, png_const_charp) {}

struct MemoryReader {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t position;
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t length) {
    auto* reader = static_cast<MemoryReader*>(png_get_io_ptr(png));
    // position never passes size, so this subtraction cannot wrap, whereas position + length
    // could. png_error does not return.
    if (length > reader->size - reader->position) png_error(png, "truncated");
    std::memcpy(out, reader->data + reader->position, length);
    reader->position += length;
}

// Deflate cannot shrink data by more than about 1032 : 1, so a header that promises
// more pixels than the file can hold is refused before anything is allocated.
constexpr std::uint64_t MAX_DEFLATE_RATIO = 1100;

bool ReadPng(png_structp png, png_infop info, Image& image, std::vector<png_bytep>& rows,
             std::size_t fileSize) {
    if (setjmp(png_jmpbuf(png))) return false;
    // Larger sides make png_read_info fail, which also bounds the size calculations below.
    png_set_user_limits(png, MAX_IMAGE_DIMENSION, MAX_IMAGE_DIMENSION);
    png_read_info(png, info);

    png_uint_32 width = png_get_image_width(png, info);
    png_uint_32 height = png_get_image_height(png, info);
    int colorType = png_get_color_type(png, info);
    int bitDepth = png_get_bit_depth(png, info);
    // Bits per row, rounded up to whole bytes, times the rows: 10 pixels of one 1-bit channel take
    // (10 + 7) / 8 = 2 bytes, so 4 rows take 8.
    std::uint64_t packedBytes = (std::uint64_t(width) * png_get_channels(png, info) * bitDepth + 7) / 8 * height;
    if (packedBytes > std::uint64_t(fileSize) * MAX_DEFLATE_RATIO) return false;

    // The steps from here on bring each colour type to four bytes per pixel. A 16-bit grey image,
    // for example, is scaled to 8 bits, spread to RGB and given an alpha byte. colorType and
    // bitDepth keep describing the file, not the converted rows.
    if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) png_set_expand_gray_1_2_4_to_8(png);
    // A tRNS chunk gives transparency to images without an alpha channel. It becomes one here, so
    // the opaque filler below must not be added as well.
    bool hasTransparency = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    if (hasTransparency) png_set_tRNS_to_alpha(png);
    if (bitDepth == 16) png_set_scale_16(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    if (!(colorType & PNG_COLOR_MASK_ALPHA) && !hasTransparency) png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    // Until this call png_get_rowbytes still reports the layout of the file.
    png_read_update_info(png, info);
    // The rows are laid out at exactly width * 4 bytes, so any other length would not fit them.
    if (png_get_rowbytes(png, info) != std::size_t(width) * 4) return false;

    image.width = static_cast<int>(width);
    image.height = static_cast<int>(height);
    image.rgba.resize(std::size_t(width) * height * 4);
    rows.resize(height);
    // These pointers lead into image.rgba, which must not be resized again until reading is done.
    for (png_uint_32 y = 0; y < height; ++y) rows[y] = image.rgba.data() + std::size_t(y) * width * 4;
    png_read_image(png, rows.data());
    // Reads the chunks after the pixels too, so a file cut off there is refused.
    png_read_end(png, nullptr);
    return true;
}

// libpng delivers its output in pieces, which are appended in order.
void WriteToVector(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// A vector needs no flushing, but with a null function libpng would fall back to its default,
// which treats the io pointer as a FILE.
void FlushNothing(png_structp) {}

bool WritePng(png_structp png, png_infop info, const Image& image, std::vector<png_bytep>& rows) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_IHDR(png, info, image.width, image.height, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    return true;
}

}  // namespace

std::optional<Image> DecodePng(std::span<const std::uint8_t> bytes) {
    // The size test comes first because png_sig_cmp reads eight bytes. The reader still starts at
    // 0, since libpng checks the signature itself.
    if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0) return std::nullopt;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, SilentError, SilentWarning);
    if (!png) return std::nullopt;
    png_infop info = png_create_info_struct(png);
    MemoryReader reader{bytes.data(), bytes.size(), 0};
    Image image;
    std::vector<png_bytep> rows;
    bool ok = false;
    if (info) {
        png_set_read_fn(png, &reader, ReadFromMemory);
        ok = ReadPng(png, info, image, rows, bytes.size());
    }
    // Reached after success and failure alike, because ReadPng returns normally in both cases.
    png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    if (!ok) return std::nullopt;
    return image;
}

std::optional<std::vector<std::uint8_t>> EncodePng(const Image& image) {
    // The row pointers are worked out from width and height alone, so the buffer has to match them
    // exactly: 100 by 50 pixels need 20000 bytes.
    if (image.width <= 0 || image.height <= 0 || image.width > MAX_IMAGE_DIMENSION ||
        image.height > MAX_IMAGE_DIMENSION || image.rgba.size() != std::size_t(image.width) * image.height * 4) {
        return std::nullopt;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, SilentError, SilentWarning);
    if (!png) return std::nullopt;
    png_infop info = png_create_info_struct(png);
    std::vector<std::uint8_t> out;
    std::vector<png_bytep> rows(image.height);
    for (int y = 0; y < image.height; ++y) {
        // libpng only reads the rows, but its prototype is not const.
        rows[y] = const_cast<png_bytep>(image.rgba.data() + std::size_t(y) * image.width * 4);
    }
    bool ok = false;
    if (info) {
        png_set_write_fn(png, &out, WriteToVector, FlushNothing);
        ok = WritePng(png, info, image, rows);
    }
    png_destroy_write_struct(&png, info ? &info : nullptr);
    if (!ok) return std::nullopt;
    return out;
}

bool SavePng(const std::filesystem::path& path, const Image& image) {
    std::optional<std::vector<std::uint8_t>> bytes = EncodePng(image);
    return bytes && WriteFileBytes(path, *bytes);
}

}  // namespace platform
