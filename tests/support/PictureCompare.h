#pragma once
// Pictures of the screen compared by what they show, for tests that render one
// screen at several sizes.
//
//   Picture shot = PictureCompare::crop(*image, x, y, w, h);      // RGBA, top row first
//   Picture ref  = PictureCompare::resized(small, shot.width, shot.height);
//   double s     = PictureCompare::similarity(shot, ref);          // 1 = the same
//
// similarity() is the mean structural similarity (SSIM) of the two pictures'
// luma over windows of 8 x 8 pixels, 4 apart, with the usual constants
// (0.01 and 0.03 of the 255 range). It is 1 for equal pictures and drops when
// shapes move, shrink or vanish, even where the mean colour stays the same.
// Both pictures must have the same size.
//
// resized() averages the source pixels under each target pixel when it
// shrinks a picture and interpolates bilinearly when it grows one.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Image.h"

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;

    const std::uint8_t* at(int x, int y) const { return &rgba[(static_cast<std::size_t>(y) * width + x) * 4]; }
    std::uint8_t* at(int x, int y) { return &rgba[(static_cast<std::size_t>(y) * width + x) * 4]; }
};

class PictureCompare {
public:
    // The share of pixels (0 to 1) whose colour stands off the picture's most
    // common colour by more than the tolerance (sum over R, G and B): how
    // much of a plain face is covered by text or drawing. 0 for a blank one.
    static double inkShare(const Picture& p, int tolerance = 96) {
        if (p.width <= 0 || p.height <= 0) return 0.0;
        std::vector<std::uint32_t> colours;
        colours.reserve(static_cast<std::size_t>(p.width) * p.height);
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x) {
                const std::uint8_t* c = p.at(x, y);
                colours.push_back(std::uint32_t(c[0]) << 16 | std::uint32_t(c[1]) << 8 | c[2]);
            }
        std::vector<std::uint32_t> sorted = colours;
        std::sort(sorted.begin(), sorted.end());
        std::uint32_t common = sorted.front();
        std::size_t best = 0;
        for (std::size_t i = 0; i < sorted.size();) {
            std::size_t j = i;
            while (j < sorted.size() && sorted[j] == sorted[i]) ++j;
            if (j - i > best) best = j - i, common = sorted[i];
            i = j;
        }
        std::size_t ink = 0;
        for (std::uint32_t c : colours) {
            const int d = std::abs(int(c >> 16) - int(common >> 16)) +
                          std::abs(int(c >> 8 & 255) - int(common >> 8 & 255)) +
                          std::abs(int(c & 255) - int(common & 255));
            ink += d > tolerance;
        }
        return static_cast<double>(ink) / static_cast<double>(colours.size());
    }

    // The part of the image inside the rectangle (clamped to the image).
    static Picture crop(const engine::Image& image, int x, int y, int w, int h) {
        const int x0 = std::clamp(x, 0, image.getWidth()), y0 = std::clamp(y, 0, image.getHeight());
        const int x1 = std::clamp(x + w, x0, image.getWidth()), y1 = std::clamp(y + h, y0, image.getHeight());
        Picture out{x1 - x0, y1 - y0, {}};
        out.rgba.resize(static_cast<std::size_t>(out.width) * out.height * 4);
        for (int row = 0; row < out.height; ++row) {
            const std::uint8_t* src =
                image.getData() + (static_cast<std::size_t>(y0 + row) * image.getWidth() + x0) * 4;
            std::copy(src, src + static_cast<std::size_t>(out.width) * 4, out.at(0, row));
        }
        return out;
    }

    static Picture resized(const Picture& src, int width, int height) {
        Picture out{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 4)};
        if (src.width <= 0 || src.height <= 0) return out;
        const double fx = static_cast<double>(src.width) / width, fy = static_cast<double>(src.height) / height;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                double sum[4] = {0, 0, 0, 0};
                if (fx > 1 || fy > 1) {
                    sampleArea(src, x * fx, y * fy, (x + 1) * fx, (y + 1) * fy, sum);
                } else {
                    sampleBilinear(src, (x + 0.5) * fx - 0.5, (y + 0.5) * fy - 0.5, sum);
                }
                for (int c = 0; c < 4; ++c)
                    out.at(x, y)[c] = static_cast<std::uint8_t>(std::lround(std::clamp(sum[c], 0.0, 255.0)));
            }
        }
        return out;
    }

    static double similarity(const Picture& a, const Picture& b) {
        if (a.width != b.width || a.height != b.height || a.width < WINDOW || a.height < WINDOW) return 0;
        const std::vector<double> la = luma(a), lb = luma(b);
        const double c1 = (0.01 * 255) * (0.01 * 255), c2 = (0.03 * 255) * (0.03 * 255);
        double total = 0;
        int windows = 0;
        for (int y = 0; y + WINDOW <= a.height; y += STRIDE) {
            for (int x = 0; x + WINDOW <= a.width; x += STRIDE) {
                double ma = 0, mb = 0;
                forWindow(a.width, x, y, [&](std::size_t i) {
                    ma += la[i];
                    mb += lb[i];
                });
                const double n = WINDOW * WINDOW;
                ma /= n;
                mb /= n;
                double va = 0, vb = 0, cov = 0;
                forWindow(a.width, x, y, [&](std::size_t i) {
                    va += (la[i] - ma) * (la[i] - ma);
                    vb += (lb[i] - mb) * (lb[i] - mb);
                    cov += (la[i] - ma) * (lb[i] - mb);
                });
                va /= n - 1;
                vb /= n - 1;
                cov /= n - 1;
                total += ((2 * ma * mb + c1) * (2 * cov + c2)) / ((ma * ma + mb * mb + c1) * (va + vb + c2));
                ++windows;
            }
        }
        return total / windows;
    }

    // Writes the picture as a PNG with alpha.
    static bool save(const Picture& picture, const std::string& path) {
        engine::Image image;
        return image.initWithRawData(picture.rgba.data(), picture.width, picture.height) && image.saveToPNG(path, true);
    }

