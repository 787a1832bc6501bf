// Nine-slice panels, tiled pictures and large stretched pictures are drawn
// from copies kept with their pictures (a panel at its size, scale and phase,
// a tiling at its scale).
// Frame after frame, whatever changed in between, every pixel matches a
// fresh draw at the same place: the same scene drawn from pictures nothing
// is kept with yet.

#include <cairo.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/Image.h"
#include "engine/Node.h"
#include "engine/Renderer.h"
#include "engine/Scale9Sprite.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "engine/Texture2D.h"
#include "engine/render/PictureBudget.h"
#include "engine/render/RenderContext.h"
#include "platform/engine/DrawingFixture.h"

namespace {

using engine::Color3B;
using engine::Color4B;
using engine::Rect;
using engine::Size;
using engine::Vec2;
using enginetest::ImagePtr;

constexpr int WIDTH = 260, HEIGHT = 220;

struct ReleaseTexture {
    void operator()(engine::Texture2D* t) const { t->release(); }
};
using TexturePtr = std::unique_ptr<engine::Texture2D, ReleaseTexture>;

// What a frame shows: rows of one picture.
struct Scene {
    const char* name;
    float scale; // target pixels per unit
    int rows;
    Vec2 at; // the first row's lower-left corner, in units
    Size size;
    int picture; // which of the two pictures
    Rect insets;
    Color3B tint;
    uint8_t opacity;
    bool visible;
};

class DrawnCopyTest : public enginetest::DrawingFixture {
protected:
    void SetUp() override {
        enginetest::DrawingFixture::SetUp();
        // Translucent rounded corners and a gradient frame round a plain
        // middle; the other one's middle is a gradient too.
        files_[0] = writePicture("plain.png", 12, 12, [](int x, int y) {
            const int dx = std::min(x, 11 - x), dy = std::min(y, 11 - y);
            if (dx + dy < 2) return Color4B(0, 0, 0, 0);
            if (dx < 4 || dy < 4) return Color4B(uint8_t(20 * x), uint8_t(200 - 15 * y), 90, uint8_t(120 + 10 * dx));
            return Color4B(240, 240, 230, 200);
        });
        files_[1] = writePicture("gradient.png", 12, 12, [](int x, int y) {
            return Color4B(uint8_t(15 * x), uint8_t(100 + 9 * y), uint8_t(250 - 20 * x), uint8_t(90 + 13 * y));
        });
    }

    TexturePtr texture(int picture, bool repeat) {
        engine::Image image;
        EXPECT_TRUE(image.initWithImageFile(temp_.path() + files_[picture]));
        TexturePtr t(new engine::Texture2D());
        EXPECT_TRUE(t->initWithImage(&image));
        t->setRepeat(repeat);
        return t;
    }

    static void place(engine::Sprite* sprite, const Scene& s, int row) {
        sprite->setAnchorPoint(Vec2(0, 0));
        sprite->setPosition(Vec2(s.at.x, s.at.y + float(row) * (s.size.height + 1.3f)));
        sprite->setColor(s.tint);
        sprite->setOpacity(s.opacity);
        sprite->setVisible(s.visible);
    }

    // Every pixel of got as in want, or the first that differs.
    static void expectSame(const engine::Image& got, const engine::Image& want, const std::string& what) {
        for (int y = 0; y < HEIGHT; ++y)
            for (int x = 0; x < WIDTH; ++x) {
                const Color4B a = pixel(got, x, y), b = pixel(want, x, y);
                ASSERT_TRUE(a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a)
                    << what << ": pixel " << x << "," << y << " is " << int(a.r) << "," << int(a.g) << "," << int(a.b)
                    << "," << int(a.a) << ", fresh " << int(b.r) << "," << int(b.g) << "," << int(b.b) << ","
                    << int(b.a);
            }
    }

    // Three frames of scene (asked for once, kept, drawn from the copy), each
    // as the fresh scene draws.
    static void framesMatch(engine::Node* scene, engine::Node* fresh, const std::string& name) {
        ImagePtr want = render(fresh, WIDTH, HEIGHT);
        for (int frame = 0; frame < 3 && !HasFatalFailure(); ++frame) {
            ImagePtr got = render(scene, WIDTH, HEIGHT);
            expectSame(*got, *want, name + ", frame " + std::to_string(frame));
        }
    }

    std::string files_[2];
};

} // namespace

