// The kept subtree: a tree built anew every frame is copied from its kept
// picture while it draws the same, and every kind of change shows in the
// next frame with the pixels of drawing it directly.

#include <gtest/gtest.h>

#include <cairo.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/ClippingNode.h"
#include "engine/CreateWith.h"
#include "engine/DrawNode.h"
#include "engine/Label.h"
#include "engine/LayerColor.h"
#include "engine/LayerGradient.h"
#include "engine/Renderer.h"
#include "engine/Scale9Sprite.h"
#include "engine/Sprite.h"
#include "engine/Texture2D.h"
#include "engine/TextureCache.h"
#include "engine/TransitionScene.h"
#include "engine/render/KeptSubtree.h"
#include "engine/render/RenderContext.h"
#include "engine/ui/ScrollView.h"
#include "platform/engine/DrawingFixture.h"

namespace {

using engine::Color3B;
using engine::Color4B;
using engine::Color4F;
using engine::Label;
using engine::Node;
using engine::Rect;
using engine::Size;
using engine::Vec2;

// The nodes of every class but those of the nine-slice panel, the shapes and
// the boxed text lie left of x = 120; those three right of it, apart.
constexpr int W = 320, H = 80;
constexpr const char* FONT = "fonts/mplus-1c-regular.ttf";

// What the nine-slice panel shows.
struct Panel {
    Size size{40, 36};
    float left = 8, top = 6, right = 10, bottom = 7; // insets
    Rect picture{0, 0, 32, 32};
    bool sliced = true;
    Color3B colour = Color3B::white();
    uint8_t opacity = 255;
    bool blending = true;
    bool linear = true;
};

// What the text in a box shows: at first two lines, the second below the box.
struct Lettering {
    std::string text = "500 V 2.31 MOhm pass";
    std::string font = FONT;
    float size = 11;
    Size box{90, 16};
    engine::TextHAlignment hAlignment = engine::TextHAlignment::LEFT;
    engine::TextVAlignment vAlignment = engine::TextVAlignment::TOP;
    bool wrap = true;
    bool breakAnywhere = false;
    float lineHeightEm = 0;
    float shrinkBeforeWrap = 0;
    Label::Overflow overflow = Label::Overflow::NONE;
    float minimumSize = 0;
    int maxLines = 0;
    bool ellipsis = false;
    Color4B colour{255, 255, 255, 255};
    int outline = 0;
    Color4B outlineColour{0, 0, 0, 255};
    bool shadow = false;
    Color4B shadowColour{0, 0, 0, 255};
    Size shadowOffset{2, -2};
    Color3B tint = Color3B::white();
    uint8_t opacity = 255;
    Vec2 at{226, 40}; // its lower left corner
};

// What the shapes show: a translucent quadrilateral, a path and a stroke.
struct Figures {
    Vec2 corner{212, 72}; // of the quadrilateral
    Color4F fill{0.2f, 0.7f, 0.3f, 0.6f};
    float border = 0;
    Color4F borderColour{1, 1, 1, 1};
    bool closed = false;    // the path
    bool roundEnds = false; // the stroke
    float width = 3;
    bool blending = true;
    uint8_t opacity = 255;
};

// What the tree shows; each field is one way a frame can differ.
struct Look {
    Vec2 position{40, 40};
    float scale = 1;
    float rotation = 0;
    uint8_t opacity = 255;
    Color3B colour = Color3B::white();
    bool visible = true;
    std::string texture = "a.png";
    Rect textureRect{0, 0, 16, 16};
    std::string text = "12.3";
    bool extraChild = false;
    bool removeChild = false;
    bool reordered = false;
    float clip = 20;
    bool clipInverted = false;
    Color4F line{1, 1, 0, 1};
    float scrolled = 0;     // of the scroll view's content
    bool outOfView = false; // its sprite drawn outside the view, at the same place
    Color3B listColour = Color3B::white();
    Color3B lastColour = Color3B::white(); // of the drawing drawn last
    bool blending = true;                  // of the sprite
    Color4B background{60, 70, 80, 255};
    Color4B gradientEnd{0, 0, 255, 160}; // of a band across the bottom
    float bandWidth = 120;
    Panel panel;
    Lettering lettering;
    Figures figures;
};

// A frame of a target picture kept between frames, cleared to black.
struct Frame {
    Frame() : surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, W, H)) {}
    ~Frame() { cairo_surface_destroy(surface); }
    void draw(Node* root) {
        engine::RenderContext ctx(surface, engine::AffineTransform{1, 0, 0, -1, 0, float(H)});
        ctx.clear(Color4F(0, 0, 0, 1));
        engine::Renderer::render(root, ctx);
    }
    bool operator==(Frame& other) {
        cairo_surface_flush(surface);
        cairo_surface_flush(other.surface);
        return std::memcmp(cairo_image_surface_get_data(surface), cairo_image_surface_get_data(other.surface),
                           std::size_t(cairo_image_surface_get_stride(surface)) * H) == 0;
    }
    // Whether the frame shows as the other does: the same colour channels
    // (premultiplied, so as laid over black), whatever their alpha.
    bool showsAs(Frame& other) {
        cairo_surface_flush(surface);
        cairo_surface_flush(other.surface);
        const int stride = cairo_image_surface_get_stride(surface);
        const auto* a = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(surface));
        const auto* b = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(other.surface));
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                if ((a[y * stride / 4 + x] ^ b[y * stride / 4 + x]) & 0xffffffu) return false;
        return true;
    }
    // The largest difference of a channel from the other frame's, and how many pixels differ.
    int maxDifference(Frame& other, int* pixels = nullptr) {
        cairo_surface_flush(surface);
        cairo_surface_flush(other.surface);
        const int stride = cairo_image_surface_get_stride(surface);
        const unsigned char* a = cairo_image_surface_get_data(surface);
        const unsigned char* b = cairo_image_surface_get_data(other.surface);
        int most = 0, count = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                int here = 0;
                for (int c = 0; c < 4; ++c)
                    here = std::max(here, std::abs(a[y * stride + 4 * x + c] - b[y * stride + 4 * x + c]));
                most = std::max(most, here);
                count += here > 0;
            }
        if (pixels) *pixels = count;
        return most;
    }
    uint32_t pixel(int x, int y) {
        cairo_surface_flush(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        return reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(surface) + std::size_t(y) * stride)[x];
    }
    cairo_surface_t* surface;
};

