/*
 * Works in two passes. generate() first turns every entry into planned outputs, building its
 * recipe or its finished sound bytes, so that a bad setting, an oversized picture or a repeated
 * path throws before the writing pass starts. The second pass goes through the plan in manifest
 * order, rendering, encoding and writing one picture at a time, so only one canvas is alive at
 * once. Sounds are held as bytes from the first pass on.
 */
#include "tools/assetgen/AssetGenerator.h"

#include <cairo.h>

#include <cmath>
#include <fstream>
#include <map>
#include <memory>
#include <stdexcept>
#include <utility>

#include "tools/assetgen/ManifestError.h"
#include "tools/assetgen/Mp3Writer.h"
#include "tools/assetgen/PngWriter.h"
#include "tools/assetgen/RecipeFactory.h"
#include "tools/assetgen/ResourceSets.h"
#include "tools/assetgen/WavWriter.h"

namespace assetgen {

namespace {

constexpr int MAX_PIXELS = 16384;
// A picture (all its cells) holds at most 32 Mi pixels (128 MiB to paint): the
// largest shipped picture, 1024 x 683 units, is under 7 Mpixels at the
// largest resource scale.
constexpr long long MAX_CANVAS_PIXELS = 32LL * 1024 * 1024;

bool endsWith(const std::string& s, const std::string& end) {
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

// A cell's size in pixels at the scale; throws when the picture would be too large.
std::pair<int, int> cellSize(const Recipe& recipe, double scale) {
    // Rounds to the nearest pixel but never below 1, so a tiny cell still gets a surface. For
    // example, 10 units at scale 0.75 give lround(7.5) = 8 pixels.
    const int cellW = std::max(1, static_cast<int>(std::lround(recipe.width() * scale)));
    const int cellH = std::max(1, static_cast<int>(std::lround(recipe.height() * scale)));
    // The cells are stacked in one column, so the limits apply to their total height. The product
    // is taken in 64 bits because cellH times the cell count could overflow an int.
    const long long height = static_cast<long long>(cellH) * recipe.cells();
    if (cellW > MAX_PIXELS || height > MAX_PIXELS) {
        throw std::runtime_error("the picture would be larger than " + std::to_string(MAX_PIXELS) + " pixels");
    }
    // Needed besides the limit per side: 16384 x 16384 passes that one but has about 268 million
    // pixels, eight times the limit here.
    if (cellW * height > MAX_CANVAS_PIXELS) {
        throw std::runtime_error("the picture would have " + std::to_string(cellW * height) + " pixels, more than " +
                                 std::to_string(MAX_CANVAS_PIXELS));
    }
    return {cellW, cellH};
}

// One planned file. A non-null recipe marks a picture and is only borrowed from the recipes vector
// in generate(); with a null recipe, bytes holds the whole sound file.
struct Output {
    std::string path;
    double scale;
    double shown;                    // the share of its design size at which the app shows it at most
    const Recipe* recipe;            // a picture
    std::vector<std::uint8_t> bytes; // or a sound
    int line;
};

void writeFile(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    // Checked after close(), which flushes the buffer, so one test covers a failed open, a failed
    // write and a disk that fills up at the end.
    if (!out) throw std::runtime_error("cannot write " + file.string());
}

} // namespace

AssetGenerator::AssetGenerator(FontLibrary& fonts) : fonts_(fonts) {}

Canvas AssetGenerator::render(const Recipe& recipe, double scale) {
    const auto [cellW, cellH] = cellSize(recipe, scale);
    Canvas canvas(cellW, cellH * recipe.cells());
    cairo_t* cr = canvas.context();
    for (int k = 0; k < recipe.cells(); ++k) {
        // Each cell starts from the untouched context: without the restore at the end, clips would
        // intersect and scales would multiply from cell to cell. The clip keeps a recipe from
        // painting into its neighbours.
        cairo_save(cr);
        cairo_rectangle(cr, 0, static_cast<double>(cellH) * k, cellW, cellH);
        cairo_clip(cr);
        cairo_translate(cr, 0, static_cast<double>(cellH) * k);
        // Uses the rounded cell size rather than scale itself, so the design fills the cell
        // exactly. 10 units at 0.75 become 8 pixels, which makes the factor 0.8.
        cairo_scale(cr, cellW / recipe.width(), cellH / recipe.height());
        recipe.paint(cr, k);
        cairo_restore(cr);
    }
    // A cairo context keeps its first error and ignores later drawing, so one check after the loop
    // catches a failure in any cell.
    if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) {
        throw std::runtime_error(std::string("drawing failed: ") + cairo_status_to_string(cairo_status(cr)));
    }
    return canvas;
}

std::vector<std::uint8_t> AssetGenerator::sound(const AssetEntry& entry) {
    const Params& p = entry.params;
    std::vector<std::uint8_t> bytes;
    if (entry.kind == "wav") {
        if (!endsWith(entry.path, ".wav")) p.fail("the output path must end in .wav");
        WavWriter::Tone tone;
        // Each default is the value the settings struct already holds, so the writer's struct
        // stays the one place where defaults are set.
        tone.frequency = p.number("freq", tone.frequency, 20, 20000);
        tone.durationMs = p.number("ms", tone.durationMs, 1, 10000);
        tone.sampleRate = p.integer("rate", tone.sampleRate, 8000, 96000);
        tone.volume = p.number("volume", tone.volume, 0, 1);
        tone.fadeMs = p.number("fade", tone.fadeMs, 0, 1000);
        // A sampled signal cannot carry a tone above half its rate; it would be heard as a lower
        // one. 5000 Hz at rate 8000 fails, since 10000 > 8000.
        if (tone.frequency * 2 > tone.sampleRate) p.fail("'freq' must be below half the sample rate");
        bytes = WavWriter::sine(tone);
    } else if (entry.kind == "mp3") {
        if (!endsWith(entry.path, ".mp3")) p.fail("the output path must end in .mp3");
        Mp3Writer::Settings settings;
        settings.frames = p.integer("frames", settings.frames, 1, 10000);
        settings.sampleRate = p.integer("rate", settings.sampleRate, 32000, 48000);
        settings.bitrate = p.integer("bitrate", settings.bitrate, 32, 320);
        settings.mono = p.choice("channels", {"mono", "stereo"}) == "mono";
        // The range above still admits values between the listed rates, such as 40000, so the
        // exact set is tested separately. The same goes for the bitrate.
        if (!Mp3Writer::isValidSampleRate(settings.sampleRate)) p.fail("'rate' must be 32000, 44100 or 48000");
        if (!Mp3Writer::isValidBitrate(settings.bitrate))
            p.fail(
                "'bitrate' must be an MPEG-1 Layer III rate (32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256 or 320)");
        bytes = Mp3Writer::silence(settings);
    } else {
        throw ManifestError(entry.line, "'" + entry.kind + "' is not a sound kind");
    }
    if (!entry.body.empty()) p.fail("a sound takes no block");
    p.finish();
    return bytes;
}

AssetGenerator::Summary AssetGenerator::generate(const std::vector<AssetEntry>& entries,
                                                 const std::filesystem::path& outFolder) {
    RecipeFactory factory(fonts_);
    // Owns the recipes until the writing pass is done, because outputs keeps raw pointers to them.
    // Moving a unique_ptr or growing this vector does not move the recipe itself, so those
    // pointers stay valid.
    std::vector<std::unique_ptr<Recipe>> recipes;
    std::vector<Output> outputs;
    std::map<std::string, int> writtenBy;
    Summary summary;

    auto plan = [&](Output output) {
        if (output.recipe) cellSize(*output.recipe, output.scale); // too large fails before anything is written
        // emplace leaves an existing entry alone, so on a repeated path it->second is the line
        // that claimed the path first.
        auto [it, fresh] = writtenBy.emplace(output.path, output.line);
        if (!fresh) {
            throw ManifestError(output.line,
                                "'" + output.path + "' is written by line " + std::to_string(it->second) + " already");
        }
        outputs.push_back(std::move(output));
    };

    for (const AssetEntry& entry : entries) {
        try {
            if (entry.kind == "wav" || entry.kind == "mp3") {
                if (entry.allSets) entry.params.fail("sounds are not drawn per resource set; drop @sets");
                plan({entry.path, 1.0, 1.0, nullptr, sound(entry), entry.line});
                ++summary.sounds;
                continue;
            }
            const double shown = entry.params.number("shown", 1.0, 0.1, 1.0);
            std::unique_ptr<Recipe> recipe = factory.create(entry);
            if (!endsWith(entry.path, ".png")) entry.params.fail("the output path must end in .png");
            if (entry.allSets) {
                for (const ResourceSet& set : ResourceSets::all()) {
                    // All sets share one recipe; only the folder and the scale differ, and each
                    // file counts as a picture in the summary.
                    plan({std::string(set.folder) + "/" + entry.path, set.scale, shown, recipe.get(), {}, entry.line});
                    ++summary.pictures;
                }
            } else {
                plan({entry.path, 1.0, shown, recipe.get(), {}, entry.line});
                ++summary.pictures;
            }
            recipes.push_back(std::move(recipe));
        } catch (const ManifestError&) {
            // Already names its line, so it passes unchanged. Other exceptions get the entry's
            // line and kind below.
            throw;
        } catch (const std::exception& e) {
            throw ManifestError(entry.line, entry.kind + ": " + e.what());
        }
    }

    for (const Output& output : outputs) {
        if (output.recipe) {
            std::vector<std::uint8_t> png;
            try {
                // A picture shown at most at part of its size gets that share
                // of its pixels, and names the size it stands for.
                const auto [fullW, fullH] = cellSize(*output.recipe, output.scale);
                // With 100 units, scale 2 and shown 0.5, the full size is 200 pixels but the
                // canvas is painted at scale 1, 100 pixels wide.
                const Canvas canvas = render(*output.recipe, output.scale * output.shown);
                png = output.shown < 1 ? PngWriter::encodeTrimmed(canvas, fullW, fullH * output.recipe->cells())
                                       : PngWriter::encodeTrimmed(canvas);
            } catch (const std::exception& e) {
                throw ManifestError(output.line, output.path + ": " + e.what());
            }
            // Stands outside the try, so a failed write leaves as a plain runtime_error and is not
            // reported as a manifest mistake.
            writeFile(outFolder / output.path, png);
        } else {
            writeFile(outFolder / output.path, output.bytes);
        }
    }
    return summary;
}

} // namespace assetgen
