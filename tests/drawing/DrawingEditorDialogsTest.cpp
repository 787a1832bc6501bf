// The drawing editor's dialogs and control panel: the text area editor's
// filter and trim, the panel's value steps, toggles and stored preferences,
// and the freehand editor's strokes read back at sampled pixels.

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "DrawingFixture.h"
#include "core/LocalizedString.h"
#include "drawing/DrawingColorPicker.h"
#include "drawing/DrawingControlPanel.h"
#include "drawing/DrawingControlPanelDelegate.h"
#include "drawing/DrawingFreehandEditor.h"
#include "drawing/DrawingImagePallet.h"
#include "drawing/DrawingImagePicker.h"
#include "drawing/DrawingTextArea.h"
#include "drawing/DrawingTextAreaEditor.h"
#include "drawing/MenuItem.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/EventListenerCustom.h"
#include "engine/Image.h"
#include "engine/Label.h"
#include "engine/RenderTexture.h"
#include "engine/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/EditBox.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ListView.h"

namespace {

using drawing::DrawingControlPanel;
using drawing::DrawingTextAreaEditor;
using Touch = engine::ui::Widget::TouchEventType;

// Adds a tap on a node to the drawing fixture, for controls that are reached by real touches.
// Other tests here call the callbacks directly with a button or menu item.
class EditorDialogsTest : public drawingtest::DrawingFixture {
protected:
    // A finger's tap at the centre of the node.
    void click(engine::Node* node) {
        // A fatal assertion needs a function that returns void and leaves click only, so the
        // calling test carries on after a null node and fails at its own checks.
        ASSERT_NE(node, nullptr);
        const engine::Size size = node->getContentSize();
        // The local centre is turned into world coordinates, so the tap follows the node through
        // its parents' positions and scales.
        const engine::Vec2 p = node->convertToWorldSpace(engine::Vec2(size.width / 2, size.height / 2));
        down(p);
        up(p);
        run(0.05);
    }
};

// --- Text area editor -------------------------------------------------------------

struct TextCase {
    // Labels failures through SCOPED_TRACE, because the rows share one loop and the same
    // assertions.
    const char* name;
    const char* before; // the item's text when the editor opens
    const char* typed;
    // The tag given to the button that closes the editor. It decides between OK and Cancel.
    int button;
    const char* after; // the item's text afterwards; null: the item is removed
    // How many EVENT_CANCEL_TEXT events the row must produce. It is 1 in the rows where the item
    // is removed and 0 where it stays.
    int cancelEvents;
};

// Two steps are covered: commas, quotes and line breaks are dropped anywhere, while blanks and
// semicolons go at the ends. So "  ;Pump 3; " keeps its inner space and becomes "Pump 3", and " ;
// " becomes empty, which removes the item.
const TextCase TEXT_CASES[] = {
    {"OK writes the bare word", "", "  ;Pump 3; ", DrawingTextAreaEditor::TAG_OK, "Pump 3", 0},
    {"commas, quotes and line breaks never stay", "", "a,b\"c\r\nd", DrawingTextAreaEditor::TAG_OK, "abcd", 0},
    {"Japanese text stays whole", "", "分電盤,１", DrawingTextAreaEditor::TAG_OK, "分電盤１", 0},
    {"OK on blanks removes the item", "old", " ; ", DrawingTextAreaEditor::TAG_OK, nullptr, 1},
    {"Cancel on a new item removes it", "", "typed", DrawingTextAreaEditor::TAG_CANCEL, nullptr, 1},
    {"Cancel on an item with text keeps it", "kept", "other", DrawingTextAreaEditor::TAG_CANCEL, "kept", 0},
};

TEST_F(EditorDialogsTest, TextAreaEditorFiltersTrimsAndRemovesEmptyItems) {
    for (const TextCase& c : TEXT_CASES) {
        SCOPED_TRACE(c.name);
        drawing::DrawingTextParam param;
        param.text = c.before;
        auto* item = drawing::DrawingTextArea::create(param);
        ASSERT_NE(item, nullptr);
        // The item goes into the scene before its editor opens, and the editor is then found as
        // the scene's newest child.
        scene->addChild(item);
        int cancels = 0;
        // The listener is attached to the dispatcher and not to a node, so it would outlive this
        // round. It is removed below, before the counter it refers to goes out of scope.
        auto* listener = engine::EventListenerCustom::create(drawing::DrawingView::EVENT_CANCEL_TEXT,
                                                             [&](engine::EventCustom*) { ++cancels; });
        director()->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);
        // Some rows make the editor remove the item from the scene. The extra reference keeps the
        // object readable for the checks that follow.
        item->retain();
        item->openEditor();
        auto* editor = dynamic_cast<DrawingTextAreaEditor*>(scene->getChildren().back());
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->getEditBox()->getText(), c.before);
        editor->getEditBox()->setText(c.typed);
        // The text is set from code and not typed, so the change callback is called by hand to run
        // the filter.
        editor->editBoxTextChanged(editor->getEditBox(), c.typed);
        // The forbidden characters are gone from the box already at this point, before a button is
        // pressed, so the user sees the filtered text.
        EXPECT_EQ(editor->getEditBox()->getText().find_first_of(",\"\r\n"), std::string::npos);
        // A local button that carries just the tag is enough here, because the tag is what tells
        // OK from Cancel.
        engine::ui::Button button;
        button.setTag(c.button);
        editor->touchButtonCallback(&button, Touch::ENDED);
        EXPECT_EQ(editor->getParent(), nullptr); // closed
        if (c.after) {
            EXPECT_EQ(item->getParent(), scene);
            EXPECT_EQ(item->getParam().text, c.after);
        } else {
            EXPECT_EQ(item->getParent(), nullptr);
        }
        EXPECT_EQ(cancels, c.cancelEvents);
        director()->getEventDispatcher()->removeEventListener(listener);
        // Takes a kept item out of the scene so that the next row starts without it. An item the
        // editor removed has no parent by now.
        item->removeFromParent();
        item->release();
    }
}