void addPanel(Node* root, const Panel& p) {
    engine::TextureCache::getInstance().addImage("c.png")->setLinearFilter(p.linear);
    auto* panel = engine::Scale9Sprite::create("c.png", p.picture);
    panel->setPreferredSize(p.size);
    panel->setInsetLeft(p.left);
    panel->setInsetTop(p.top);
    panel->setInsetRight(p.right);
    panel->setInsetBottom(p.bottom);
    panel->setScale9Enabled(p.sliced);
    panel->setColor(p.colour);
    panel->setOpacity(p.opacity);
    panel->setBlendFunc(p.blending ? engine::BlendFunc::ALPHA_PREMULTIPLIED : engine::BlendFunc::DISABLE);
    panel->setAnchorPoint(Vec2());
    panel->setPosition(Vec2(126, 42));
    root->addChild(panel);
}

void addLettering(Node* root, const Lettering& t) {
    Label* label = Label::createWithTTF(t.text, t.font, t.size, t.box, t.hAlignment, t.vAlignment);
    label->enableWrap(t.wrap);
    label->setLineBreakWithoutSpace(t.breakAnywhere);
    label->setLineHeightEm(t.lineHeightEm);
    label->setShrinkBeforeWrap(t.shrinkBeforeWrap);
    label->setMinimumFontSize(t.minimumSize);
    label->setMaxLines(t.maxLines);
    label->setEllipsis(t.ellipsis);
    label->setOverflow(t.overflow);
    label->setTextColor(t.colour);
    if (t.outline > 0) label->enableOutline(t.outlineColour, t.outline);
    if (t.shadow) label->enableShadow(t.shadowColour, t.shadowOffset);
    label->setColor(t.tint);
    label->setOpacity(t.opacity);
    label->setAnchorPoint(Vec2());
    label->setPosition(t.at);
    root->addChild(label);
}

void addFigures(Node* root, const Figures& f) {
    auto* shapes = engine::DrawNode::create(f.width);
    const Vec2 quad[4] = {{176, 44}, {214, 46}, f.corner, {178, 74}};
    shapes->drawPolygon(quad, 4, f.fill, f.border, f.borderColour);
    const Vec2 path[3] = {{182, 50}, {206, 53}, {192, 66}};
    shapes->drawPoly(path, 3, f.closed, Color4F(1, 0.5f, 0, 0.8f));
    const Vec2 from(184, 76), to(210, 70);
    if (f.roundEnds)
        shapes->drawSegment(from, to, f.width / 2, Color4F(0.4f, 0.4f, 1, 0.7f));
    else
        shapes->drawLine(from, to, Color4F(0.4f, 0.4f, 1, 0.7f));
    shapes->setBlendEnabled(f.blending);
    shapes->setOpacity(f.opacity);
    root->addChild(shapes);
}

