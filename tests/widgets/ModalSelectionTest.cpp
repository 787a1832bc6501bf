// The single-choice list: cell pictures by position, the disabled current
// cell, taps reported at once, OK and Cancel answers.

#include "widgets/ModalSelection.h"
#include "widgets/DialogFixture.h"

namespace widgetstest {
namespace {

using btframework::ModalSelection;

// Keeps the immediate tap reports and the closing answer in separate lists, so a test can tell the
// two calls apart. The dialog gets a pointer to this object, so the object must live as long as
// the dialog uses it.
class Choices : public btframework::ModalSelectionDelegate {
public:
    explicit Choices(std::vector<std::string> texts, int current) : texts(std::move(texts)), current(current) {}
    int getSelectionCount(const ModalSelection*) override { return static_cast<int>(texts.size()); }
    std::string getSelectionText(const ModalSelection*, int i) override { return texts[i]; }
    // Taps leave current as it was, so the choice that moves on screen is the dialog's own.
    int getSelectionIndex(const ModalSelection*) override { return current; }
    void setSelectionIndex(const ModalSelection*, int i) override { answers.push_back(i); }
    void onChangeSelectionIndex(const ModalSelection*, int i) override { taps.push_back(i); }
    std::vector<std::string> texts;
    int current;
    std::vector<int> answers;
    std::vector<int> taps;
};

class ModalSelectionTest : public DialogFixture {
protected:
    ModalSelection* open(Choices& choices, int tag = 7) {
        ModalSelection* dialog = ModalSelection::create("Range", tag, &choices);
        scene->addChild(dialog);
        settle();
        return dialog;
    }
    // Cells carry their position as tag, in the same panel where the OK and Cancel tags are looked
    // up.
    static engine::ui::Button* cell(ModalSelection* dialog, int i) {
        return buttonTagged(dialog->getChildByName("bg"), i);
    }
};

TEST_F(ModalSelectionTest, CellPicturesFollowThePosition) {
    struct Case {
        int count;
        std::vector<std::string> pictures;
    } cases[] = {
        {1, {"devsup_cell_top_0.png"}},
        {2, {"devsup_cell_top_0.png", "devsup_cell_bottom_0.png"}},
        {4,
         {"devsup_cell_top_0.png", "devsup_cell_center_0.png", "devsup_cell_center_0.png", "devsup_cell_bottom_0.png"}},
    };
    // With one cell, position 0 is both first and last, and the top picture wins. With four,
    // positions 1 and 2 take the centre picture.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        for (int i = 0; i < c.count; ++i) EXPECT_EQ(ModalSelection::cellPicture(i, c.count), c.pictures[i]);
    }
}

TEST_F(ModalSelectionTest, TapsMoveTheChoiceAndOkOrCancelAnswer) {
    // OK without a tap answers 1, the position passed as current; after taps on 0 and 2 it answers
    // the last one, 2. Cancel answers -2 through the same delegate call, a value no position can
    // have.
    struct Case {
        const char* label;
        std::vector<int> taps;
        int closeTag;
        int answer;
    } cases[] = {
        {"OK without a tap", {}, ModalSelection::OK_TAG, 1},
        {"OK after taps", {0, 2}, ModalSelection::OK_TAG, 2},
        {"Cancel after a tap", {2}, ModalSelection::CANCEL_TAG, -2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Choices choices({"Auto", "400 V", "1000 V"}, 1);
        ModalSelection* dialog = open(choices);
        EXPECT_EQ(dialog->getTag(), 7);
        engine::Node* panel = dialog->getChildByName("bg");
        ASSERT_NE(panel, nullptr);
        EXPECT_FLOAT_EQ(panel->getContentSize().width, 408);
        EXPECT_FLOAT_EQ(panel->getContentSize().height, 48 + 48 * 3 + 52 + 8);
        EXPECT_FALSE(cell(dialog, 1)->isEnabled()); // the current choice cannot be tapped
        // A tapped cell is disabled at once, so a case must not tap the same cell twice running or
        // begin with cell 1.
        for (int t : c.taps) {
            tap(cell(dialog, t));
            EXPECT_FALSE(cell(dialog, t)->isEnabled());
        }
        EXPECT_EQ(choices.taps, c.taps);
        if (!c.taps.empty()) {
            EXPECT_TRUE(cell(dialog, 1)->isEnabled());
        }
        tap(buttonTagged(panel, c.closeTag));
        EXPECT_EQ(choices.answers, std::vector<int>{c.answer});
        EXPECT_EQ(dialog->getParent(), nullptr);
        // Nothing in the test retains the dialog, so its pointer is read before these frames run
        // and not after.
        run(0.05f);
    }
}

} // namespace
} // namespace widgetstest