// --- Control panel --------------------------------------------------------------------

struct Recorder : drawing::DrawingControlPanelDelegate {
    // One list for the four callbacks keeps their order, so a test can compare the whole sequence.
    // Tags are written in decimal: 0x2100 appears as 8448.
    std::vector<std::string> calls;
    void onOpenPanel(DrawingControlPanel*) override { calls.push_back("open"); }
    void onClosePanel(DrawingControlPanel*) override { calls.push_back("close"); }
    void onChangedPanelTab(DrawingControlPanel*, int tag) override { calls.push_back("tab " + std::to_string(tag)); }
    void onSubmenuTapped(DrawingControlPanel*, int tag) override { calls.push_back("sub " + std::to_string(tag)); }
};

// One call of stepValue with its expected outcome. The expected result is compared only if the
// step changes the value, so rows at the ends of a list hold a plain 0.
struct StepCase {
    const std::vector<float>* steps;
    float value;
    bool up;
    bool changes;
    float result;
};

// Stepping up takes the nearest larger entry and stepping down the nearest smaller one, so a value
// between entries works too: 13 goes to 12 or 14, and 100 comes down to 72. At an end the call
// returns false.
TEST_F(EditorDialogsTest, ValueStepsMoveToTheNextStepAndStopAtTheEnds) {
    const StepCase cases[] = {
        {&DrawingControlPanel::FONT_SIZES, 14, false, true, 12},
        {&DrawingControlPanel::FONT_SIZES, 14, true, true, 16},
        {&DrawingControlPanel::FONT_SIZES, 72, true, false, 0},
        {&DrawingControlPanel::FONT_SIZES, 6, false, false, 0},
        {&DrawingControlPanel::FONT_SIZES, 13, false, true, 12},
        {&DrawingControlPanel::FONT_SIZES, 13, true, true, 14},
        {&DrawingControlPanel::FONT_SIZES, 100, false, true, 72},
        {&DrawingControlPanel::LINE_WIDTHS, 10, true, true, 11},
        {&DrawingControlPanel::LINE_WIDTHS, 10, false, true, 8},
        {&DrawingControlPanel::LINE_WIDTHS, 1, false, false, 0},
        {&DrawingControlPanel::LINE_WIDTHS, 28, true, false, 0},
    };
    for (const StepCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.value) + (c.up ? " up" : " down"));
        float result = 0;
        EXPECT_EQ(DrawingControlPanel::stepValue(*c.steps, c.value, c.up, result), c.changes);
        if (c.changes) {
            EXPECT_FLOAT_EQ(result, c.result);
        }
    }
}