// Builds the tree anew under root, as a display does for every reading.
void populate(Node* root, const Look& look) {
    root->removeAllChildren();
    root->addChild(engine::LayerColor::create(look.background, W, H));
    auto* band = engine::LayerGradient::create(Color4B(255, 0, 0, 200), look.gradientEnd, Vec2(1, 0));
    band->setContentSize(engine::Size(look.bandWidth, 12));
    root->addChild(band);
    auto* under = engine::Sprite::create("b.png");
    under->setPosition(Vec2(48, 44));
    engine::Sprite* sprite = engine::Sprite::create(look.texture);
    sprite->setTextureRect(look.textureRect);
    sprite->setPosition(look.position);
    sprite->setScale(look.scale);
    sprite->setRotation(look.rotation);
    sprite->setOpacity(look.opacity);
    sprite->setColor(look.colour);
    sprite->setVisible(look.visible);
    sprite->setBlendFunc(look.blending ? engine::BlendFunc::ALPHA_PREMULTIPLIED : engine::BlendFunc::DISABLE);
    if (look.reordered) {
        root->addChild(sprite);
        root->addChild(under);
    } else {
        root->addChild(under);
        root->addChild(sprite);
    }
    if (!look.removeChild) {
        auto* corner = engine::Sprite::create("a.png");
        corner->setPosition(Vec2(100, 60));
        root->addChild(corner);
    }
    if (look.extraChild) {
        auto* extra = engine::Sprite::create("b.png");
        extra->setPosition(Vec2(90, 20));
        root->addChild(extra);
    }
    engine::Label* label = engine::Label::createWithTTF(look.text, FONT, 14);
    label->setPosition(Vec2(80, 66));
    root->addChild(label);
    auto* line = engine::DrawNode::create();
    line->drawLine(Vec2(4, 4), Vec2(60, 10), look.line);
    root->addChild(line);
    auto* stencil = engine::DrawNode::create();
    stencil->drawSolidRect(Vec2(0, 0), Vec2(look.clip, look.clip), Color4F(1, 1, 1, 1));
    auto* clipper = engine::ClippingNode::create(stencil);
    clipper->setInverted(look.clipInverted);
    clipper->setPosition(Vec2(70, 8));
    auto* inside = engine::Sprite::create("a.png");
    inside->setPosition(Vec2(14, 14));
    clipper->addChild(inside);
    root->addChild(clipper);
    // A scroll view at the lower right, its sprite half out of the view.
    auto* list = engine::ui::ScrollView::create(engine::Size(30, 24));
    list->setPosition(Vec2(86, 4));
    list->setInnerContainerSize(engine::Size(30, 60));
    list->getContainer()->setPosition(Vec2(0, look.scrolled - 36));
    auto* row = engine::Sprite::create("a.png");
    row->setColor(look.listColour);
    const Vec2 rowAt(20, 40);
    if (look.outOfView) {
        row->setPosition(list->getContainer()->convertToWorldSpace(rowAt));
        root->addChild(list);
        root->addChild(row);
    } else {
        row->setPosition(rowAt);
        list->addChild(row);
        root->addChild(list);
    }
    addPanel(root, look.panel);
    addLettering(root, look.lettering);
    addFigures(root, look.figures);
    auto* last = engine::Sprite::create("a.png");
    last->setPosition(Vec2(12, 70));
    last->setColor(look.lastColour);
    root->addChild(last);
}

// Paints a square of its colour in draw() alone, without describing it.
class Swatch : public Node {
public:
    static Swatch* create(const Color3B& colour) {
        return engine::createWith<Swatch>([&](Swatch& s) {
            s.colour_ = colour;
            return s.init();
        });
    }
    void draw(engine::RenderContext& ctx) override {
        ctx.useTransform(getDrawTransform());
        cairo_t* cr = ctx.getCairo();
        cairo_set_source_rgb(cr, colour_.r / 255.0, colour_.g / 255.0, colour_.b / 255.0);
        cairo_rectangle(cr, 0, 0, 12, 12);
        cairo_fill(cr);
    }

private:
    Color3B colour_;
};

// A container of a class of its own, which paints nothing (as most are).
class Group : public Node {
public:
    static Group* create() {
        return engine::createWith<Group>([](Group& g) { return g.init(); });
    }
};

// The same tree drawn through a kept picture and directly.
struct Trees {
    Trees() : kept(Node::create()), direct(Node::create()) { kept->setUsesKeptSubtree(true); }
    // Builds the kept tree for look and draws it, `frames` times.
    void drawCopy(const Look& look, int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            populate(kept, look);
            keptFrame.draw(kept);
        }
    }
    // Whether the last kept frame has the pixels of drawing look directly
    // (or, shown, its colours).
    bool matchesDirect(const Look& look, bool shown = false) {
        populate(direct, look);
        directFrame.draw(direct);
        return shown ? keptFrame.showsAs(directFrame) : keptFrame == directFrame;
    }
    engine::KeptSubtree& state() { return *kept->getKeptSubtree(); }
    Node* kept;
    Node* direct;
    Frame keptFrame, directFrame;
};

class KeptSubtreeTest : public enginetest::DrawingFixture {
protected:
    void SetUp() override {
        DrawingFixture::SetUp();
        writePicture("a.png", 32, 32, [](int x, int y) { return Color4B(uint8_t(x * 8), uint8_t(y * 8), 90, 255); });
        writePicture("b.png", 32, 32,
                     [](int x, int y) { return Color4B(200, uint8_t(x * 4), uint8_t(y * 7), uint8_t(128 + x * 3)); });
        // A panel's picture: an opaque frame around a translucent middle, every pixel its own.
        writePicture("c.png", 32, 32, [](int x, int y) {
            const bool frame = x < 6 || y < 6 || x >= 26 || y >= 26;
            return Color4B(uint8_t(x * 8), uint8_t(255 - y * 8), uint8_t((x * y) & 255), frame ? 255 : 150);
        });
    }
};