TEST_F(DrawnCopyTest, APanelFromItsCopyMatchesAFreshDrawAfterEveryChange) {
    const Rect insets(4, 4, 4, 4), narrow(3, 5, 6, 2);
    const Color3B white = Color3B::white();
    // One after the other on the same panels, as the frames of a list.
    const Scene scenes[] = {
        {"first frame", 2.625f, 3, {3.3f, 2.7f}, {40, 12}, 0, insets, white, 255, true},
        {"scrolled by a fraction of a pixel", 2.625f, 3, {3.3f, 2.83f}, {40, 12}, 0, insets, white, 255, true},
        {"scrolled by whole pixels", 2.625f, 3, {3.3f, 2.83f + 8 / 2.625f}, {40, 12}, 0, insets, white, 255, true},
        {"wider", 2.625f, 3, {3.3f, 2.7f}, {44, 12}, 0, insets, white, 255, true},
        {"taller", 2.625f, 3, {3.3f, 2.7f}, {44, 15}, 0, insets, white, 255, true},
        {"tinted", 2.625f, 3, {3.3f, 2.7f}, {44, 15}, 0, insets, {200, 120, 90}, 255, true},
        {"faded", 2.625f, 3, {3.3f, 2.7f}, {44, 15}, 0, insets, white, 140, true},
        {"hidden", 2.625f, 3, {3.3f, 2.7f}, {44, 15}, 0, insets, white, 255, false},
        {"shown again", 2.625f, 3, {3.3f, 2.7f}, {44, 15}, 0, insets, white, 255, true},
        {"another picture (a gradient middle)", 2.625f, 3, {3.3f, 2.7f}, {44, 15}, 1, insets, white, 255, true},
        {"other cap insets", 2.625f, 3, {3.3f, 2.7f}, {44, 15}, 1, narrow, white, 255, true},
        {"the first picture back", 2.625f, 3, {3.3f, 2.7f}, {44, 15}, 0, narrow, white, 255, true},
        {"a row added", 2.625f, 4, {3.3f, 2.7f}, {44, 15}, 0, narrow, white, 255, true},
        {"a row removed", 2.625f, 2, {3.3f, 2.7f}, {44, 15}, 0, narrow, white, 255, true},
        {"at the tablet's scale", 3.2f, 2, {1.1f, 0.45f}, {44, 15}, 0, insets, white, 255, true},
        {"too small to keep", 3.2f, 2, {1.1f, 0.45f}, {9, 3}, 0, insets, white, 255, true},
    };
    TexturePtr kept[2] = {texture(0, false), texture(1, false)};
    auto* list = engine::Node::create();
    list->retain();
    std::vector<engine::Scale9Sprite*> rows;
    for (const Scene& s : scenes) {
        list->setScale(s.scale);
        while (int(rows.size()) < s.rows) {
            rows.push_back(engine::Scale9Sprite::createWithSpriteFrame(
                engine::SpriteFrame::createWithTexture(kept[0].get(), Rect(0, 0, 12, 12)), insets));
            list->addChild(rows.back());
        }
        while (int(rows.size()) > s.rows) {
            rows.back()->removeFromParent();
            rows.pop_back();
        }
        for (int i = 0; i < s.rows; ++i) {
            rows[i]->setSpriteFrame(engine::SpriteFrame::createWithTexture(kept[s.picture].get(), Rect(0, 0, 12, 12)));
            rows[i]->setCapInsets(s.insets);
            rows[i]->setContentSize(s.size);
            place(rows[i], s, i);
        }

        TexturePtr fresh = texture(s.picture, false);
        auto* freshList = engine::Node::create();
        freshList->setScale(s.scale);
        for (int i = 0; i < s.rows; ++i) {
            auto* row = engine::Scale9Sprite::createWithSpriteFrame(
                engine::SpriteFrame::createWithTexture(fresh.get(), Rect(0, 0, 12, 12)), s.insets);
            row->setContentSize(s.size);
            place(row, s, i);
            freshList->addChild(row);
        }
        framesMatch(list, freshList, s.name);
        if (HasFatalFailure()) break;
    }
    list->release();
}