TEST_F(EditorDialogsTest, PanelReportsCreationTogglesAndTabChanges) {
    Recorder recorder;
    auto* panel = DrawingControlPanel::create(engine::Rect(240, 0, 240, 752), &recorder);
    ASSERT_NE(panel, nullptr);
    scene->addChild(panel);
    // Creating the panel already reports its closed state and its first tab, 0x100. The list is
    // cleared afterwards so that the taps are compared on their own.
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"close", "tab 256"}));
    recorder.calls.clear();
    // The lookup is repeated for each tap, because a tab change gives the tool panel other
    // contents. A tag that is not there gives null.
    auto item = [&](int tag) { return dynamic_cast<drawing::MenuItem*>(panel->getToolPanel()->getChildByTag(tag)); };
    panel->touchSubmenuCallback(item(0x2100));
    EXPECT_EQ(panel->getActiveSubMenuTag(), 0x2100);
    // A second tap on the active toggle switches it off, and the delegate then hears 0 and not the
    // item's tag.
    panel->touchSubmenuCallback(item(0x2100));
    EXPECT_EQ(panel->getActiveSubMenuTag(), 0);
    panel->touchSubmenuCallback(item(0x2100));
    // Tapping another toggle replaces the active one in a single step: 12544 is reported without a
    // 0 in between.
    panel->touchSubmenuCallback(item(0x3100));
    EXPECT_EQ(panel->getActiveSubMenuTag(), 0x3100);
    // This item does not stay active. It clears the toggle that was on but still reports its own
    // tag, 4352.
    panel->touchSubmenuCallback(item(0x1100));
    EXPECT_EQ(panel->getActiveSubMenuTag(), 0);
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"sub 8448", "sub 0", "sub 8448", "sub 12544", "sub 4352"}));

    // A tab tap shows its panel and reports its type; the toggle is gone.
    panel->touchSubmenuCallback(item(0x2100));
    recorder.calls.clear();
    // A tab button's tag is 0x1000 plus the tab's type, so 0x1600 opens 0x600, which the delegate
    // receives as 1536.
    panel->touchButtonCallback(panel->getChildByTag(0x1600), Touch::ENDED);
    EXPECT_EQ(panel->getOpenTabTag(), 0x600);
    EXPECT_EQ(panel->getActiveSubMenuTag(), 0);
    EXPECT_NE(item(0x1000), nullptr); // the arrange panel's select-all of every type
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"tab 1536"}));
    panel->touchButtonCallback(panel->getChildByTag(DrawingControlPanel::TAG_OPEN), Touch::ENDED);
    // No frame runs between the tap and this check, so the open state and its report must be set
    // at once and not at the end of a movement.
    EXPECT_TRUE(panel->isOpen());
    EXPECT_EQ(recorder.calls.back(), "open");
}

TEST_F(EditorDialogsTest, PreferencesStartFromDefaultsAndSurviveANewPanel) {
    // The delegate is null, so the panel has to work with nobody listening. The defaults below can
    // show only while the store holds no earlier values.
    auto* first = DrawingControlPanel::create(engine::Rect(240, 0, 240, 752), nullptr);
    const DrawingControlPanel::Settings& s = first->getSettings();
    EXPECT_FLOAT_EQ(s.measParam.fontSize, 14);
    EXPECT_FLOAT_EQ(s.textParam.fontSize, 20);
    EXPECT_FLOAT_EQ(s.textStampParam.fontSize, 96);
    EXPECT_EQ(s.activeShapeTag, DrawingControlPanel::SHAPE_LINE);
    EXPECT_FLOAT_EQ(s.shapeParam.lineWidth, 10);
    // Shape colours are stored as fractions from 0 to 1, so they are multiplied by 255 before the
    // comparison with 230 and 18.
    EXPECT_NEAR(s.shapeParam.lineColor.r * 255, 230, 0.01);
    EXPECT_NEAR(s.shapeParam.lineColor.b * 255, 18, 0.01);

    // Change settings through the panel's own controls, then store them.
    scene->addChild(first);
    // The panel is opened and given time to settle before the taps, because click takes the
    // position of a button at the moment it is called.
    first->OpenPanel();
    run(0.3);
    first->ChangePanel(drawing::KIND_SHAPE);
    auto* rectangle =
        dynamic_cast<engine::ui::Button*>(first->getToolPanel()->getChildByTag(DrawingControlPanel::SHAPE_RECTANGLE));
    ASSERT_NE(rectangle, nullptr);
    click(rectangle);
    first->ChangePanel(drawing::KIND_STAMP);
    // The stamp button is looked up after ChangePanel, which fills the tool panel with the stamps.
    // Tag 10 is the word "OK".
    auto* ok = dynamic_cast<engine::ui::Button*>(first->getToolPanel()->getChildByTag(10));
    ASSERT_NE(ok, nullptr);
    click(ok);
    EXPECT_EQ(first->getTextStampParam().text, "OK");
    // The taps change the settings of this panel. They reach a later panel through this call,
    // which writes them to the store.
    first->SavePreference();
    // These names are the stored form of the preferences. After a rename, values saved under the
    // old name would no longer be found.
    for (const char* key :
         {"meas.fontSize", "meas.fontColor:r", "text.fontSize", "stamp.activeTag", "textStamp.fontSize",
          "shape.activeTag", "shape.shape.width", "shape.shape.fontColor:r", "shape.shape.fontColor:b"})
        EXPECT_TRUE(engine::SettingsStore::getInstance()->hasKey(key)) << key;

    // The first panel still exists with the same settings, but the second one is built without a
    // link to it, so matching values must have come from the store.
    auto* second = DrawingControlPanel::create(engine::Rect(240, 0, 240, 752), nullptr);
    EXPECT_EQ(second->getSettings().activeShapeTag, DrawingControlPanel::SHAPE_RECTANGLE);
    EXPECT_EQ(second->getSettings().activeStampTag, 10);
    EXPECT_EQ(second->getTextStampParam().text, "OK");
    // Choosing a stamp sets its colour along with its word, and both survive in the store.
    EXPECT_EQ(second->getTextStampParam().fontColor, engine::Color3B(0, 255, 0));
}