TEST_F(KeptSubtreeTest, EachChangeShowsInTheNextFrameAsDrawnDirectly) {
    using engine::TextHAlignment;
    using engine::TextVAlignment;
    using Overflow = Label::Overflow;
    struct Case {
        const char* name;
        std::function<void(Look&)> change;
        std::function<void(Look&)> before = nullptr; // where the change shows
        // It leaves translucent pixels in the frame (an eraser over the
        // background). Drawn directly they stay in the frame; a kept picture
        // holding them is laid over the frame's black, which shows the same
        // colours with another alpha: the colours are compared.
        bool erases = false;
    };
    auto shrunk = [](Look& l) { l.lettering.overflow = Overflow::SHRINK; };
    const Case cases[] = {
        {"position", [](Look& l) { l.position = Vec2(52, 30); }},
        {"sub-pixel position", [](Look& l) { l.position.x += 0.25f; }},
        {"scale", [](Look& l) { l.scale = 1.5f; }},
        {"rotation", [](Look& l) { l.rotation = 30; }},
        {"opacity", [](Look& l) { l.opacity = 128; }},
        {"colour", [](Look& l) { l.colour = Color3B(255, 0, 0); }},
        {"visibility", [](Look& l) { l.visible = false; }},
        {"texture", [](Look& l) { l.texture = "b.png"; }},
        {"texture rect", [](Look& l) { l.textureRect = Rect(8, 8, 16, 16); }},
        {"text", [](Look& l) { l.text = "12.4"; }},
        {"child added", [](Look& l) { l.extraChild = true; }},
        {"child removed", [](Look& l) { l.removeChild = true; }},
        {"one child added, another removed", [](Look& l) { l.extraChild = l.removeChild = true; }},
        {"children reordered", [](Look& l) { l.reordered = true; }},
        {"clip", [](Look& l) { l.clip = 12; }},
        {"clip inverted", [](Look& l) { l.clipInverted = true; }},
        {"line colour", [](Look& l) { l.line = Color4F(0, 1, 1, 1); }},
        {"scrolled", [](Look& l) { l.scrolled = 6; }},
        {"inside a scroll view", [](Look& l) { l.listColour = Color3B(0, 255, 0); }},
        {"moved out of a scroll view", [](Look& l) { l.outOfView = true; }},
        {"colour of the last drawing", [](Look& l) { l.lastColour = Color3B(255, 0, 0); }},
        {"blending off", [](Look& l) { l.blending = false; }, [](Look& l) { l.texture = "b.png"; }, true},
        {"background colour", [](Look& l) { l.background = Color4B(90, 20, 20, 255); }},
        {"gradient's end colour", [](Look& l) { l.gradientEnd = Color4B(0, 255, 0, 90); }},
        // A nine-slice panel, drawn from its drawn copy at full opacity.
        {"panel's size", [](Look& l) { l.panel.size = Size(44, 30); }},
        {"panel's left inset", [](Look& l) { l.panel.left = 4; }},
        {"panel's top inset", [](Look& l) { l.panel.top = 10; }},
        {"panel's right inset", [](Look& l) { l.panel.right = 5; }},
        {"panel's bottom inset", [](Look& l) { l.panel.bottom = 12; }},
        {"panel's picture rectangle", [](Look& l) { l.panel.picture = Rect(2, 0, 30, 32); }},
        {"panel's nine-slicing off", [](Look& l) { l.panel.sliced = false; }},
        {"panel's colour", [](Look& l) { l.panel.colour = Color3B(255, 200, 0); }},
        {"panel's opacity", [](Look& l) { l.panel.opacity = 140; }},
        {"panel's blending off", [](Look& l) { l.panel.blending = false; }, nullptr, true},
        {"panel's filter", [](Look& l) { l.panel.linear = false; }},
        // A text in a box.
        {"font", [](Look& l) { l.lettering.font = "fonts/mplus-1c-medium.ttf"; }},
        {"font size", [](Look& l) { l.lettering.size = 9; }},
        {"box", [](Look& l) { l.lettering.box = Size(60, 16); }},
        {"horizontal alignment", [](Look& l) { l.lettering.hAlignment = TextHAlignment::RIGHT; }},
        {"vertical alignment", [](Look& l) { l.lettering.vAlignment = TextVAlignment::BOTTOM; }},
        {"wrapping off", [](Look& l) { l.lettering.wrap = false; }},
        {"breaking without spaces", [](Look& l) { l.lettering.breakAnywhere = true; }},
        {"line height", [](Look& l) { l.lettering.lineHeightEm = 1.5f; }},
        {"shrinking before wrapping", [](Look& l) { l.lettering.shrinkBeforeWrap = 0.5f; },
         [](Look& l) {
             l.lettering.overflow = Overflow::SHRINK;
             l.lettering.box = Size(90, 28); // two lines fit at a larger size than one
         }},
        {"clamped", [](Look& l) { l.lettering.overflow = Overflow::CLAMP; }},
        {"shrunk", shrunk},
        {"minimum font size", [](Look& l) { l.lettering.minimumSize = 10; }, shrunk},
        {"most lines", [](Look& l) { l.lettering.maxLines = 1; },
         [](Look& l) {
             l.lettering.overflow = Overflow::SHRINK;
             l.lettering.box = Size(90, 40); // both lines fit
         }},
        {"ellipsis", [](Look& l) { l.lettering.ellipsis = true; },
         [](Look& l) {
             l.lettering.overflow = Overflow::SHRINK;
             l.lettering.minimumSize = 10;
         }},
        {"text colour", [](Look& l) { l.lettering.colour = Color4B(255, 80, 80, 200); }},
        {"outline", [](Look& l) { l.lettering.outline = 2; }},
        {"outline colour", [](Look& l) { l.lettering.outlineColour = Color4B(0, 0, 255, 255); },
         [](Look& l) { l.lettering.outline = 1; }},
        {"shadow", [](Look& l) { l.lettering.shadow = true; }},
        {"shadow colour", [](Look& l) { l.lettering.shadowColour = Color4B(255, 0, 255, 255); },
         [](Look& l) { l.lettering.shadow = true; }},
        {"shadow offset", [](Look& l) { l.lettering.shadowOffset = Size(-1, 2); },
         [](Look& l) { l.lettering.shadow = true; }},
        {"text's tint", [](Look& l) { l.lettering.tint = Color3B(0, 255, 0); }},
        {"text's opacity", [](Look& l) { l.lettering.opacity = 100; }},
        // Shapes.
        {"shape's point", [](Look& l) { l.figures.corner = Vec2(206, 78); }},
        {"fill colour", [](Look& l) { l.figures.fill = Color4F(0.9f, 0.1f, 0.3f, 0.6f); }},
        {"border", [](Look& l) { l.figures.border = 1.5f; }},
        {"border colour", [](Look& l) { l.figures.borderColour = Color4F(1, 0, 0, 1); },
         [](Look& l) { l.figures.border = 1.5f; }},
        {"path closed", [](Look& l) { l.figures.closed = true; }},
        {"round ends", [](Look& l) { l.figures.roundEnds = true; }},
        {"line width", [](Look& l) { l.figures.width = 5; }},
        {"shapes' blending off", [](Look& l) { l.figures.blending = false; }, nullptr, true},
        {"shapes' opacity", [](Look& l) { l.figures.opacity = 120; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Trees trees;
        Look look;
        if (c.before) c.before(look);
        // The first frame is drawn directly, the second paints the picture,
        // the third copies it.
        trees.drawCopy(look, 3);
        EXPECT_TRUE(trees.state().wasCopied());
        EXPECT_TRUE(trees.matchesDirect(look));
        Frame before;
        before.draw(trees.direct);

        c.change(look);
        trees.drawCopy(look);
        EXPECT_TRUE(trees.state().wasKept());
        EXPECT_FALSE(trees.state().wasCopied());
        EXPECT_TRUE(trees.matchesDirect(look, c.erases));
        // The change shows (drawn copies, shared by both trees, made anew too).
        EXPECT_FALSE(trees.directFrame == before);

        trees.drawCopy(look);
        EXPECT_TRUE(trees.state().wasCopied());
        EXPECT_TRUE(trees.matchesDirect(look, c.erases));
        engine::AutoreleasePool::getInstance().drain();
    }
}

TEST_F(KeptSubtreeTest, MovedWholeOrUndescribedTreesAreDrawnDirectly) {
    Trees trees;
    Look look;
    trees.drawCopy(look, 3);
    // Everything moves (a transition sliding the screen): nothing in common,
    // painted whole once, then drawn directly while it keeps moving.
    for (int i = 1; i <= 3; ++i) {
        trees.kept->setPosition(Vec2(7.0f * i, 3));
        trees.direct->setPosition(Vec2(7.0f * i, 3));
        trees.drawCopy(look);
        EXPECT_EQ(trees.state().wasKept(), i == 1);
        EXPECT_FALSE(trees.state().wasCopied());
        EXPECT_TRUE(trees.matchesDirect(look));
    }

    // A node that cannot describe what it draws keeps the tree direct.
    for (int i = 0; i < 3; ++i) {
        populate(trees.kept, look);
        trees.kept->addChild(engine::TransitionScene::create(1, engine::Scene::create()));
        trees.keptFrame.draw(trees.kept);
        EXPECT_FALSE(trees.state().wasKept());
    }
    EXPECT_TRUE(trees.matchesDirect(look));
}

TEST_F(KeptSubtreeTest, ANodeThatPaintsWithoutDescribingItselfKeepsTheTreeDirect) {
    Trees trees;
    Look look;
    // The tree with a group under its root, holding a swatch when given.
    auto build = [&](Node* root, const Color3B* swatch) {
        populate(root, look);
        Group* group = Group::create();
        group->setPosition(Vec2(6, 50));
        if (swatch) group->addChild(Swatch::create(*swatch));
        root->addChild(group);
    };
    auto drawCopy = [&](const Color3B* swatch) {
        build(trees.kept, swatch);
        trees.keptFrame.draw(trees.kept);
    };
    auto matchesDirect = [&](const Color3B* swatch) {
        build(trees.direct, swatch);
        trees.directFrame.draw(trees.direct);
        return trees.keptFrame == trees.directFrame;
    };

    // A container class that paints nothing does not stop the keeping.
    for (int i = 0; i < 4; ++i) drawCopy(nullptr);
    EXPECT_TRUE(trees.state().wasCopied());
    EXPECT_TRUE(matchesDirect(nullptr));

    // The swatch's colour is not in the signature: every frame is drawn
    // directly, so a new colour shows at once.
    const Color3B colours[] = {Color3B(255, 0, 0), Color3B(255, 0, 0), Color3B(255, 0, 0), Color3B(0, 0, 255)};
    for (const Color3B& colour : colours) {
        drawCopy(&colour);
        EXPECT_FALSE(trees.state().wasKept());
        EXPECT_TRUE(matchesDirect(&colour));
    }
}

TEST_F(KeptSubtreeTest, ARepaintedBoxIsClearedWhereNoOpaqueBackgroundCoversIt) {
    // A translucent sprite steps across a background: the boxes it leaves
    // are repainted, and where the background does not replace their old
    // pixels (beside an opaque one covering them in part, under a
    // translucent one) only a clear does.
    struct Case {
        const char* name;
        float width;
        uint8_t opacity;
    };
    const Case cases[] = {
        {"opaque, covering every box", float(W), 255},
        {"opaque, covering some boxes in part", W / 2.0f + 0.5f, 255},
        {"translucent", float(W), 128},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto build = [&](Node* root, float x) {
            root->removeAllChildren();
            auto* back = engine::LayerColor::create(Color4B(60, 70, 80, c.opacity), c.width, H);
            root->addChild(back);
            // Reaching past the right edge, it keeps the picture's box the same.
            auto* edge = engine::Sprite::create("a.png");
            edge->setPosition(Vec2(float(W), 20));
            root->addChild(edge);
            auto* sprite = engine::Sprite::create("b.png");
            sprite->setPosition(Vec2(x, 40.25f));
            root->addChild(sprite);
        };
        Trees trees;
        for (const float x : {30.0f, 30.0f, 30.0f, 46.5f, 61.0f, 77.25f, 77.25f, 90.0f}) {
            build(trees.kept, x);
            trees.keptFrame.draw(trees.kept);
            build(trees.direct, x);
            trees.directFrame.draw(trees.direct);
            EXPECT_TRUE(trees.keptFrame == trees.directFrame) << "at " << x;
        }
        EXPECT_TRUE(trees.state().wasKept());
        EXPECT_FALSE(trees.state().wasCopied());
        engine::AutoreleasePool::getInstance().drain();
    }
}

// Two repaints that differ from drawing the tree directly by the renderer's
// own sub-pixel rounding where the repainted box cuts a drawing, and by
// nothing else (see "Partial repaints" in the render README):
//   - a gradient painted from the box's left edge is stepped from there:
//     within a level, on the gradient;
//   - a shape cut by a side of the box has its edges cut there too, and the
//     rows those cut edges end in are covered by samples: a few levels, on
//     the shape's antialiased edges.
TEST_F(KeptSubtreeTest, ARepaintedBoxDiffersOnlyBySubPixelRoundingWhereItCutsAGradientOrAShape) {
    struct Case {
        const char* name;
        std::function<void(Look&)> layout;
        std::function<void(Look&)> change;
        int most;          // levels apart at most
        bool onShapeEdges; // else on the band
    };
    const Case cases[] = {
        {"a gradient band 220 pixels wide, a child added over it", [](Look& l) { l.bandWidth = 220; },
         [](Look& l) { l.extraChild = true; }, 1, false},
        {"a text over the shapes, its font changed", [](Look& l) { l.lettering.at = Vec2(190, 40); },
         [](Look& l) { l.lettering.font = "fonts/mplus-1c-medium.ttf"; }, 12, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Trees trees;
        Look look;
        c.layout(look);
        trees.drawCopy(look, 3);
        EXPECT_TRUE(trees.matchesDirect(look));
        c.change(look);
        engine::Renderer::setMarksRepaints(true);
        trees.drawCopy(look);
        const std::vector<engine::Renderer::Box> boxes = engine::Renderer::repaints();
        engine::Renderer::setMarksRepaints(false);
        EXPECT_TRUE(trees.state().wasKept());
        EXPECT_FALSE(trees.state().wasCopied());
        trees.matchesDirect(look);
        // The shapes alone, for their edges.
        Node* shapes = Node::create();
        addFigures(shapes, look.figures);
        Frame shapesFrame;
        shapesFrame.draw(shapes);
        auto onShapeEdge = [&](int x, int y) {
            for (int j = std::max(0, y - 1); j <= std::min(H - 1, y + 1); ++j)
                for (int i = std::max(0, x - 1); i <= std::min(W - 1, x + 1); ++i)
                    if (shapesFrame.pixel(i, j) != shapesFrame.pixel(x, y)) return true;
            return false;
        };
        int pixels = 0;
        EXPECT_LE(trees.keptFrame.maxDifference(trees.directFrame, &pixels), c.most);
        EXPECT_GT(pixels, 0) << "the layout no longer shows the rounding";
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                if (trees.keptFrame.pixel(x, y) == trees.directFrame.pixel(x, y)) continue;
                const bool repainted = std::any_of(boxes.begin(), boxes.end(), [&](const engine::Renderer::Box& b) {
                    return x >= b.x0 && x < b.x1 && y >= b.y0 && y < b.y1;
                });
                const bool where = c.onShapeEdges ? onShapeEdge(x, y) : y >= H - 12 && x < look.bandWidth;
                EXPECT_TRUE(repainted && where) << "at " << x << ", " << y;
            }
        engine::AutoreleasePool::getInstance().drain();
    }
}

} // namespace

// A subtree that follows moves: its parent slides it by whole and fractional
// pixels, partly off the target and back, with a change on the way. At rest
// it has the pixels of drawing it directly; while it moves, those of its
// picture laid at whole pixels, which differ from drawing it anew there only
// as much as two direct draws a whole number of pixels apart differ (the
// renderer's edges and samples are not quite the same at every place).
TEST_F(KeptSubtreeTest, AMovingSubtreeIsLaidFromItsPictureAtWholePixels) {
    struct Step {
        float offset;  // the parent's place
        float drawnAt; // where the frame shows the subtree
        bool copied;   // laid without painting anything
        bool atRest;   // exactly as drawn directly
        bool changed = false;
    };
    const Step steps[] = {
        {0, 0, false, true},                // painted where it stands
        {0, 0, true, true},                 //
        {-7, -7, true, false},              // moves left: nothing new comes into view
        {-20.25f, -20, true, false},        // by a fraction: laid at whole pixels
        {-33.5f, -34, true, false},         //
        {-33.5f, -34, true, false},         // still for a frame (a finger lifting)
        {-33.5f, -33.5f, false, true},      // at rest: painted where it stands
        {-40.5f, -40.5f, true, false},      // moving again from there
        {-10.5f, -10.5f, false, false},     // back right: its left strip comes into view
        {-4.5f, -4.5f, false, false, true}, // something in it changes while it moves
        {0, 0.5f, false, false},            // 33.5 from where it was painted: 34, its left strip comes in
        {0, 0.5f, true, false},
        {0, 0, false, true}, // at rest
        {0, 0, true, true},
    };
    Node* keptRoot = Node::create();
    Node* keptMover = Node::create();
    Node* keptPage = Node::create();
    keptPage->setUsesKeptSubtree(true);
    keptPage->getKeptSubtree()->setFollowsMoves(true);
    keptRoot->addChild(keptMover);
    keptMover->addChild(keptPage);
    Node* directRoot = Node::create();
    Node* directMover = Node::create();
    Node* directPage = Node::create();
    directRoot->addChild(directMover);
    directMover->addChild(directPage);
    keptRoot->retain();
    directRoot->retain();
    Frame keptFrame, directFrame;
    // A page: a background, pictures (one translucent, one placed at a
    // fraction of a pixel), a text and a line; all of it bounded.
    auto page = [](Node* root, const Color3B& colour) {
        root->removeAllChildren();
        root->addChild(engine::LayerColor::create(Color4B(60, 70, 80, 255), W - 10, H - 10));
        auto* under = engine::Sprite::create("b.png");
        under->setPosition(Vec2(48, 44));
        root->addChild(under);
        auto* placed = engine::Sprite::create("a.png");
        placed->setPosition(Vec2(20.3f, 30.6f));
        placed->setScale(0.8f);
        placed->setColor(colour);
        root->addChild(placed);
        engine::Label* label = engine::Label::createWithTTF("12.3", FONT, 14);
        label->setPosition(Vec2(80, 60));
        root->addChild(label);
        auto* line = engine::DrawNode::create();
        line->drawLine(Vec2(4, 4), Vec2(100, 12), Color4F(1, 1, 0, 1));
        root->addChild(line);
    };
    Color3B colour = Color3B::white();
    // How much two direct draws 7 pixels apart differ, moved onto each other.
    int shiftMost = 0;
    {
        Frame a, b;
        page(directPage, colour);
        a.draw(directRoot);
        directMover->setPosition(Vec2(-7, 0));
        b.draw(directRoot);
        cairo_surface_flush(a.surface);
        cairo_surface_flush(b.surface);
        const int stride = cairo_image_surface_get_stride(a.surface);
        const unsigned char* pa = cairo_image_surface_get_data(a.surface);
        const unsigned char* pb = cairo_image_surface_get_data(b.surface);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x + 7 < W; ++x) {
                int here = 0;
                for (int c = 0; c < 4; ++c)
                    here = std::max(here, std::abs(pa[y * stride + 4 * (x + 7) + c] - pb[y * stride + 4 * x + c]));
                shiftMost = std::max(shiftMost, here);
            }
    }
    int i = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE("step " + std::to_string(i++));
        if (step.changed) colour = Color3B(255, 0, 0);
        keptMover->setPosition(Vec2(step.offset, 0));
        page(keptPage, colour);
        keptFrame.draw(keptRoot);
        EXPECT_TRUE(keptPage->getKeptSubtree()->wasKept());
        EXPECT_EQ(keptPage->getKeptSubtree()->wasCopied(), step.copied);
        directMover->setPosition(Vec2(step.drawnAt, 0));
        page(directPage, colour);
        directFrame.draw(directRoot);
        int pixels = 0;
        const int most = keptFrame.maxDifference(directFrame, &pixels);
        if (step.atRest) {
            EXPECT_EQ(most, 0);
        } else {
            EXPECT_LE(most, shiftMost);
            EXPECT_LE(pixels, W * H / 32);
        }
        engine::AutoreleasePool::getInstance().drain();
    }
    // Wholly off the target: nothing is kept, and it comes back as drawn directly.
    keptMover->setPosition(Vec2(-float(W) - 8, 0));
    keptFrame.draw(keptRoot);
    EXPECT_TRUE(keptPage->getKeptSubtree()->wasKept());
    keptMover->setPosition(Vec2(-3, 0));
    keptFrame.draw(keptRoot);
    directMover->setPosition(Vec2(-3, 0));
    directFrame.draw(directRoot);
    EXPECT_TRUE(keptFrame == directFrame);
    keptRoot->release();
    directRoot->release();
}

