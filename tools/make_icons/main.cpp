// Draws the car for the icons: twice through the car pass's drawing, over white and over
// black, which gives each pixel's colour and coverage; cropped to the car, shrunk to each
// icon size, and traced as a silhouette for the scalable icon.
#include <cairo-svg.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <span>
#include <string>

#include "models/model.h"
#include "models/model_draw.h"
#include "platform/framework.h"
#include "platform/image.h"
#include "shared/camera.h"

namespace {

namespace fs = std::filesystem;
using platform::Image;

// Renders the car model off screen and turns the result into PNG icons of several sizes and one
// SVG silhouette. Main sets up the framework, device, lights and model, then calls Draw once over
// white and once over black. Unblend merges the two pictures into one with transparency, CropToCar
// cuts a centred square from it, and Shrink makes each size from that square, the last one for
// WriteSilhouette. Pictures between these steps hold four bytes a pixel, red, green, blue and
// coverage, with colours not multiplied by coverage. A failure along the way sets the exit status,
// and the device is still shut down afterwards.
constexpr int RENDER_SIZE = 512;
constexpr int SIZES[] = {16, 24, 32, 48, 64, 128, 256};
// The silhouette's grid: each of its pixels becomes one unit of the SVG.
constexpr int SILHOUETTE_SIZE = 64;

// The car pass's lights.
void Light(platform::Device& device) {
    models::SetDrawingStates(device);
    const struct {
        platform::Vector3 direction;
        platform::ColorValue diffuse;
    } lights[4] = {{{1.0f, 0.5f, 1.0f}, {0.35f, 0.2f, 0.9f, 0}},
                   {{0.5f, -1.0f, 0.5f}, {1.25f, 1.25f, 1.25f, 0}},
                   {{-1.0f, -0.5f, 1.0f}, {0.2f, 0.05f, 0.9f, 0}},
                   {{0.0f, 0.7f, 1.0f}, {0.35f, 0.15f, 0.05f, 0}}};
    for (int i = 0; i < 4; ++i) {
        platform::Light light;
        // The table's directions have different lengths; {1, 0.5, 1} is 1.5 long and becomes about
        // {0.67, 0.33, 0.67}.
        light.direction = platform::Normalize(lights[i].direction);
        light.diffuse = lights[i].diffuse;
        light.range = 5000;
        (void)device.SetLight(i, light);
        (void)device.LightEnable(i, true);
    }
}

// The car over a background of one colour, as 0xAARRGGBB pixels; empty when the device fails.
std::vector<std::uint32_t> Draw(platform::Device& device, const models::CModel& car, std::uint32_t background) {
    std::unique_ptr<platform::Texture> texture;
    std::unique_ptr<platform::RenderToSurface> target;
    // The drawing happens in the texture; this copy in system memory is what the pixels are read
    // from.
    std::unique_ptr<platform::Surface> system;
    // From the front, a little above and to the side, as the car first greets the user.
    const platform::Matrix view = platform::MatrixLookAtLH({-38, 30, -80}, {0, 0, 0}, {0, 1, 0});
    // The eye is about 93.5 units from the origin, so this angle shows about 13 units to each side
    // of the car's centre.
    const platform::Matrix projection = platform::MatrixPerspectiveFovLH(2 * std::atan(13.0f / 93), 1, 3, 9999);
    // The order matters: Clear comes after BeginScene so that it fills the texture, and the first
    // failure skips the rest.
    const bool ready =
        Succeeded(device.CreateTexture(RENDER_SIZE, RENDER_SIZE, 1, platform::Usage::RenderTarget,
                                       platform::Format::X8R8G8B8, texture)) &&
        Succeeded(device.CreateRenderToSurface(RENDER_SIZE, RENDER_SIZE, platform::Format::X8R8G8B8, true,
                                               platform::Format::D16, target)) &&
        Succeeded(device.CreateOffscreenPlainSurface(RENDER_SIZE, RENDER_SIZE, platform::Format::X8R8G8B8,
                                                     platform::Pool::SystemMemory, system)) &&
        Succeeded(target->BeginScene(*texture->SurfaceLevel0())) &&
        Succeeded(device.Clear(platform::CLEAR_TARGET | platform::CLEAR_ZBUFFER, background, 1.0f, 0));
    if (!ready) return {};
    device.SetTransform(platform::TransformKind::View, view);
    device.SetTransform(platform::TransformKind::Projection, projection);
    if (g_pDefaultEffect) {
        (void)g_pDefaultEffect->SetVector("g_vLight", {0, 0, 0, 1});
        (void)g_pDefaultEffect->SetMatrix("g_mViewInv", platform::MatrixInverse(view).value());
    }
    models::DrawModel(car, device, models::MakeDrawView(view, projection));
    // The scene must be ended before its picture is copied out.
    if (Failed(target->EndScene()) || Failed(device.GetRenderTargetData(*texture->SurfaceLevel0(), *system)))
        return {};
    const std::uint32_t* pixels = system->Pixels();
    // Copies the pixels into the returned vector, since the surface they lie in is freed on
    // return.
    return {pixels, pixels + size_t(RENDER_SIZE) * RENDER_SIZE};
}

int Channel(std::uint32_t pixel, int shift) { return int((pixel >> shift) & 0xFF); }

// Coverage from the difference of the two backgrounds, colour from the black one.
Image Unblend(const std::vector<std::uint32_t>& overWhite, const std::vector<std::uint32_t>& overBlack) {
    Image image{RENDER_SIZE, RENDER_SIZE, std::vector<std::uint8_t>(size_t(RENDER_SIZE) * RENDER_SIZE * 4)};
    for (size_t i = 0; i < overWhite.size(); ++i) {
        // Over white a channel is c·a + 255·(1 − a), over black c·a, so the difference is 255·(1 −
        // a). With 178 over white and 50 over black it is 128, which gives alpha 127. The largest
        // difference of the three channels decides.
        int difference = 0;
        for (int shift : {16, 8, 0}) difference = std::max(difference, Channel(overWhite[i], shift) - Channel(overBlack[i], shift));
        const int alpha = 255 - std::clamp(difference, 0, 255);
        for (int c = 0; c < 3; ++c) {
            // Undoes the multiplication by coverage: 50 · 255 / 127 gives 100. Zero alpha has no
            // colour to recover and would divide by zero; a channel above alpha would pass 255 and
            // is capped.
            const int value = alpha ? Channel(overBlack[i], 16 - 8 * c) * 255 / alpha : 0;
            image.rgba[i * 4 + c] = std::uint8_t(std::min(255, value));
        }
        image.rgba[i * 4 + 3] = std::uint8_t(alpha);
    }
    return image;
}

// The smallest square around every covered pixel, with a small margin.
Image CropToCar(const Image& image) {
    // The box starts inside out, so the first pixel with coverage above 8 sets all four sides, and
    // right stays −1 if there is none.
    int left = image.width, top = image.height, right = -1, bottom = -1;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            if (image.rgba[(size_t(y) * image.width + x) * 4 + 3] > 8) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    if (right < 0) return image;
    // For columns 100 to 409 the width is 310 and the side 322; x0 is then 94, which leaves 6
    // columns free on either side.
    const int side = int(std::max(right - left + 1, bottom - top + 1) * 1.04f);
    const int x0 = (left + right + 1 - side) / 2, y0 = (top + bottom + 1 - side) / 2;
    Image square{side, side, std::vector<std::uint8_t>(size_t(side) * side * 4, 0)};
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const int sx = x0 + x, sy = y0 + y;
            // The square may reach past the picture's edge; those pixels keep the zeros they were
            // made with and stay transparent.
            if (sx < 0 || sy < 0 || sx >= image.width || sy >= image.height) continue;
            std::copy_n(&image.rgba[(size_t(sy) * image.width + sx) * 4], 4, &square.rgba[(size_t(y) * side + x) * 4]);
        }
    return square;
}