// --- Freehand editor ----------------------------------------------------------------

TEST_F(EditorDialogsTest, FreehandStrokesAndTheEraserShowAtSampledPixels) {
    // Width and colour are static and shared by the editors, so they are set before this one is
    // created and put back at the end of the test.
    drawing::DrawingFreehandEditor::brushWidth = 12;
    drawing::DrawingFreehandEditor::brushColor = engine::Color3B(255, 0, 0);
    auto* editor = drawing::DrawingFreehandEditor::create();
    ASSERT_NE(editor, nullptr);
    scene->addChild(editor);
    run(0.3);
    EXPECT_EQ(editor->createSprite(), nullptr); // nothing drawn yet

    // The strokes are placed relative to the drawing area. The first runs from x = 20 to x = 120
    // at a height of 50.
    const engine::Rect area = editor->getArea();
    const engine::Vec2 a(area.getMinX() + 20, area.getMinY() + 50), b(area.getMinX() + 120, area.getMinY() + 50);
    drag(a, b, 10);
    run(0.1);
    editor->toggleEraser();
    // The eraser crosses the stroke at x = 70, from 30 below it to 30 above it, so both ends of
    // the stroke stay untouched.
    drag(engine::Vec2(a.x + 50, a.y - 30), engine::Vec2(a.x + 50, a.y + 30), 6);
    run(0.1);

    // The image is reference counted, so the deleter calls release in place of delete. It also
    // runs when an ASSERT leaves the test early.
    std::unique_ptr<engine::Image, void (*)(engine::Image*)> image(editor->getRenderTarget()->newImage(true),
                                                                   [](engine::Image* i) { i->release(); });
    ASSERT_NE(image, nullptr);
    // The render target may have more pixels than the area has units, so the sample points are
    // scaled by this ratio.
    const float scale = static_cast<float>(image->getWidth()) / area.size.width;
    auto alphaAt = [&](float x, float y) { // area coordinates, y up
        // Image rows count from the top while the area counts from the bottom. At scale 1, a
        // height of 50 is row height - 1 - 50.
        const int px = static_cast<int>(x * scale), py = image->getHeight() - 1 - static_cast<int>(y * scale);
        const unsigned char* p =
            image->getData() + (std::size_t(py) * std::size_t(image->getWidth()) + std::size_t(px)) * 4;
        // Red and alpha are enough here: alpha tells drawn from empty, and red shows that the
        // brush colour was used.
        return std::vector<int>{p[0], p[3]};
    };
    EXPECT_EQ(alphaAt(30, 50), (std::vector<int>{255, 255})); // red stroke
    EXPECT_EQ(alphaAt(110, 50)[1], 255);
    EXPECT_EQ(alphaAt(70, 50)[1], 0); // erased across the stroke
    // This point is 30 above the stroke's centre line, far outside its half width of 6.
    EXPECT_EQ(alphaAt(30, 80)[1], 0); // beside the stroke

    // The first two entries are the left and right edges, widened by half the brush: 20 - 6 = 14
    // and 120 + 6 = 126.
    const float* bounds = editor->getStrokeBounds();
    EXPECT_FLOAT_EQ(bounds[0], 14); // 20 - half the width
    EXPECT_FLOAT_EQ(bounds[1], 126);
    engine::Sprite* sprite = editor->createSprite();
    ASSERT_NE(sprite, nullptr);
    // The sprite is cut to the stroke bounds, 126 - 14 = 112. Erasing through the middle does not
    // narrow them.
    EXPECT_FLOAT_EQ(sprite->getContentSize().width, 112);

    // Width steps: 12 down is 11, and the next editor opens with it.
    EXPECT_TRUE(editor->stepWidth(false));
    EXPECT_FLOAT_EQ(drawing::DrawingFreehandEditor::brushWidth, 11);
    // Creating another editor does not reset the shared width. The eraser belongs to the single
    // editor, so the new one starts with the brush.
    auto* next = drawing::DrawingFreehandEditor::create();
    EXPECT_FLOAT_EQ(drawing::DrawingFreehandEditor::brushWidth, 11);
    EXPECT_FALSE(next->isEraser());
    // The static values would otherwise carry over into tests that run later in the same process.
    drawing::DrawingFreehandEditor::brushWidth = 12;
    drawing::DrawingFreehandEditor::brushColor = engine::Color3B(0, 0, 0);
}