// A subtree that comes in at rest (a list's new row) is painted where it
// stands, a fraction of a pixel off the whole pixels, even when the frame
// after it came in was drawn directly.
TEST_F(KeptSubtreeTest, ASubtreeComingInAtRestIsPaintedWhereItStandsAfterAFrameDrawnDirectly) {
    auto build = [](Node* root, bool kept) {
        auto* mover = Node::create();
        mover->setPosition(Vec2(-20.25f, 0.5f));
        root->addChild(mover);
        auto* row = Node::create();
        if (kept) {
            row->setUsesKeptSubtree(true);
            row->getKeptSubtree()->setFollowsMoves(true);
        }
        mover->addChild(row);
        row->addChild(engine::LayerColor::create(Color4B(60, 70, 80, 255), 100, 30));
        auto* sprite = engine::Sprite::create("a.png");
        sprite->setPosition(Vec2(50.3f, 40.6f));
        row->addChild(sprite);
        row->addChild(Label::createWithTTF("12.3", FONT, 14));
        return row;
    };
    Node* keptRoot = Node::create();
    Node* directRoot = Node::create();
    keptRoot->retain();
    directRoot->retain();
    Node* row = build(keptRoot, true);
    build(directRoot, false);
    Frame keptFrame, directFrame;
    directFrame.draw(directRoot);

    row->getKeptSubtree()->comeInAtRest();
    engine::Renderer::setDrawsDirectly(true);
    keptFrame.draw(keptRoot);
    engine::Renderer::setDrawsDirectly(false);
    EXPECT_TRUE(keptFrame == directFrame);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE("kept frame " + std::to_string(i));
        keptFrame.draw(keptRoot);
        EXPECT_TRUE(row->getKeptSubtree()->wasKept());
        EXPECT_TRUE(keptFrame == directFrame);
    }
    keptRoot->release();
    directRoot->release();
}

