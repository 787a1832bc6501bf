/*
 * Drives a modal menu and a row of picture buttons through whole choices, from creation to the tag
 * that a tap reports. A test builds the widget with the shared receiver as its delegate, adds it
 * to the scene, runs time where an animation matters, taps, and then compares the collected tags
 * and what is still on the scene. The receiver's answer decides whether the widget goes after the
 * tap. One case needs no widget and checks the row's placement as plain arithmetic.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DialogFixture.h"
#include "core/LegibleText.h"
#include "engine/Label.h"
#include "engine/LayerGradient.h"
#include "engine/Screenshot.h"
#include "widgets/ModalMenu.h"
#include "widgets/PopupButtons.h"

using btframework::ModalMenu;
using btframework::PopupButtons;
using engine::Rect;
using engine::Size;
using engine::Vec2;

namespace widgetstest {
namespace {

struct MenuReceiver : btframework::ModalMenuDelegate, btframework::PopupButtonsDelegate {
    bool ModalMenuClosing(const ModalMenu*, int tag) override {
        tags.push_back(tag);
        return answer;
    }
    bool onPopupButtonsClosing(PopupButtons*, int tag) override {
        tags.push_back(tag);
        return answer;
    }
    // True lets the tapped widget go; false keeps it on the scene, so that one test can tap it
    // several times.
    bool answer = true;
    std::vector<int> tags;
};

class ChooserTest : public DialogFixture {
protected:
    // Looks for the empty title as well as the tag, so that an entry's text button can't be taken
    // for its picture. Null when nothing matches, and some callers hand the result straight on to
    // a tap.
    static engine::ui::Button* withPicture(engine::Node* root, int tag) {
        for (engine::ui::Button* b : buttonsOf(root))
            if (b->getTag() == tag && b->getTitleText().empty()) return b;
        return nullptr;
    }
    static engine::ui::Button* withTitle(engine::Node* root, const std::string& title) {
        for (engine::ui::Button* b : buttonsOf(root))
            if (b->getTitleText() == title) return b;
        return nullptr;
    }
    MenuReceiver receiver;
};

TEST_F(ChooserTest, EmptyMenuReportsZeroForAnyTap) {
    for (const Vec2& p : {Vec2(20, 400), Vec2(470, 790), Vec2(240, 5)}) {
        // The scene alone is left to hold the menu, so the pointer is not used after the tap that
        // closes it.
        ModalMenu* menu = ModalMenu::create(&receiver);
        scene->addChild(menu);
        run(0.6f);
        tap(p);
    }
    EXPECT_EQ(receiver.tags, (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(scene->getChildrenCount(), 0u);
}

TEST_F(ChooserTest, MenuEntriesStandAtTheRightEdgeAndReportTheirTag) {
    // Set before the menu is built: the sizes expected below are for scale 1.
    AppShell::scale = 1.0f;
    const float m = 1.5f;
    ModalMenu* menu = ModalMenu::create(&receiver);
    menu->addMenuItem(picture("small.png", 24, 24), "Delete records", -114);
    menu->addMenuItem(picture("wide.png", 64, 40), "Columns", -115);
    scene->addChild(menu);
    run(0.6f);

    engine::ui::Button* small = withPicture(menu, -114);
    engine::ui::Button* wide = withPicture(menu, -115);
    ASSERT_TRUE(small && wide);
    EXPECT_FLOAT_EQ(small->getScale(), m);                                // 24 wide: 1.5 s, 36 s shown
    // At 1.5 the picture would be 96 wide; it is held to 48, a scale of 0.75.
    EXPECT_FLOAT_EQ(wide->getContentSize().width * wide->getScale(), 48); // 64 wide: shown 48 s
    // The column keeps the texts' edge margin off the right edge.
    const float right = 480 - btframework::LegibleText::edgeMargin();
    // The narrower picture is centred in the 48 column, so it ends 6 short of the column's right
    // edge.
    EXPECT_FLOAT_EQ(worldRect(small).getMaxX(), right - (48 - 36) / 2.0f);

    // The text's right edge touches the picture's left edge (the 48 s row).
    engine::ui::Button* text = withTitle(menu, "Columns");
    ASSERT_NE(text, nullptr);
    EXPECT_FLOAT_EQ(worldRect(text).getMaxX(), right - 48);
    EXPECT_FLOAT_EQ(text->getPositionY(), wide->getPositionY());
    EXPECT_LT(wide->getPositionY(), small->getPositionY());

    // The close button sits below the last entry.
    engine::ui::Button* close = withTitle(menu, "Close");
    ASSERT_NE(close, nullptr);
    EXPECT_LT(worldRect(close).getMaxY(), worldRect(wide).getMinY());
    EXPECT_FLOAT_EQ(worldRect(close).getMaxX(), right);

    EXPECT_TRUE(engine::Screenshot::capture(artefact("menu_en.png")));
    // Taps the text, not the picture: both must report the entry's tag.
    tap(text);
    EXPECT_EQ(receiver.tags, std::vector<int>{-115});
}

TEST_F(ChooserTest, MenuFadesInAndStaysWhenTheReceiverSaysSo) {
    receiver.answer = false;
    Held<ModalMenu> menu(ModalMenu::create(&receiver));
    menu->addMenuItem(picture("a.png", 32, 32), "Entry", 7);
    scene->addChild(menu.get());
    engine::LayerGradient* gradient = nullptr;
    for (engine::Node* child : menu->getChildren())
        if (auto* g = dynamic_cast<engine::LayerGradient*>(child)) gradient = g;
    ASSERT_NE(gradient, nullptr);
    EXPECT_EQ(gradient->getOpacity(), 0);
    run(0.6f);
    EXPECT_EQ(gradient->getOpacity(), 255);
    tap(withPicture(menu.get(), 7));
    tap(withTitle(menu.get(), "Close"));
    // Close reports 0, the same tag as a tap on an empty menu.
    EXPECT_EQ(receiver.tags, (std::vector<int>{7, 0}));
    EXPECT_TRUE(isShown(menu.get()));
}

TEST_F(ChooserTest, PopupRowStaysInsideTheVisibleArea) {
    const Rect area(0, 0, 480, 800);
    const Size row(120, 40);
    struct Case {
        const char* what;
        Vec2 tap;
        Vec2 origin;
    };
    const std::vector<Case> cases = {
        {"middle", Vec2(240, 300), Vec2(180, 300)},
        {"near the right edge", Vec2(450, 300), Vec2(360, 300)},
        {"near the left edge", Vec2(10, 300), Vec2(0, 300)},
        {"near the top", Vec2(240, 790), Vec2(180, 760)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The row is centred on the tap in x and stands on it in y, then is pushed inside the
        // area. A tap at x 450 gives 450 - 60 = 390, held to 480 - 120 = 360; x 10 gives -50, held
        // to 0; y 790 is held to 800 - 40 = 760.
        EXPECT_EQ(PopupButtons::rowOrigin(row, c.tap, area), c.origin);
    }
}

TEST_F(ChooserTest, PopupButtonsFlyOutInARowAndReportTheirIndex) {
    const std::vector<std::string> pictures = {picture("cut.png", 40, 40), picture("copy.png", 40, 40),
                                               picture("paste.png", 40, 30)};
    // Held because the test still asks about the popup after the tap that closes it.
    Held<PopupButtons> popup(PopupButtons::create(pictures, Vec2(470, 790), &receiver));
    scene->addChild(popup.get());
    engine::ui::Button* last = withPicture(popup.get(), 2);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->getPosition(), Vec2(470, 790)); // starts at the tapped point
    run(0.5f);
    // Row of 120 x 40 kept inside: x from 360, bottoms at 760.
    for (int i = 0; i < 3; ++i) {
        const Rect r = worldRect(withPicture(popup.get(), i));
        EXPECT_FLOAT_EQ(r.getMinX(), 360 + 40 * i);
        // The third picture is only 30 high, so this also shows that the row lines up bottoms, not
        // centres.
        EXPECT_FLOAT_EQ(r.getMinY(), 760);
    }
    tap(withPicture(popup.get(), 1));
    EXPECT_EQ(receiver.tags, std::vector<int>{1});
    EXPECT_FALSE(isShown(popup.get()));
}

TEST_F(ChooserTest, EmptyPopupIsAnInvisibleLayerThatReportsMinusOne) {
    PopupButtons* popup = PopupButtons::create({}, Vec2(100, 100), &receiver);
    scene->addChild(popup);
    // Opacity 0 doesn't stop the layer from taking the tap below. It reports -1 because 0 is
    // already the first button's index.
    EXPECT_EQ(popup->getOpacity(), 0);
    tap(Vec2(300, 500));
    EXPECT_EQ(receiver.tags, std::vector<int>{-1});
}

} // namespace
} // namespace widgetstest
