#pragma once
// The legibility walk's check of one screen: every shown label drawn under
// 9 dp or within 8 dp of the screen's edge is an offence, named with its
// screen, frame, language and text. The node tree picks the candidates (the
// label's font size in dp as drawn, its box's distance from the edges);
// the picture of each candidate's ink (support/TextInk.h) decides, so a box
// wider than its glyphs or a label cut away by a scroll view is no offence.
//
//   TextWalk walk;
//   walk.visit(scene, "measuring OVKQ104BT", "phone-turned-en");
//   EXPECT_TRUE(walk.offences.empty()) << walk.report();
//
// A text whose size or place a copy of the instrument's own face fixes is
// named by an exception (EXCEPTIONS) with its reason; it is listed as
// excepted, never as an offence.

#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/Director.h"
#include "engine/GLView.h"
#include "engine/Label.h"
#include "engine/Node.h"
#include "engine/Renderer.h"
#include "support/TextInk.h"

namespace testsupport {

// A kind of text the walk accepts as it stands, and why.
struct TextException {
    const char* ancestor; // the name of a node the text lies under
    const char* notOn;    // stops whose name starts so are not covered
    const char* reason;
};

// The drawing display names its drawing's area "display" too: its boxes'
// texts are the app's own and stay checked.
inline constexpr TextException EXCEPTIONS[] = {
    {"display", "drawing-",
     "the instrument's own face drawn to scale: its layout, in the instrument's pixels, places its texts "
     "and the face fills the display's box"},
};

struct TextOffence {
    std::string screen, frame, text, exception;
    float emDp = 0, edgeDp = 0;
    bool small = false, nearEdge = false;

    std::string describe() const {
        std::ostringstream out;
        out << screen << " | " << frame << " | \"" << text << "\" |";
        if (small) out << " em " << std::round(emDp * 10) / 10 << " dp";
        if (nearEdge) out << " " << std::round(edgeDp * 10) / 10 << " dp from the edge";
        if (!exception.empty()) out << " | excepted: " << exception;
        return out.str();
    }
};

class TextWalk {
public:
    std::vector<TextOffence> offences, excepted;
    int screens = 0, texts = 0;

    // Checks the shown labels under root as the screen now draws them.
    void visit(engine::Node* root, const std::string& screen, const std::string& frame) {
        ++screens;
        auto* director = engine::Director::getInstance();
        const engine::GLView* view = director->getOpenGLView();
        if (!root || !view) return;
        const float w = view->getFrameSize().width, h = view->getFrameSize().height;
        const float perDp = float(director->getScreenDpi()) / 160.0f;
        const engine::AffineTransform toPixel = engine::Renderer::viewTransform(*view);
        std::vector<engine::Node*> nodes;
        root->appendNodesInDrawOrder(nodes);
        for (engine::Node* node : nodes) {
            auto* label = dynamic_cast<engine::Label*>(node);
            if (!label || !TextInk::shown(label, root) ||
                label->getString().find_first_not_of(" \n") == std::string::npos)
                continue;
            ++texts;
            // The node tree's view: the font's em and the box, in pixels.
            const engine::AffineTransform& t = label->getDrawTransform();
            const float em = label->getRenderingFontSize() *
                             std::hypot(t.c * toPixel.a + t.d * toPixel.c, t.c * toPixel.b + t.d * toPixel.d);
            float x0, y0, x1, y1;
            box(label, toPixel, x0, y0, x1, y1);
            if (x1 <= 0 || y1 <= 0 || x0 >= w || y0 >= h) continue; // off the screen
            const float edge = std::min({x0, y0, w - x1, h - y1});
            if (em >= TextInk::LEGIBLE_DP * perDp && edge >= TextInk::EDGE_DP * perDp) continue;
            // The picture's view decides.
            const TextInk ink = TextInk::of(label);
            if (ink.empty()) continue;
            TextOffence o{screen, frame, oneLine(label->getString())};
            o.emDp = ink.emDp;
            o.edgeDp = ink.edgeDistanceDp();
            o.small = !ink.legible();
            // A text a scroll view cuts, or one near a side where its list
            // runs on past the screen, is on its way in or out of the list;
            // one the frame cuts runs past the screen's edge.
            const bool pastFrame = ink.x0 < 0 || ink.y0 < 0 || ink.x1 > ink.frameWidth || ink.y1 > ink.frameHeight;
            const unsigned near = ink.sidesWithin(TextInk::EDGE_DP);
            o.nearEdge = near != 0 && (!ink.cut || pastFrame) && (near & ~ink.scrolledSides) != 0;
            if (!o.small && !o.nearEdge) continue;
            if (const TextException* e = exceptionOf(label, screen)) {
                o.exception = e->reason;
                excepted.push_back(o);
            } else {
                offences.push_back(o);
            }
        }
    }

    // The offences and exceptions, one a line, and their count per frame.
    std::string report() const {
        std::ostringstream out;
        std::map<std::string, int> perFrame;
        for (const TextOffence& o : offences) ++perFrame[o.frame];
        out << offences.size() << " offences (" << texts << " texts on " << screens << " screens)";
        for (const auto& [frame, n] : perFrame) out << ", " << frame << ": " << n;
        out << "\n";
        for (const TextOffence& o : offences) out << "  " << o.describe() << "\n";
        if (!excepted.empty()) out << excepted.size() << " excepted\n";
        for (const TextOffence& o : excepted) out << "  " << o.describe() << "\n";
        return out.str();
    }

private:
    static std::string oneLine(std::string s) {
        for (char& c : s)
            if (c == '\n') c = '/';
        return s;
    }
    // The pixel box of the label's drawn text (its own rectangle without an extent).
    static void box(const engine::Label* label, const engine::AffineTransform& toPixel, float& x0, float& y0, float& x1,
                    float& y1) {
        engine::Rect own;
        if (!label->getDrawExtent(own)) own = engine::Rect(engine::Vec2(0, 0), label->getContentSize());
        x0 = y0 = 1e9f;
        x1 = y1 = -1e9f;
        for (const engine::Vec2 c :
             {own.origin, engine::Vec2(own.getMaxX(), own.getMinY()), engine::Vec2(own.getMinX(), own.getMaxY()),
              engine::Vec2(own.getMaxX(), own.getMaxY())}) {
            const engine::Vec2 p = label->convertToWorldSpace(c);
            const float px = toPixel.a * p.x + toPixel.c * p.y + toPixel.tx;
            const float py = toPixel.b * p.x + toPixel.d * p.y + toPixel.ty;
            x0 = std::min(x0, px), x1 = std::max(x1, px), y0 = std::min(y0, py), y1 = std::max(y1, py);
        }
    }
    static const TextException* exceptionOf(const engine::Node* label, const std::string& screen) {
        for (const engine::Node* n = label->getParent(); n; n = n->getParent())
            for (const TextException& e : EXCEPTIONS)
                if (n->getName() == e.ancestor && screen.rfind(e.notOn, 0) != 0) return &e;
        return nullptr;
    }
};

} // namespace testsupport