// Each target pixel averages the source area it covers, colours weighted by coverage.
Image Shrink(const Image& source, int size) {
    Image image{size, size, std::vector<std::uint8_t>(size_t(size) * size * 4)};
    const double scale = double(source.width) / size;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            double sum[4] = {0, 0, 0, 0}, weight = 0;
            // Source pixels cut by a border count whole on both sides. From 322 to 16 the scale is
            // 20.125, so target 0 takes 0 to 20 and target 1 takes 20 to 40. The upper bound is
            // held within the source.
            for (int sy = int(y * scale); sy < std::min(source.height, int(std::ceil((y + 1) * scale))); ++sy)
                for (int sx = int(x * scale); sx < std::min(source.width, int(std::ceil((x + 1) * scale))); ++sx) {
                    const std::uint8_t* p = &source.rgba[(size_t(sy) * source.width + sx) * 4];
                    // Without the weight, the black of empty pixels would darken the edges. An
                    // opaque 200 beside an empty pixel stays 200, with alpha 128.
                    for (int c = 0; c < 3; ++c) sum[c] += p[c] * double(p[3]);
                    sum[3] += p[3];
                    weight += 1;
                }
            std::uint8_t* out = &image.rgba[(size_t(y) * size + x) * 4];
            for (int c = 0; c < 3; ++c) out[c] = std::uint8_t(sum[3] > 0 ? std::lround(sum[c] / sum[3]) : 0);
            out[3] = std::uint8_t(weight > 0 ? std::lround(sum[3] / weight) : 0);
        }
    return image;
}

