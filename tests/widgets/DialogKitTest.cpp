// Text buttons on "button_0.png": their titles stay inside the frame's
// insets, in Japanese ("キャンセル") and at the phone's UI scale as at others.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DialogFixture.h"
#include "engine/Label.h"
#include "widgets/CommentEditor.h"
#include "widgets/DialogKit.h"
#include "widgets/IntervalSelector.h"
#include "widgets/MessageBox.h"
#include "widgets/ModalMenu.h"

namespace widgetstest {
namespace {

using btframework::DialogKit;

class DialogKitTest : public DialogFixture {
protected:
    // The width a button's title takes as drawn (at its rendering size).
    static float drawnWidth(engine::ui::Button* button) {
        engine::Label* title = button->getTitleRenderer();
        engine::Label* measure =
            engine::Label::createWithTTF(title->getString(), title->getFontFile(), title->getRenderingFontSize());
        return measure ? measure->getContentSize().width : 0;
    }
};

TEST_F(DialogKitTest, ButtonTitlesStayInsideTheFrameInsets) {
    useJapanese();
    for (float s : {450.0f / 640, 1.0f, 1.5f}) {
        SCOPED_TRACE(s);
        AppShell::scale = s;
        std::vector<btframework::ModalLayer*> dialogs = {
            btframework::MessageBox::create("?", "", 3, nullptr), // Yes, No, Cancel
            btframework::CommentEditor::createSingle("", "", nullptr, "scene.commentinput"),
            btframework::IntervalSelector::create(IntervalSelectorResult5s, nullptr),
        };
        btframework::ModalMenu* menu = btframework::ModalMenu::create(nullptr);
        menu->addMenuItem("edit.png", DialogKit::text("modalmenu.del_record"), -114);
        dialogs.push_back(menu);
        for (auto* dialog : dialogs) scene->addChild(dialog);
        settle();
        int titled = 0;
        for (auto* dialog : dialogs) {
            std::vector<engine::Rect> placed;
            for (engine::ui::Button* button : buttonsOf(dialog)) {
                if (button->getTitleText().empty()) continue;
                SCOPED_TRACE(button->getTitleText());
                ++titled;
                // A grown button does not reach into its neighbour.
                const engine::Rect box = worldRect(button);
                for (const engine::Rect& other : placed) EXPECT_FALSE(box.intersectsRect(other));
                placed.push_back(box);
                EXPECT_LE(drawnWidth(button),
                          button->getContentSize().width - 2 * DialogKit::BUTTON_TEXT_INSET + 0.01f);
                // No shrinking needed for these words.
                EXPECT_FLOAT_EQ(button->getTitleRenderer()->getRenderingFontSize(), button->getTitleFontSize());
            }
            dialog->close();
        }
        EXPECT_GE(titled, 8);
    }
}

} // namespace
} // namespace widgetstest