TEST_F(DrawnCopyTest, ATilingFromItsCopyMatchesAFreshDrawAfterEveryChange) {
    const Rect insets; // unused
    const Color3B white = Color3B::white();
    // A 12-pixel tile: 31.5 pixels at 2.625 (two tiles make 63), 38.4 at 3.2
    // (five make 192); at 1.37 no few tiles span whole pixels (drawn directly).
    const Scene scenes[] = {
        {"first frame", 2.625f, 1, {3.3f, 2.7f}, {80, 60}, 0, insets, white, 255, true},
        {"moved by a fraction of a pixel", 2.625f, 1, {3.45f, 2.83f}, {80, 60}, 0, insets, white, 255, true},
        {"moved by whole pixels", 2.625f, 1, {3.45f + 8 / 2.625f, 2.83f}, {80, 60}, 0, insets, white, 255, true},
        {"larger", 2.625f, 1, {3.3f, 2.7f}, {90, 70}, 0, insets, white, 255, true},
        {"tinted", 2.625f, 1, {3.3f, 2.7f}, {90, 70}, 0, insets, {90, 200, 120}, 255, true},
        {"faded", 2.625f, 1, {3.3f, 2.7f}, {90, 70}, 0, insets, white, 100, true},
        {"hidden", 2.625f, 1, {3.3f, 2.7f}, {90, 70}, 0, insets, white, 255, false},
        {"another picture", 2.625f, 1, {3.3f, 2.7f}, {90, 70}, 1, insets, white, 255, true},
        {"at the tablet's scale", 3.2f, 1, {1.1f, 0.45f}, {70, 60}, 1, insets, white, 255, true},
        {"at a scale with no whole period", 1.37f, 1, {1.1f, 0.45f}, {150, 140}, 1, insets, white, 255, true},
    };
    TexturePtr kept[2] = {texture(0, true), texture(1, true)};
    auto* root = engine::Node::create();
    root->retain();
    auto* tiles = engine::Sprite::createWithTexture(kept[0].get(), Rect(0, 0, 80, 60));
    root->addChild(tiles);
    for (const Scene& s : scenes) {
        root->setScale(s.scale);
        tiles->setTexture(kept[s.picture].get());
        tiles->setTextureRect(Rect(0, 0, s.size.width, s.size.height));
        place(tiles, s, 0);

        TexturePtr fresh = texture(s.picture, true);
        auto* freshRoot = engine::Node::create();
        freshRoot->setScale(s.scale);
        auto* freshTiles = engine::Sprite::createWithTexture(fresh.get(), Rect(0, 0, s.size.width, s.size.height));
        place(freshTiles, s, 0);
        freshRoot->addChild(freshTiles);
        framesMatch(root, freshRoot, s.name);
        if (HasFatalFailure()) break;
    }
    root->release();
}

TEST_F(DrawnCopyTest, APanelHalfwayBetweenSnapStepsDrawsTheSameWithFloatNoise) {
    // A panel's place snaps to sixteenths of a pixel; a place halfway between
    // two (a thirty-second, common at the phone's scales) stays on one side
    // whatever noise its transform carries.
    TexturePtr picture = texture(0, false);
    auto drawnAt = [&](float x) {
        auto* panel = engine::Scale9Sprite::createWithSpriteFrame(
            engine::SpriteFrame::createWithTexture(picture.get(), Rect(0, 0, 12, 12)), Rect(4, 4, 4, 4));
        panel->setAnchorPoint(Vec2(0, 0));
        panel->setContentSize(Size(90, 40));
        panel->setPosition(Vec2(x, 10.5f + 1 / 32.0f));
        return render(panel, WIDTH, HEIGHT);
    };
    const float tie = 20 + 1 / 32.0f;
    ImagePtr below = drawnAt(std::nextafter(tie, 0.0f)), above = drawnAt(std::nextafter(tie, 100.0f));
    expectSame(*below, *above, "a float step either side of the tie");
}