// The covered pixels of a small picture as runs of squares, one path in the car's shade.
bool WriteSilhouette(const Image& image, const fs::path& path) {
    cairo_surface_t* surface = cairo_svg_surface_create(path.c_str(), image.width, image.height);
    cairo_svg_surface_restrict_to_version(surface, CAIRO_SVG_VERSION_1_1);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 0.16, 0.24, 0.42);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width;) {
            // Half coverage decides between car and background, as the silhouette has no soft
            // edges.
            if (image.rgba[(size_t(y) * image.width + x) * 4 + 3] < 128) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < image.width && image.rgba[(size_t(y) * image.width + x) * 4 + 3] >= 128) ++x;
            // Here x is one past the run: columns 3 to 7 give a rectangle at 3, 5 wide.
            cairo_rectangle(cr, start, y, x - start, 1);
        }
    cairo_fill(cr);
    cairo_destroy(cr);
    // Finishing writes out the remaining SVG, so the status is read after it, and before the
    // surface is destroyed.
    cairo_surface_finish(surface);
    const bool ok = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_icons <output folder>\n");
        return 2;
    }
    // Resolved before the working folder changes below; a relative argument would otherwise end up
    // among the assets.
    const fs::path out = fs::absolute(argv[1]);
    // The car, its textures, the effect and the lobby are found among the product's data.
    fs::current_path(ZEPHRA_ASSETS_DIR);
    namespace framework = platform::framework;
    // Each step needs the one before it, and the first failure stops the chain, so the device is
    // not used unless it was created.
    if (Failed(framework::Init(false, false, false, false)) ||
        Failed(framework::CreateDevice(0, true, 200, 200, nullptr, nullptr, nullptr)) ||
        Failed(models::CreateDrawingResources(*framework::GetDevice()))) {
        std::fprintf(stderr, "make_icons: no device to draw with (is DISPLAY set?)\n");
        return 1;
    }
    platform::Device& device = *framework::GetDevice();
    Light(device);
    int status = 0;
    {
        // The inner block ends the car's life before the drawing resources and the framework are
        // released.
        models::CModel car;
        if (Failed(car.Load("zephra_6.X"))) {
            std::fprintf(stderr, "make_icons: could not load the car\n");
            status = 1;
        } else {
            g_mWorld = platform::MatrixIdentity();
            // Combines the frames' matrices from the root down, with the car at the origin, before
            // either drawing.
            models::UpdateCombinedMatrices(car.m_pRoot, &g_mWorld);
            const auto overWhite = Draw(device, car, 0x00FFFFFF), overBlack = Draw(device, car, 0);
            if (overWhite.empty() || overBlack.empty()) status = 1;
            const Image carPicture = status ? Image{} : CropToCar(Unblend(overWhite, overBlack));
            // After a failed drawing the span is empty, so no icon is written from the empty
            // picture.
            for (const int size : status ? std::span<const int>{} : std::span<const int>(SIZES)) {
                const fs::path folder = out / "hicolor" / (std::to_string(size) + "x" + std::to_string(size)) / "apps";
                fs::create_directories(folder);
                // A failed file is remembered, but the other sizes are still tried.
                if (!platform::SavePng(folder / "zephra.png", Shrink(carPicture, size))) status = 1;
            }
            // Cairo creates the file but not its folders.
            fs::create_directories(out / "hicolor/scalable/apps");
            if (!status && !WriteSilhouette(Shrink(carPicture, SILHOUETTE_SIZE), out / "hicolor/scalable/apps/zephra.svg"))
                status = 1;
        }
    }
    models::ReleaseDrawingResources();
    framework::Shutdown();
    if (status) std::fprintf(stderr, "make_icons: could not write the icons in %s\n", out.c_str());
    return status;
}
