/*
 * Lays out the bar above the sheet and keeps its buttons in step with the link and the export.
 * init places everything once, in pixels scaled by s; afterwards showFileInfo replaces one button,
 * showLink switches visibility and setExportBusy switches enabling. These calls find their buttons
 * by name or tag, so both must stay as addButton set them. Taps of every button go through the one
 * headerButton action, which tells them apart by tag.
 */
#include "screens/SheetHeader.h"

#include <algorithm>

#include "engine/Application.h"
#include "engine/CreateWith.h"
#include "engine/Label.h"
#include "engine/Sprite.h"
#include "engine/ui/Button.h"
#include "screens/SceneCommons.h"
#include "screens/ScreenWidgets.h"

namespace btframework {

using engine::Size;
using engine::Vec2;
using TouchType = engine::ui::Widget::TouchEventType;

namespace {
const engine::Color4B HEADER_COLOUR{39, 49, 66, 255};
} // namespace

SheetHeader* SheetHeader::create(const SheetActions& actions, const Size& size, const Vec2& position, float s,
                                 const std::string& linkText) {
    return engine::createAutoreleased<SheetHeader>(actions, size, position, s, linkText);
}

int SheetHeader::linkTagOf(int status) {
    // States 2 and 3 share the connected button, so a change between them leaves the header as it
    // is.
    switch (status) {
    case 0: return TAG_LINK_DISCONNECTED;
    case 1: return TAG_LINK_CONNECTING;
    case 2:
    case 3: return TAG_LINK_CONNECTED;
    default: return 0;
    }
}

void SheetHeader::addButton(engine::ui::Button* b, int tag, const char* name) {
    b->setTag(tag);
    b->setName(name);
    b->setScale(s_);
    // The handler holds this, which works because the button is a child of the header. An empty
    // headerButton action makes the tap do nothing.
    ScreenWidgets::bind(b, [this](engine::Ref* sender, TouchType type) {
        if (actions_.headerButton) actions_.headerButton(sender, type);
    });
    addChild(b);
}

bool SheetHeader::init(const SheetActions& withActions, const Size& size, const Vec2& position, float s,
                       const std::string& linkText) {
    if (!LayerColor::initWithColor(HEADER_COLOUR, size.width, size.height)) return false;
    // Both members are set before the first addButton, which scales each button by s_.
    actions_ = withActions;
    s_ = s;
    setName(NAME);
    setPosition(position);
    const float width = size.width;
    const float mid = size.height / 2;
    engine::ui::Button* back1 = engine::ui::Button::create("back_0.png", "back_1.png");
    addButton(back1, TAG_BACK, "back1");
    back1->setAnchorPoint(Vec2(0, 0.5f));
    back1->setPosition(Vec2(8 * s, mid));
    engine::ui::Button* back2 = ScreenWidgets::textButton(SceneCommons::text("scene.back"), 22, Size(96, 48));
    addButton(back2, TAG_BACK, "back2");
    back2->setAnchorPoint(Vec2(0, 0.5f));
    back2->setPosition(Vec2(56 * s, mid));

    const bool android = engine::Application::getInstance() &&
                         engine::Application::getInstance()->getTargetPlatform() == engine::Platform::ANDROID;
    // The export buttons from the right end of their room: Excel (Android only), share.
    struct Export {
        int tag;
        const char* name;
        const char* picture;
    } exports[] = {{TAG_EXCEL, "excel", "excel"}, {TAG_SHARE, "export", "export"}};
    // right is the right edge of the next button and moves left by each button's scaled width.
    // With s 1 and pictures 48 wide, Excel ends at 318 and share at 270; without Excel the skip
    // leaves right alone and share ends at 318.
    float right = 318 * s;
    for (const Export& e : exports) {
        if (e.tag == TAG_EXCEL && !android) continue;
        const std::string picture = e.picture;
        engine::ui::Button* b = engine::ui::Button::create(picture + "_0.png", picture + "_1.png", picture + "_2.png");
        addButton(b, e.tag, e.name);
        b->setAnchorPoint(Vec2(1, 0.5f));
        b->setPosition(Vec2(right, mid));
        b->setEnabled(false);
        right -= b->getContentSize().width * s;
    }
    // Placed after the loop, when right is the left edge of the last export button.
    if (engine::Sprite* spinner = SceneCommons::createSpinner()) {
        spinner->setName("export-busy");
        spinner->setPosition(Vec2(right - 16 * s, mid));
        addChild(spinner);
    }
    engine::ui::Button* setup = engine::ui::Button::create("devsetup.png");
    addButton(setup, TAG_DEVICE_SETUP, "devsetup");
    // Stands 24 * s left of the link buttons, which are 320 wide before scaling. With width 1024
    // and s 1 they reach from 703 to 1023 and this centre is at 679.
    setup->setPosition(Vec2(width - 344 * s - 1, mid));
    setup->setEnabled(false);

    // The link buttons: the instrument's state, or "not selected".
    struct Link {
        int tag;
        const char* name;
        const char* picture;
        const char* icon;
    } links[] = {{TAG_LINK_DISCONNECTED, "dev1", "input_o", "disconnected.png"},
                 {TAG_LINK_CONNECTING, "dev2", "input_b", "connecting.png"},
                 {TAG_LINK_CONNECTED, "dev3", "input_g", "connected.png"}};
    auto linkButton = [&](const std::string& picture, int tag, const char* name, const std::string& text,
                          const engine::Color3B& colour) {
        engine::ui::Button* b = engine::ui::Button::create(picture + "_0.png", picture + "_1.png");
        b->setScale9Enabled(true);
        b->setContentSize(Size(320, 32));
        addButton(b, tag, name);
        b->setPosition(Vec2(width - 160 * s - 1, mid));
        if (engine::Label* label = ScreenWidgets::label(text, SceneCommons::TITLE_FONT, 20, colour)) {
            label->setPosition(Vec2(160, 16));
            b->addChild(label);
        }
        if (auto* search = engine::Sprite::create("search.png")) {
            search->setAnchorPoint(Vec2(1, 0.5f));
            search->setPosition(Vec2(312, 16));
            b->addChild(search);
        }
        return b;
    };
    // The three state buttons lie on the same spot, hidden until showLink picks one. Without a
    // link text they aren't built, and the "not selected" button is visible from the start.
    if (!linkText.empty()) {
        for (const Link& l : links) {
            engine::ui::Button* b = linkButton(l.picture, l.tag, l.name, linkText, engine::Color3B(255, 255, 255));
            // Connecting turns its 16 x 16 frames; the other states are still pictures.
            engine::Sprite* icon = l.tag == TAG_LINK_CONNECTING ? SceneCommons::createStripAnimation(l.icon, 16)
                                                                : engine::Sprite::create(l.icon);
            if (icon) {
                icon->setName("icon");
                icon->setPosition(Vec2(16, 16));
                b->addChild(icon);
            }
            b->setVisible(false);
        }
    } else {
        linkButton("input_r", TAG_LINK_NONE, "dev0", SceneCommons::text("scene.unselected"),
                   engine::Color3B(237, 28, 36));
    }
    return true;
}

void SheetHeader::showFileInfo(const std::string& name, const std::string& comment, bool enabled) {
    // The old button goes first, so repeated calls leave one "fileinfo" child for setExportBusy to
    // find.
    removeChildByName("fileinfo", true);
    const Size header = getContentSize();
    // The room between the export and setup buttons, divided by s_ because the button itself is
    // scaled. A header 1024 wide at scale 1 gives 332; centred at 488 the button spans 322 to 654,
    // just right of the export buttons' end at 318.
    const float width = (header.width - 48 * s_ - 640 * s_ - 4) / s_;
    engine::ui::Button* b = engine::ui::Button::create("input_0.png", "input_1.png");
    b->setScale9Enabled(true);
    b->setContentSize(Size(std::max(width, 64.0f), 40));
    b->setScale(s_);
    b->setName("fileinfo");
    b->setTag(TAG_FILE_INFO);
    b->setPosition(Vec2(header.width / 2 - 24 * s_, header.height / 2));
    // Taken from the caller, not from a running export: a busy state set earlier applied to the
    // button just removed.
    b->setEnabled(enabled);
    ScreenWidgets::bind(b, [this](engine::Ref* sender, TouchType type) {
        if (actions_.headerButton) actions_.headerButton(sender, type);
    });
    const Size box = b->getContentSize();
    auto line = [&](const std::string& text, float size, float y, const char* labelName) {
        // The text starts at 4 and may be box.width - 32 wide, which leaves 28 at the right for
        // the edit picture.
        if (engine::Label* label = ScreenWidgets::fittedLabel(text, SceneCommons::BODY_FONT, size,
                                                              engine::Color3B(255, 255, 255), box.width - 32)) {
            label->setName(labelName);
            label->setAnchorPoint(Vec2(0, 0.5f));
            label->setPosition(Vec2(4, y));
            b->addChild(label);
        }
    };
    // In the box height of 40 a name alone sits at 20; with a comment the name moves up to 28 and
    // the comment takes 9.
    if (comment.empty()) {
        line(name, 20, box.height / 2, "name");
    } else {
        line(name, 20, box.height - 12, "name");
        line(comment, 14, 9, "comment");
    }
    if (auto* edit = engine::Sprite::create("edit.png")) {
        edit->setAnchorPoint(Vec2(1, 0.5f));
        edit->setPosition(Vec2(box.width - 8, box.height / 2));
        b->addChild(edit);
    }
    addChild(b);
}

void SheetHeader::showLink(int status) {
    const int tag = linkTagOf(status);
    // linkShown_ is the last state shown, so a repeated state costs no search through the
    // children. Changing visibility leaves enabling alone: a button that appears during an export
    // is still disabled.
    if (tag == 0 || tag == linkShown_) return;
    linkShown_ = tag;
    for (int t : {TAG_LINK_DISCONNECTED, TAG_LINK_CONNECTING, TAG_LINK_CONNECTED})
        if (engine::Node* b = getChildByTag(t)) b->setVisible(t == tag);
}

void SheetHeader::setExportBusy(bool busy) {
    if (engine::Node* spinner = getChildByName("export-busy")) spinner->setVisible(busy);
    // Names that weren't built (Excel off Android, or the unused link buttons) are skipped. The
    // hidden link buttons are switched too. When busy ends, every button found is enabled, also
    // those that were built disabled.
    for (const char* name :
         {"back1", "back2", "export", "excel", "fileinfo", "devsetup", "dev0", "dev1", "dev2", "dev3"})
        if (auto* b = dynamic_cast<engine::ui::Widget*>(getChildByName(name))) b->setEnabled(!busy);
}

} // namespace btframework
