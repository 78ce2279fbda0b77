// PNG through the Windows Imaging Component: its PNG decoder and encoder, with every
// picture converted to or from plain RGBA8.
#include <windows.h>
#include <wincodec.h>

#include <cstring>

#include "platform/image.h"

namespace platform {
namespace {

// Released when it goes out of scope.
template <class T>
struct Com {
    // operator& hands out the raw slot without releasing what it holds, so each holder is filled
    // only once.
    T* p = nullptr;
    ~Com() {
        if (p) p->Release();
    }
    T** operator&() { return &p; }
    T* operator->() const { return p; }
};

// COM stays started on the one thread for the process's life.
IWICImagingFactory* Factory() {
    // The lambda runs on the first call only, and later calls get the same pointer. A failed
    // creation is kept as null too and not tried again, which is why both callers test for it.
    static IWICImagingFactory* factory = [] {
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        IWICImagingFactory* made = nullptr;
        CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                         reinterpret_cast<void**>(&made));
        return made;
    }();
    return factory;
}

constexpr std::uint8_t PNG_SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

bool ValidSize(UINT width, UINT height) {
    return width > 0 && height > 0 && width <= UINT(MAX_IMAGE_DIMENSION) && height <= UINT(MAX_IMAGE_DIMENSION);
}

}  // namespace

std::optional<Image> DecodePng(std::span<const std::uint8_t> bytes) {
    // The length is tested first so that the comparison never reads past a short span. The upper
    // limit is there because the stream takes its length as a 32-bit DWORD.
    if (bytes.size() < 8 || std::memcmp(bytes.data(), PNG_SIGNATURE, 8) != 0 || bytes.size() > 0xFFFFFFFFu)
        return std::nullopt;
    IWICImagingFactory* factory = Factory();
    if (!factory) return std::nullopt;
    Com<IWICStream> stream;
    Com<IWICBitmapDecoder> decoder;
    Com<IWICBitmapFrameDecode> frame;
    Com<IWICFormatConverter> converter;
    // The stream reads the caller's bytes in place, without a copy, so the span must stay valid
    // until the pixels are copied out below. The chain stops at the first failure, and the holders
    // release whatever was made by then.
    if (FAILED(factory->CreateStream(&stream)) ||
        FAILED(stream->InitializeFromMemory(const_cast<BYTE*>(bytes.data()), DWORD(bytes.size()))) ||
        FAILED(factory->CreateDecoder(GUID_ContainerFormatPng, nullptr, &decoder)) ||
        FAILED(decoder->Initialize(stream.p, WICDecodeMetadataCacheOnDemand)) || FAILED(decoder->GetFrame(0, &frame)))
        return std::nullopt;
    UINT width = 0, height = 0;
    // The size comes from the file, so it is checked before it decides how much memory to
    // allocate.
    if (FAILED(frame->GetSize(&width, &height)) || !ValidSize(width, height)) return std::nullopt;
    // The converter gives four bytes a pixel in RGBA order whatever the file stores, be it a
    // palette, grey or 16-bit channels.
    if (FAILED(factory->CreateFormatConverter(&converter)) ||
        FAILED(converter->Initialize(frame.p, GUID_WICPixelFormat32bppRGBA, WICBitmapDitherTypeNone, nullptr, 0.0,
                                     WICBitmapPaletteTypeCustom)))
        return std::nullopt;
    Image image;
    image.width = int(width);
    image.height = int(height);
    // Widening the first factor makes the whole product size_t. A picture of 3 by 2 takes 24
    // bytes, in rows of 12 with no padding.
    image.rgba.resize(size_t(width) * height * 4);
    // A null rectangle means the whole picture. Pixels are pulled through the decoder here, so a
    // file with a good header can still fail at this step.
    if (FAILED(converter->CopyPixels(nullptr, width * 4, UINT(image.rgba.size()), image.rgba.data())))
        return std::nullopt;
    return image;
}

std::optional<std::vector<std::uint8_t>> EncodePng(const Image& image) {
    // A negative dimension becomes 0, which ValidSize refuses, instead of wrapping to a huge
    // unsigned number. The buffer must match exactly: 16 by 16 needs 1024 bytes.
    if (!ValidSize(UINT(std::max(image.width, 0)), UINT(std::max(image.height, 0))) ||
        image.rgba.size() != std::size_t(image.width) * image.height * 4)
        return std::nullopt;
    IWICImagingFactory* factory = Factory();
    if (!factory) return std::nullopt;
    Com<IStream> stream;
    Com<IWICBitmapEncoder> encoder;
    Com<IWICBitmapFrameEncode> frame;
    // TRUE ties the memory block to the stream, which frees it on its last release; the result
    // must therefore be copied out before this function returns.
    if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, &stream)) ||
        FAILED(factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, &encoder)) ||
        FAILED(encoder->Initialize(stream.p, WICBitmapEncoderNoCache)) ||
        FAILED(encoder->CreateNewFrame(&frame, nullptr)) || FAILED(frame->Initialize(nullptr)) ||
        FAILED(frame->SetSize(UINT(image.width), UINT(image.height))))
        return std::nullopt;
    // SetPixelFormat writes back the format the encoder will really take, so the variable has to
    // be read again after the call.
    WICPixelFormatGUID format = GUID_WICPixelFormat32bppRGBA;
    if (FAILED(frame->SetPixelFormat(&format))) return std::nullopt;
    std::vector<std::uint8_t> pixels = image.rgba;
    // An encoder that takes only blue first gets the channels swapped.
    if (IsEqualGUID(format, GUID_WICPixelFormat32bppBGRA))
        for (size_t i = 0; i < pixels.size(); i += 4) std::swap(pixels[i], pixels[i + 2]);
    else if (!IsEqualGUID(format, GUID_WICPixelFormat32bppRGBA))
        return std::nullopt;
    const UINT stride = UINT(image.width) * 4;
    // The frame is committed before the encoder; only after both is the PNG in the stream
    // complete.
    if (FAILED(frame->WritePixels(UINT(image.height), stride, UINT(pixels.size()), pixels.data())) ||
        FAILED(frame->Commit()) || FAILED(encoder->Commit()))
        return std::nullopt;
    HGLOBAL memory = nullptr;
    STATSTG status{};
    // The length comes from Stat because the memory block may be larger than what was written to
    // it.
    if (FAILED(GetHGlobalFromStream(stream.p, &memory)) || FAILED(stream->Stat(&status, STATFLAG_NONAME)))
        return std::nullopt;
    const auto* data = static_cast<const std::uint8_t*>(GlobalLock(memory));
    if (!data) return std::nullopt;
    std::vector<std::uint8_t> out(data, data + status.cbSize.QuadPart);
    GlobalUnlock(memory);
    return out;
}

bool SavePng(const std::filesystem::path& path, const Image& image) {
    // Encoding finishes before the path is touched, so a picture that cannot be encoded leaves an
    // existing file as it was.
    std::optional<std::vector<std::uint8_t>> bytes = EncodePng(image);
    return bytes && WriteFileBytes(path, *bytes);
}

}  // namespace platform