// --- Colour picker ---------------------------------------------------------------------

TEST_F(EditorDialogsTest, ColourPickerOpensOnTheNearestCellAndOnlyOkChangesTheSetting) {
    struct Near {
        engine::Color3B colour;
        int cell;
    };
    // Apart from the first two rows, the colours are chosen near a cell: 250 grey lands in cell 15
    // and 120 grey in cell 13.
    const Near cases[] = {{{230, 0, 18}, 0},  {{0, 0, 0}, 12},     {{250, 250, 250}, 15}, {{120, 120, 120}, 13},
                          {{0, 150, 200}, 6}, {{255, 200, 0}, 10}, {{240, 140, 10}, 11}};
    for (const Near& c : cases)
        EXPECT_EQ(drawing::DrawingColorPicker::nearestCell(c.colour), c.cell)
            << int(c.colour.r) << "," << int(c.colour.g);

    Recorder recorder;
    auto* panel = DrawingControlPanel::create(engine::Rect(240, 0, 240, 752), &recorder);
    scene->addChild(panel);
    panel->OpenPanel();
    run(0.3);
    // Cancel comes first on the same panel. The colour must still be black afterwards, or the
    // second picker would not open on cell 12.
    for (int result : {drawing::DrawingColorPickerResultCancel, drawing::DrawingColorPickerResultOK}) {
        SCOPED_TRACE(result);
        recorder.calls.clear();
        click(panel->getToolPanel()->getChildByTag(0x5100));
        // The picker is added to the scene as its last child, so it is found there and not inside
        // the panel.
        auto* picker = dynamic_cast<drawing::DrawingColorPicker*>(scene->getChildren().back());
        ASSERT_NE(picker, nullptr);
        EXPECT_EQ(picker->getSelectedIndex(), 12); // black
        run(0.3);
        // Tapping a cell moves the selection inside the picker. The panel's setting changes later,
        // when the picker closes with OK.
        click(picker->getPallet()->getChildByTag(5));
        EXPECT_EQ(picker->getSelectedIndex(), 5);
        engine::ui::Button button;
        // The picker's result codes serve as the tags of its buttons.
        button.setTag(result);
        picker->touchButtonCallback(&button, Touch::ENDED);
        EXPECT_EQ(picker->getParent(), nullptr);
        if (result == drawing::DrawingColorPickerResultOK) {
            EXPECT_EQ(panel->getMeasParam().fontColor, engine::Color3B(0, 104, 183));
            // The report, 0x5100 in decimal, comes with the accepted colour. The Cancel round
            // shows that opening the picker alone reports nothing.
            EXPECT_EQ(recorder.calls, (std::vector<std::string>{"sub 20736"}));
        } else {
            EXPECT_EQ(panel->getMeasParam().fontColor, engine::Color3B(0, 0, 0));
            EXPECT_TRUE(recorder.calls.empty());
        }
    }
}

// --- Picture source picker and stamp words ----------------------------------------

template <typename T>
void collect(engine::Node* node, std::vector<T*>& out) {
    // Adds the node before its children, so the results come in tree order. The cast also accepts
    // classes derived from T.
    if (auto* hit = dynamic_cast<T*>(node)) out.push_back(hit);
    for (engine::Node* child : node->getChildren()) collect(child, out);
}