// Inside a kept picture (a screen kept whole), a subtree that follows moves
// and stops a fraction of a pixel off its picture's place, with no owner to
// settle it (a screen's transition carried it, not its list), comes to rest
// as drawn directly within a few frames, and then lays its picture again.
TEST_F(KeptSubtreeTest, AMovedSubtreeInsideAKeptPictureComesToRestAsDrawnDirectly) {
    auto tree = [](bool kept, Node*& mover) {
        Node* root = Node::create();
        root->setUsesKeptSubtree(kept);
        root->addChild(engine::LayerColor::create(Color4B(20, 30, 40, 255), W, H)); // the screen's background
        mover = Node::create();
        Node* page = Node::create();
        page->setUsesKeptSubtree(kept);
        if (kept) page->getKeptSubtree()->setFollowsMoves(true);
        page->addChild(engine::LayerColor::create(Color4B(60, 70, 80, 255), 120, 50));
        engine::Label* label = engine::Label::createWithTTF("12.3 V", FONT, 14);
        label->setPosition(Vec2(60, 25));
        page->addChild(label);
        root->addChild(mover);
        mover->addChild(page);
        root->retain();
        return root;
    };
    Node *keptMover = nullptr, *directMover = nullptr;
    Node* keptRoot = tree(true, keptMover);
    Node* directRoot = tree(false, directMover);
    Frame keptFrame, directFrame;
    // Moves by fractions, then stands still.
    const float places[] = {0, 0, 10.25f, 20.5f, 30.4f, 40.3f};
    for (float x : places) {
        keptMover->setPosition(Vec2(x, 12.6f));
        keptFrame.draw(keptRoot);
    }
    directMover->setPosition(Vec2(40.3f, 12.6f));
    directFrame.draw(directRoot);
    constexpr int REST_FRAMES = 4;
    for (int i = 0; i < REST_FRAMES; ++i) keptFrame.draw(keptRoot);
    EXPECT_TRUE(keptFrame == directFrame) << keptFrame.maxDifference(directFrame) << " levels off";
    keptFrame.draw(keptRoot);
    EXPECT_TRUE(keptRoot->getKeptSubtree()->wasCopied());
    EXPECT_TRUE(keptFrame == directFrame);
    keptRoot->release();
    directRoot->release();
}