private:
    static constexpr int WINDOW = 8;
    static constexpr int STRIDE = 4;

    template <typename F>
    static void forWindow(int width, int x, int y, F&& f) {
        for (int j = 0; j < WINDOW; ++j)
            for (int i = 0; i < WINDOW; ++i) f(static_cast<std::size_t>(y + j) * width + x + i);
    }

    // Luma of the picture composited over black (alpha weighs the colour).
    static std::vector<double> luma(const Picture& p) {
        std::vector<double> out(static_cast<std::size_t>(p.width) * p.height);
        for (std::size_t i = 0; i < out.size(); ++i) {
            const std::uint8_t* px = &p.rgba[i * 4];
            out[i] = (0.299 * px[0] + 0.587 * px[1] + 0.114 * px[2]) * px[3] / 255.0;
        }
        return out;
    }

    // Mean of the source over [x0, x1) x [y0, y1), each pixel weighed by the
    // part of it inside.
    static void sampleArea(const Picture& src, double x0, double y0, double x1, double y1, double* sum) {
        double weight = 0;
        for (int y = static_cast<int>(y0); y < std::min<double>(y1, src.height); ++y) {
            const double wy = std::min<double>(y + 1, y1) - std::max<double>(y, y0);
            for (int x = static_cast<int>(x0); x < std::min<double>(x1, src.width); ++x) {
                const double w = wy * (std::min<double>(x + 1, x1) - std::max<double>(x, x0));
                if (w <= 0) continue;
                for (int c = 0; c < 4; ++c) sum[c] += w * src.at(x, y)[c];
                weight += w;
            }
        }
        if (weight > 0)
            for (int c = 0; c < 4; ++c) sum[c] /= weight;
    }

    static void sampleBilinear(const Picture& src, double x, double y, double* sum) {
        x = std::clamp(x, 0.0, src.width - 1.0);
        y = std::clamp(y, 0.0, src.height - 1.0);
        const int x0 = static_cast<int>(x), y0 = static_cast<int>(y);
        const int x1 = std::min(x0 + 1, src.width - 1), y1 = std::min(y0 + 1, src.height - 1);
        const double tx = x - x0, ty = y - y0;
        for (int c = 0; c < 4; ++c) {
            const double top = src.at(x0, y0)[c] * (1 - tx) + src.at(x1, y0)[c] * tx;
            const double bottom = src.at(x0, y1)[c] * (1 - tx) + src.at(x1, y1)[c] * tx;
            sum[c] = top * (1 - ty) + bottom * ty;
        }
    }
};