TEST_F(EditorDialogsTest, PicturePickerShowsTheModeCaptionOverItsPalletOfTwoSources) {
    auto* picker = drawing::DrawingImagePicker::create();
    ASSERT_NE(picker, nullptr);
    scene->addChild(picker);
    run(0.3);
    std::vector<engine::Label*> labels;
    collect(picker, labels);
    std::vector<std::string> texts;
    for (engine::Label* l : labels) texts.push_back(l->getString());
    // The picker may hold other labels too, so the caption is searched for among them and not
    // expected at a fixed place.
    EXPECT_NE(std::find(texts.begin(), texts.end(), btframework::LocalizedString::getString("scene.modeselection")),
              texts.end());
    // The sources sit on two plates in the pallet's one-row list.
    ASSERT_NE(picker->pallet, nullptr);
    std::vector<engine::ui::ListView*> lists;
    collect(picker->pallet, lists);
    ASSERT_EQ(lists.size(), 1u);
    std::vector<engine::Node*> plates;
    // The lambda calls itself, so it needs a named std::function that it can capture by reference.
    std::function<void(engine::Node*)> walk = [&](engine::Node* n) {
        if (n->getTag() == drawing::DrawingImagePallet::TAG_PLATE) plates.push_back(n);
        for (engine::Node* c : n->getChildren()) walk(c);
    };
    walk(lists[0]);
    ASSERT_EQ(plates.size(), 2u);
    EXPECT_LT(plates[0]->getPositionX(), plates[1]->getPositionX());
    // The order matches the plates from left to right. Looking each button up inside its own plate
    // proves that the library comes first.
    const int expected[] = {drawing::DrawingImagePallet::TAG_LIBRARY, drawing::DrawingImagePallet::TAG_CAMERA};
    const char* asked[] = {"showImageUI", "showCameraUI"};
    for (int i = 0; i < 2; ++i) {
        auto* source = dynamic_cast<engine::ui::Button*>(plates[static_cast<size_t>(i)]->getChildByTag(expected[i]));
        ASSERT_NE(source, nullptr) << i;
        EXPECT_EQ(source->getContentSize(), plates[static_cast<size_t>(i)]->getContentSize());
        picker->pallet->touchButtonCallback_ModeSelection(source, Touch::ENDED);
        // The host records the requests one after another, so the latest one belongs to the button
        // just pressed.
        EXPECT_EQ(phone->host->actions().back().method, asked[i]);
    }
    EXPECT_NE(picker->getParent(), nullptr) << "the picker stays until a picture comes";
}

TEST_F(EditorDialogsTest, StampWordsAreDrawnInTheStampFontWithAWhiteOutline) {
    auto* panel = DrawingControlPanel::create(engine::Rect(240, 0, 240, 752), nullptr);
    ASSERT_NE(panel, nullptr);
    scene->addChild(panel);
    // The stamp buttons exist only after their tab is open, and tag 0x1400 opens type 0x400.
    panel->touchButtonCallback(panel->getChildByTag(0x1400), Touch::ENDED);
    ASSERT_EQ(panel->getOpenTabTag(), 0x400);
    // The words have the tags 0 to 13. The label is a child of its button and is found by name, so
    // its own tag does not matter.
    for (int j = 0; j < 14; ++j) {
        SCOPED_TRACE(j);
        auto* button = dynamic_cast<engine::ui::Button*>(panel->getToolPanel()->getChildByTag(j));
        ASSERT_NE(button, nullptr);
        auto* word = dynamic_cast<engine::Label*>(button->getChildByName(DrawingControlPanel::STAMP_WORD_NAME));
        ASSERT_NE(word, nullptr);
        EXPECT_EQ(word->getFontFile(), "fonts/TanukiMagic.ttf");
        EXPECT_TRUE(word->isOutlineEnabled());
        EXPECT_FLOAT_EQ(word->getOutlineSize(), 1);
    }
    // The loop has already proved that button 10 exists, because a failed ASSERT there would have
    // ended the test.
    auto* ok = dynamic_cast<engine::Label*>(
        panel->getToolPanel()->getChildByTag(10)->getChildByName(DrawingControlPanel::STAMP_WORD_NAME));
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->getString(), "OK");
    EXPECT_EQ(ok->getTextColor(), engine::Color4B(0, 255, 0, 255));
}

} // namespace