TEST_F(DrawnCopyTest, DrawingsMostlyClippedAwayMatchAFreshDrawInsideTheClip) {
    // A kept picture repainting a few small boxes draws its tree under a clip
    // of those boxes: a panel and a large stretched picture are then drawn
    // from their kept copies when they have one, and otherwise from a copy
    // of only their part inside. Every pixel inside the boxes is as a fresh
    // whole draw paints it, nothing outside is touched, before any copy is
    // kept, from the part's copy, once the whole draws have made the copies,
    // and after.
    struct Box {
        int x0, y0, x1, y1;
    };
    const Box small[] = {{4, 20, 40, 44}, {150, 120, 175, 150}}; // far apart: not one union
    const Box most[] = {{0, 0, WIDTH, HEIGHT}};
    struct Frame {
        const char* name;
        const Box* boxes;
        int count;
    };
    const Frame frames[] = {{"small boxes, nothing kept", small, 2},
                            {"small boxes again, their part kept", small, 2},
                            {"small boxes from the part's copy", small, 2},
                            {"whole, asked once", most, 1},
                            {"whole, kept", most, 1},
                            {"small boxes from the kept copies", small, 2}};
    const struct {
        const char* name;
        int picture; // 0: a plain middle (left as a hole in the copy), 1: a gradient middle
    } cases[] = {{"plain middle", 0}, {"gradient middle", 1}};
    for (const auto& c : cases) {
        // A panel spanning both boxes and a picture stretched over 170 x 150 pixels.
        auto build = [&](engine::Texture2D* texture) {
            auto* root = engine::Node::create();
            root->setScale(2.625f);
            auto* panel = engine::Scale9Sprite::createWithSpriteFrame(
                engine::SpriteFrame::createWithTexture(texture, Rect(0, 0, 12, 12)), Rect(4, 4, 4, 4));
            panel->setContentSize(Size(70, 30));
            place(panel, {"", 2.625f, 1, {3.3f, 52.7f}, {70, 30}, 0, {}, Color3B::white(), 255, true}, 0);
            root->addChild(panel);
            auto* stretched = engine::Sprite::createWithTexture(texture, Rect(0, 0, 12, 12));
            stretched->setScale(5.4f);
            place(stretched, {"", 2.625f, 1, {30.1f, 2.4f}, {}, 0, {}, Color3B::white(), 255, true}, 0);
            root->addChild(stretched);
            return root;
        };
        TexturePtr kept = texture(c.picture, false), fresh = texture(c.picture, false);
        auto* scene = build(kept.get());
        scene->retain();
        ImagePtr want = render(build(fresh.get()), WIDTH, HEIGHT);
        for (const Frame& f : frames) {
            cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, WIDTH, HEIGHT);
            {
                engine::RenderContext ctx(surface, engine::AffineTransform{1, 0, 0, -1, 0, float(HEIGHT)});
                for (int i = 0; i < f.count; ++i)
                    cairo_rectangle(ctx.getCairo(), f.boxes[i].x0, f.boxes[i].y0, f.boxes[i].x1 - f.boxes[i].x0,
                                    f.boxes[i].y1 - f.boxes[i].y0);
                cairo_clip(ctx.getCairo());
                engine::Renderer::render(scene, ctx);
            }
            ImagePtr got(engine::Renderer::newImageOfSurface(surface));
            cairo_surface_destroy(surface);
            auto inside = [&](int x, int y) {
                for (int i = 0; i < f.count; ++i)
                    if (x >= f.boxes[i].x0 && x < f.boxes[i].x1 && y >= f.boxes[i].y0 && y < f.boxes[i].y1) return true;
                return false;
            };
            bool inked = false;
            for (int y = 0; y < HEIGHT; ++y)
                for (int x = 0; x < WIDTH; ++x) {
                    const Color4B a = pixel(*got, x, y);
                    const Color4B b = inside(x, y) ? pixel(*want, x, y) : Color4B(0, 0, 0, 0);
                    inked = inked || (inside(x, y) && a.a > 0);
                    ASSERT_TRUE(a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a)
                        << c.name << ", " << f.name << ": pixel " << x << "," << y << " is " << int(a.r) << ","
                        << int(a.g) << "," << int(a.b) << "," << int(a.a) << ", want " << int(b.r) << "," << int(b.g)
                        << "," << int(b.b) << "," << int(b.a);
                }
            EXPECT_TRUE(inked) << c.name << ", " << f.name << ": the boxes show nothing";
        }
        scene->release();
    }
}

TEST_F(DrawnCopyTest, APictureLargerThanItsTargetIsCopiedOnlyWhereItShows) {
    // A picture zoomed past the whole target (a plan pinch-zoomed), with no
    // clip: its copy holds the part on the target, not the screens of pixels
    // around it, and every frame matches a fresh draw.
    const struct {
        const char* name;
        Vec2 at;     // the picture's lower-left corner, target pixels
        float scale; // target pixels per picture pixel
    } cases[] = {{"running off every side", {-310.4f, -275.6f}, 70.3f},
                 {"running off the right and top", {-20.3f, -5.7f}, 55.1f},
                 {"larger than the target, mostly beside it", {-150.3f, -70.2f}, 30.2f}};
    for (const auto& c : cases) {
        auto placed = [&](engine::Texture2D* texture) {
            auto* picture = engine::Sprite::createWithTexture(texture, Rect(0, 0, 12, 12));
            picture->setAnchorPoint(Vec2(0, 0));
            picture->setPosition(c.at);
            picture->setScale(c.scale);
            return picture;
        };
        TexturePtr kept = texture(1, false), fresh = texture(1, false);
        const std::size_t before = engine::PictureBudget::shared().bytes(engine::PictureBudget::Kind::COPY);
        framesMatch(placed(kept.get()), placed(fresh.get()), c.name);
        const std::size_t held = engine::PictureBudget::shared().bytes(engine::PictureBudget::Kind::COPY) - before;
        EXPECT_GT(held, 0u) << c.name << ": drawn from a copy";
        EXPECT_LE(held, std::size_t(WIDTH) * HEIGHT * 4) << c.name << ": only the part on the target";
    }
}
