/*
 * Checks the message box from its flags to its closing: which buttons appear, how panel, title and
 * message are measured, and how the delegate's answer decides whether a tap closes the box. Most
 * tests go through open(), which creates the box, adds it to the scene and waits for the slide-in,
 * because positions are final only after that. Expected positions are worked out from the UI scale
 * s, which is set before the box is created. Results are recorded by a delegate whose answer a
 * test can change between taps.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "DialogFixture.h"
#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/Screenshot.h"
#include "widgets/DialogKit.h"
#include "widgets/MessageBox.h"

using btframework::MessageBox;
using engine::Vec2;

namespace widgetstest {
namespace {

// Answers with a fixed value and records what it was told.
class RecordingDelegate : public btframework::MessageBoxDelegate {
public:
    // The pointer is kept just to compare which box reported; it does not keep the box alive.
    bool MessageBoxClosing(const MessageBox* box, MessageBoxResult result) override {
        boxes.push_back(box);
        results.push_back(result);
        return answer;
    }
    bool answer = true;
    std::vector<const MessageBox*> boxes;
    std::vector<MessageBoxResult> results;
};

class MessageBoxTest : public DialogFixture {
protected:
    // Settling matters for tests that tap or measure in world coordinates, as the panel is still
    // moving until then.
    MessageBox* open(const std::string& message, const std::string& title, uint32_t flags,
                     btframework::MessageBoxDelegate* delegate) {
        MessageBox* box = MessageBox::create(message, title, flags, delegate);
        scene->addChild(box);
        settle();
        return box;
    }
    // The panel: the box's one child.
    static engine::Layer* panelOf(MessageBox* box) { return dynamic_cast<engine::Layer*>(box->getChildren().at(0)); }
    // Sorted by x so that the order in which the buttons were added to the panel does not matter.
    // The positions can be compared directly because the buttons share one panel.
    static std::vector<int> tagsLeftToRight(MessageBox* box) {
        std::vector<engine::ui::Button*> buttons = buttonsOf(box);
        std::sort(buttons.begin(), buttons.end(),
                  [](auto* a, auto* b) { return a->getPositionX() < b->getPositionX(); });
        std::vector<int> tags;
        for (auto* b : buttons) tags.push_back(b->getTag());
        return tags;
    }
};

TEST_F(MessageBoxTest, LowFourBitsOfFlagsChooseButtonsLeftToRight) {
    // The bits above the low four must leave the buttons alone: 0x10 gives the same single button
    // as 0, 0x24 acts as 4 (Yes and No) and 0x40 | 5 as 5. The values 6 and 15 stand for no set of
    // buttons and give a box with none.
    const std::vector<std::pair<uint32_t, std::vector<int>>> cases = {
        {0x00, {1}},    {0x10, {1}},        {0x01, {1, 2}}, {0x02, {3, 4, 5}}, {0x03, {6, 7, 2}},
        {0x24, {6, 7}}, {0x40 | 5, {4, 2}}, {0x06, {}},     {0x0F, {}},
    };
    for (const auto& [flags, tags] : cases) {
        SCOPED_TRACE(flags);
        MessageBox* box = open("Delete?", "", flags, nullptr);
        EXPECT_EQ(tagsLeftToRight(box), tags);
        // Closed before the next row so that the boxes do not pile up in the scene.
        box->close();
    }
}

TEST_F(MessageBoxTest, ButtonsShareTheUsableWidthEqually) {
    AppShell::scale = 1.5f;
    const float s = 1.5f;
    MessageBox* box = open("Three buttons", "", MessageBox::ABORT_RETRY_IGNORE, nullptr);
    engine::Layer* panel = panelOf(box);
    const float width = panel->getContentSize().width;
    // The usable width is the panel less 4 s at each side, cut into equal slots with a button in
    // the middle of each. For a panel at its smallest width, 492 at this scale, a slot is 160 wide
    // and the centres lie at 86, 246 and 406, which leaves 10 between buttons 150 wide.
    const float slot = (width - 8 * s) / 3;
    std::vector<engine::ui::Button*> buttons = buttonsOf(box);
    // Stops the test before the loop indexes three buttons.
    ASSERT_EQ(buttons.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(buttons[i]->getPositionX(), 4 * s + (i + 0.5f) * slot);
        EXPECT_FLOAT_EQ(buttons[i]->getPositionY(), 26 * s);
        EXPECT_FLOAT_EQ(buttons[i]->getContentSize().width, 100 * s);
        EXPECT_FLOAT_EQ(buttons[i]->getContentSize().height, 48 * s);
    }
    EXPECT_EQ(buttons[0]->getTitleText(), "Abort");
}

TEST_F(MessageBoxTest, PanelIsAtLeast328sWideAndGrowsWithTheMessage) {
    // The smallest width is 320 s for the message plus 4 s at each side: 328 at scale 1 and 246 at
    // 0.75.
    for (float s : {1.0f, 0.75f}) {
        SCOPED_TRACE(s);
        AppShell::scale = s;
        MessageBox* shortBox = open("OK?", "", 0, nullptr);
        EXPECT_FLOAT_EQ(panelOf(shortBox)->getContentSize().width, 328 * s);

        const std::string wide(22, 'W'); // wider than 320 s, narrower than the screen
        MessageBox* wideBox = open(wide, "", 0, nullptr);
        // A label that is never shown measures the message in the box's own font and size, so the
        // expected width does not rest on a number tied to the font.
        auto* text = engine::Label::createWithTTF(wide, "fonts/mplus-1c-regular.ttf", 20 * s);
        // Guards the test itself: a narrower text would leave the panel at its smallest width, and
        // its growth would go unchecked.
        ASSERT_GT(text->getContentSize().width, 320 * s);
        EXPECT_FLOAT_EQ(panelOf(wideBox)->getContentSize().width, text->getContentSize().width + 8 * s);
        shortBox->close();
        wideBox->close();
    }
}

// On the phone (1080 x 1920 at 420 dpi: 450 x 800 visible, UI scale 0.703) a
// one-line message wider than the screen wraps at its words, so the panel
// with its frame stays on the screen and every line within the panel.
TEST_F(MessageBoxTest, MessageWiderThanThePhoneWrapsAndKeepsTheBoxOnTheScreen) {
    useScreen(1080, 1920);
    // NO_BORDER takes the larger of 1080 / 480 = 2.25 and 1920 / 800 = 2.4, so the visible part is
    // 1080 / 2.4 = 450 wide and the full 800 high. The visible area must be read after this call.
    view->setDesignResolutionSize(480, 800, engine::ResolutionPolicy::NO_BORDER);
    AppShell::scale = 450.0f / 640;
    const engine::Rect visible = btframework::DialogKit::visibleArea();
    const std::string message = btframework::DialogKit::text("settings.failed");
    ASSERT_FALSE(message.empty());
    MessageBox* box = open(message, "", 0, nullptr);
    engine::Layer* panel = panelOf(box);
    const engine::Rect outer = worldRect(panel);
    // The frame reaches half of FRAME_MARGIN beyond the panel on each side, so the panel's own
    // edges lying on the screen would not be enough.
    EXPECT_GE(outer.getMinX() - btframework::DialogKit::FRAME_MARGIN / 2, visible.getMinX() - 0.01f);
    EXPECT_LE(outer.getMaxX() + btframework::DialogKit::FRAME_MARGIN / 2, visible.getMaxX() + 0.01f);
    engine::Label* text = nullptr;
    for (engine::Node* child : panel->getChildren())
        if (auto* label = dynamic_cast<engine::Label*>(child)) text = label;
    ASSERT_NE(text, nullptr);
    // Together with the next check this shows that the long message is broken into lines and not
    // shrunk to fit.
    EXPECT_GT(text->getStringNumLines(), 1);
    EXPECT_FLOAT_EQ(text->getRenderingFontSize(), 20 * AppShell::scale);
    const engine::Rect lines = worldRect(text);
    EXPECT_GE(lines.getMinX(), outer.getMinX());
    EXPECT_LE(lines.getMaxX(), outer.getMaxX());
    // The lowest line has to end above the OK button, so the panel must have grown with the number
    // of lines.
    EXPECT_GE(lines.getMinY(), worldRect(buttonTagged(box, MessageBoxResultOK)).getMaxY());
    ASSERT_TRUE(engine::Screenshot::capture(artefact("messagebox_phone_wrapped.png")));
}

TEST_F(MessageBoxTest, MessageStartsBelowTitleOrFourSBelowTopWithout) {
    AppShell::scale = 2.0f;
    const float s = 2.0f;
    MessageBox* plain = open("Line one\nLine two", "", 0, nullptr);
    engine::Layer* panel = panelOf(plain);
    std::vector<engine::Label*> labels;
    for (auto* child : panel->getChildren())
        if (auto* l = dynamic_cast<engine::Label*>(child)) labels.push_back(l);
    ASSERT_EQ(labels.size(), 1u);
    const float mh = labels[0]->getContentSize().height;
    float height = panel->getContentSize().height;
    // At s = 2 the height is the message plus 104 for the button row plus 8, which is not scaled.
    // The message's top edge, its centre plus half its height, lies 8 below the panel's top.
    EXPECT_FLOAT_EQ(height, mh + 52 * s + 8);
    EXPECT_FLOAT_EQ(labels[0]->getPositionY() + mh / 2, height - 4 * s);

    MessageBox* titled = open("Line one\nLine two", "Confirm", 0, nullptr);
    panel = panelOf(titled);
    labels.clear();
    for (auto* child : panel->getChildren())
        if (auto* l = dynamic_cast<engine::Label*>(child)) labels.push_back(l);
    ASSERT_EQ(labels.size(), 2u);
    // The two labels are told apart by their text, so the order in which the box adds them is free
    // to change.
    engine::Label* title = labels[0]->getString() == "Confirm" ? labels[0] : labels[1];
    engine::Label* message = title == labels[0] ? labels[1] : labels[0];
    const float th = 24 * s; // one line of the 24 s title font
    height = panel->getContentSize().height;
    // The title adds its own 48 and a gap of 8, so the panel is 168 higher than the message. From
    // the top come a gap of 8, the title, another gap of 8 and then the message, whose top is 64
    // down.
    EXPECT_FLOAT_EQ(height, mh + 52 * s + 8 + th + 4 * s);
    EXPECT_FLOAT_EQ(title->getPositionX() - title->getContentSize().width / 2, 4 * s);
    EXPECT_FLOAT_EQ(title->getPositionY() + th / 2, height - 4 * s);
    EXPECT_FLOAT_EQ(message->getPositionY() + mh / 2, height - (8 * s + th));
    EXPECT_EQ(title->getTextColor(), engine::Color4B(127, 143, 164, 255));
}

TEST_F(MessageBoxTest, PanelSlidesInFromBelowTheScreen) {
    // Not opened through open(), which would return only once the slide is over.
    MessageBox* box = MessageBox::create("Hello", "", 0, nullptr);
    scene->addChild(box);
    engine::Layer* panel = panelOf(box);
    // One frame is enough to start the slide but not to end it, so the panel is still below its
    // resting place at (240, 400), the centre of the 480 x 800 screen.
    run(1.0f / 60);
    EXPECT_LT(panel->getPositionY(), 400.0f);
    settle();
    EXPECT_FLOAT_EQ(panel->getPositionY(), 400.0f);
    EXPECT_FLOAT_EQ(panel->getPositionX(), 240.0f);
}

TEST_F(MessageBoxTest, DelegateAnswerDecidesWhetherTheBoxCloses) {
    RecordingDelegate delegate;
    delegate.answer = false;
    // Held so that the box can be asked about after the last tap has removed it from the scene.
    Held<MessageBox> box(open("Delete the record?", "", 0x24, &delegate));
    engine::ui::Button* no = buttonTagged(box.get(), MessageBoxResultNo);
    engine::ui::Button* yes = buttonTagged(box.get(), MessageBoxResultYes);

    tap(no);
    EXPECT_TRUE(isShown(box.get()));
    tap(yes);
    EXPECT_TRUE(isShown(box.get()));
    // The answer is asked for anew at each tap: the same Yes button that was refused a moment ago
    // now closes the box.
    delegate.answer = true;
    tap(yes);
    EXPECT_FALSE(isShown(box.get()));
    // Refused taps are reported too, so three taps give three results.
    EXPECT_EQ(delegate.results,
              (std::vector<MessageBoxResult>{MessageBoxResultNo, MessageBoxResultYes, MessageBoxResultYes}));
    EXPECT_EQ(delegate.boxes.front(), box.get());
}

TEST_F(MessageBoxTest, NullDelegateLetsEveryButtonClose) {
    for (int index = 0; index < 3; ++index) {
        // A new box for each index, because the tap closes the one before. In the end all three
        // buttons have been tried.
        Held<MessageBox> box(open("Retry?", "", MessageBox::YES_NO_CANCEL, nullptr));
        tap(buttonsOf(box.get()).at(static_cast<std::size_t>(index)));
        EXPECT_FALSE(isShown(box.get()));
    }
}

TEST_F(MessageBoxTest, BoxWithoutButtonsStaysUntilItsOwnerClosesIt) {
    // The low four bits are 10, which selects no buttons. Neither the tap on the panel nor the one
    // near the screen's corner may close such a box; close() still does, with no delegate to ask.
    Held<MessageBox> box(open("Please wait", "", 0x0A, nullptr));
    EXPECT_TRUE(buttonsOf(box.get()).empty());
    tap(Vec2(240, 400));
    tap(Vec2(10, 10));
    EXPECT_TRUE(isShown(box.get()));
    box->close();
    EXPECT_FALSE(isShown(box.get()));
}

TEST_F(MessageBoxTest, ButtonsActOnlyWhenTheTouchEndsInsideThem) {
    RecordingDelegate delegate;
    Held<MessageBox> box(open("Save?", "", MessageBox::OK_CANCEL, &delegate));
    engine::ui::Button* ok = buttonTagged(box.get(), MessageBoxResultOK);
    const Vec2 inside = centreOf(ok);
    // The touch is sent in parts to look between them. It ends 200 above the button's centre, far
    // outside a button 48 s high, so the release must not count as a press.
    down(inside);
    EXPECT_TRUE(delegate.results.empty()); // not on began
    move(Vec2(inside.x, inside.y + 200));
    up(Vec2(inside.x, inside.y + 200));
    EXPECT_TRUE(delegate.results.empty());
    EXPECT_TRUE(isShown(box.get()));
}

TEST_F(MessageBoxTest, JapaneseConfirmationScreenshot) {
    useJapanese();
    MessageBox* box = open("選択したデータを削除しますか？\n削除したデータは元に戻せません。", "確認", 0x24, nullptr);
    EXPECT_EQ(buttonTagged(box, MessageBoxResultYes)->getTitleText(), "はい");
    EXPECT_EQ(buttonTagged(box, MessageBoxResultNo)->getTitleText(), "いいえ");
    const std::string shot = artefact("messagebox_ja.png");
    // The ink checks below read the saved image, so there is no point in going on without it.
    ASSERT_TRUE(engine::Screenshot::capture(shot));
    // Both buttons show their titles.
    EXPECT_GT(inkIn(shot, buttonTagged(box, MessageBoxResultYes)), 0.05);
    EXPECT_GT(inkIn(shot, buttonTagged(box, MessageBoxResultNo)), 0.05);
}

} // namespace
} // namespace widgetstest
