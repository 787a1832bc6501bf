/*
 * Shows the stored phrases one group at a time and lets the user add, change, delete and reorder
 * them. ReportManager holds the phrases; the list is only a view, so each change goes to the store
 * first and redrawList then rebuilds the rows. A row's tag carries its phrase's seq, and the
 * current group and mode decide which rows and which row buttons appear. A tap on a row opens an
 * edit box over it, whose text reaches the store in a scheduled commit. Saving to and loading from
 * files run through child dialogs that report back through their closing callbacks.
 */
#include "report/FormPhraseEditor.h"

#include <algorithm>
#include <cstdio>

#include "core/NativeInterface.h"
#include "engine/FileUtils.h"
#include "engine/JumpBy.h"
#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/Scale9Sprite.h"
#include "engine/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ListView.h"
#include "report/FormPhraseImporter.h"
#include "report/PhraseInfo.h"
#include "report/PhraseListKit.h"
#include "report/ReportManager.h"
#include "widgets/CommentEditor.h"
#include "widgets/DialogKit.h"
#include "widgets/MessageBox.h"
#include "widgets/TextFilter.h"

namespace btframework {

using engine::Size;
using engine::Vec2;
using TouchType = engine::ui::Widget::TouchEventType;

namespace {

// The pictures of a group's tab and rows (normal, pressed), by group 1 to 4.
struct GroupPictures {
    // Serves the rows and also, at half size, as the mark on the group's tab.
    const char* normal;
    // Also the tab's disabled picture, which marks the open group, and the background of the edit
    // box.
    const char* pressed;
};
constexpr GroupPictures GROUP_PICTURES[FormPhraseEditor::GROUPS] = {
    {"frase_e60012.png", "frase_e60012_act.png"},
    {"frase_f39800.png", "frase_f39800_act.png"},
    {"frase_1d2088.png", "frase_1d2088_act.png"},
    {"frase_009944.png", "frase_009944_act.png"},
};
// Group 3 gives entry 2; a group outside 1 to 4 falls back to the first entry, so the index stays
// inside the table.
const GroupPictures& picturesOf(int group) { return GROUP_PICTURES[(group >= 1 && group <= 4 ? group : 1) - 1]; }

// Header buttons, right to left: tag, pictures (normal, pressed, disabled),
// and the centre's distance from the panel's right edge as a + b h + c s,
// written here as (h multiples, extra s) beyond the first 4 s + h / 2.
struct HeaderButton {
    int tag;
    const char* normal;
    const char* pressed;
    const char* disabled;
    float heights; // whole button heights before this one
    float gaps;    // extra 8 s gaps before this one
};
// With s = 1 and h = 40 the centres lie 24, 64, 112 and 152 from the right edge: the two mode
// buttons touch, and the single extra gap of 8 sets save and load apart from them.
constexpr HeaderButton HEADER_BUTTONS[] = {
    {FormPhraseEditor::MODE_DELETE, "edit_del0.png", "edit_del1.png", "edit_del1.png", 0, 0},
    {FormPhraseEditor::MODE_MOVE, "edit_move0.png", "edit_move1.png", "edit_move1.png", 1, 0},
    {FormPhraseEditor::TAG_SAVE, "edit_save.png", "", "", 2, 1},
    {FormPhraseEditor::TAG_LOAD, "edit_open.png", "", "", 3, 1},
};

constexpr float TAB_SIZE = 24; // unscaled
// The move buttons, each as wide as the row is high (24 / s), side by side
// at the row's right end without overlapping.
constexpr float ROW_UP_FROM_RIGHT = 36;   // over s
constexpr float ROW_DOWN_FROM_RIGHT = 12; // over s
constexpr float ROW_DEL_FROM_RIGHT = 16;  // over s
constexpr float JUMP_TIME = 1.0f;
constexpr float JUMP_HEIGHT = 5;
constexpr int JUMPS = 5;

std::string withoutLineBreaks(const std::string& text) { return TextFilter::remove(text, "\r\n"); }

} // namespace

FormPhraseEditor* FormPhraseEditor::create(FormPhraseEditorDelegate* receiver) {
    return engine::createAutoreleased<FormPhraseEditor>(receiver);
}

// tm counts years from 1900 and months from 0, so year 124, month 0, day 5 at 9:07:03 gives the
// stamp "_2024-01-05-09-07-03", put after the translated default name.
std::string FormPhraseEditor::defaultFileName(const tm& t) {
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "_%d-%02d-%02d-%02d-%02d-%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                  t.tm_hour, t.tm_min, t.tm_sec);
    return DialogKit::text("phraseeditor.default") + stamp;
}

std::string FormPhraseEditor::filePathFor(const std::string& typed) {
    const std::string name = TextFilter::remove(typed, TextFilter::FILE_NAME);
    // An empty result tells the caller that nothing usable was typed; CommentEditorClosing then
    // shows a message instead of writing.
    if (name.empty() || name == "." || name == "..") return "";
    return FormPhraseImporter::folder() + name + ".json";
}

bool FormPhraseEditor::init(FormPhraseEditorDelegate* receiver) {
    if (!ModalLayer::init(STANDARD_COLOUR)) return false;
    delegate = receiver;
    // Set before the header buttons and the first redrawList, which both read it. The editor
    // therefore starts with the move button disabled and the up and down buttons visible.
    mode = MODE_MOVE;
    const float s = DialogKit::scale();
    const Size panelSize(640 * s + 8 * s, 400 * s + 52 * s + 8);
    PhraseListKit::Frame frame =
        PhraseListKit::build(panelSize, "FormPhraseEditor.title", TAB_SIZE, TAG_CLOSE,
                             [this](engine::Ref* sender, TouchType type) { touchButtonCallback(sender, type); });
    // Both must be stored before redrawList runs: it finds the tabs through panel_ and fills
    // list_.
    panel_ = frame.panel;
    list_ = frame.list;

    // Header buttons, each as wide as the header is high, centred on the title.
    const float h = frame.titleHeight + 8 * s;
    // The title's middle lies h / 2 below the panel's top, since h is the title height plus 4 s
    // above and below.
    const float titleY = panelSize.height - (4 * s + frame.titleHeight / 2);
    for (const HeaderButton& spec : HEADER_BUTTONS) {
        engine::ui::Button* b = engine::ui::Button::create(spec.normal, spec.pressed, spec.disabled);
        const float w = b->getContentSize().width;
        // The picture's own width sets the scale, so a 60 wide picture with h = 30 is halved. A
        // width of 0 is left unscaled to avoid the division.
        if (w > 0) b->setScale(h / w);
        b->setTag(spec.tag);
        b->setPosition(Vec2(panelSize.width - (4 * s + spec.heights * h + spec.gaps * 8 * s + h / 2), titleY));
        b->addTouchEventListener([this](engine::Ref* sender, TouchType type) { touchButtonCallback(sender, type); });
        // A disabled mode button shows its pressed picture and so marks the active mode.
        b->setEnabled(spec.tag != mode);
        panel_->addChild(b, 1);
    }

    // Group tabs in a column at the body's left, reacting on touch-down.
    const float bodyTop = panelSize.height - frame.bodyTop;
    for (int g = 1; g <= GROUPS; ++g) {
        engine::ui::Button* tab = engine::ui::Button::create("button_0.png", "button_0.png", picturesOf(g).pressed);
        tab->setScale9Enabled(true);
        tab->setContentSize(Size(TAB_SIZE, TAB_SIZE));
        tab->setName("btn" + std::to_string(g));
        tab->setTag(g);
        // With s = 1 the centres are at x = 16, and 12, 36, 60 and so on below the body's top: the
        // tabs stand edge to edge.
        tab->setPosition(Vec2(4 * s + TAB_SIZE / 2, bodyTop - TAB_SIZE / 2 - (g - 1) * TAB_SIZE));
        if (engine::Sprite* mark = engine::Sprite::create(picturesOf(g).normal)) {
            mark->setScale(0.5f);
            mark->setPosition(Vec2(TAB_SIZE / 2, TAB_SIZE / 2));
            tab->addChild(mark);
        }
        tab->addTouchEventListener(
            [this](engine::Ref* sender, TouchType type) { touchButtonIDCallback(sender, type); });
        panel_->addChild(tab, 1);
    }

    redrawList(1);
    DialogKit::present(this, frame.panel);
    return true;
}

// Gives nullptr before the panel exists or when the child with that tag is no button, so callers
// test the result.
engine::ui::Button* FormPhraseEditor::headerButton(int tag) {
    return panel_ ? dynamic_cast<engine::ui::Button*>(panel_->getChildByTag(tag)) : nullptr;
}

// A negative g redraws the current group after a change; 0 or a number above GROUPS opens group 1.
// The tabs and group are updated even without a list.
void FormPhraseEditor::redrawList(int g) {
    if (g < 0) g = group;
    if (g < 1 || g > GROUPS) g = 1;
    for (int t = 1; t <= GROUPS; ++t)
        if (auto* tab =
                panel_ ? dynamic_cast<engine::ui::Button*>(panel_->getChildByName("btn" + std::to_string(t))) : nullptr)
            tab->setEnabled(t != g);
    group = g;
    if (!list_) return;

    std::vector<PhraseInfo> phrases;
    ReportManager::getInstance()->getPhrase(group, nullptr, &phrases);
    list_->removeAllItems();
    const float s = DialogKit::scale();
    const GroupPictures& pictures = picturesOf(group);
    auto edit = [this](engine::Ref* sender, TouchType type) { touchButtonItemCallback(sender, type); };
    auto remove = [this](engine::Ref* sender, TouchType type) { touchButtonItemDelCallback(sender, type); };
    auto move = [this](engine::Ref* sender, TouchType type) { touchButtonItemMoveCallback(sender, type); };
    for (const PhraseInfo& phrase : phrases) {
        engine::ui::Layout* row =
            PhraseListKit::addRow(list_, phrase.seq, pictures.normal, pictures.pressed, phrase.phrase, true, edit);
        PhraseListKit::addRowButton(row, "frase_del.png", "del", phrase.seq, ROW_DEL_FROM_RIGHT / s, remove)
            ->setVisible(mode == MODE_DELETE);
        PhraseListKit::addRowButton(row, "frase_up.png", "up", phrase.seq, ROW_UP_FROM_RIGHT / s, move)
            ->setVisible(mode == MODE_MOVE);
        PhraseListKit::addRowButton(row, "frase_down.png", "down", phrase.seq, ROW_DOWN_FROM_RIGHT / s, move)
            ->setVisible(mode == MODE_MOVE);
    }
    // The row for a new phrase always comes last and has no move or delete buttons.
    // touchButtonItemMoveCallback relies on that place when it leaves the last item out.
    engine::ui::Layout* add = PhraseListKit::addRow(list_, TAG_NEW_ROW, "frase_new.png", "frase_new_act.png",
                                                    DialogKit::text("FormPhraseEditor.message1"), false, edit);
    if (engine::Label* label = PhraseListKit::rowLabel(add))
        label->setHorizontalAlignment(engine::TextHAlignment::CENTER);
}

// ---- buttons -----------------------------------------------------------------

void FormPhraseEditor::touchButtonCallback(engine::Ref* sender, TouchType type) {
    if (!DialogKit::isRelease(type)) return;
    const int tag = DialogKit::tagOf(sender);
    switch (tag) {
    case MODE_MOVE:
    case MODE_DELETE:
        // Disables the chosen mode's button and enables the other, so one of the two can be
        // pressed at any time.
        for (int t : {MODE_MOVE, MODE_DELETE})
            if (engine::ui::Button* b = headerButton(t)) b->setEnabled(t != tag);
        mode = tag;
        redrawList(-1);
        return;
    case TAG_LOAD:
        if (FormPhraseImporter* importer = FormPhraseImporter::create(this)) addChild(importer, 20);
        return;
    case TAG_SAVE: {
        const std::time_t now = std::time(nullptr);
        tm local{};
        localtime_r(&now, &local);
        if (CommentEditor* editor = CommentEditor::createSingle(
                defaultFileName(local), DialogKit::text("phraseeditor.caption"), this, "phraseeditor.title"))
            addChild(editor, 20);
        return;
    }
    default:
        // Any other tag is passed on as the dialog's result. The delegate can keep the editor open
        // by returning false; without a delegate it closes.
        if (!delegate || delegate->FormPhraseEditorClosing(this, static_cast<FormPhraseEditorResult>(tag))) close();
        return;
    }
}

void FormPhraseEditor::touchButtonIDCallback(engine::Ref* sender, TouchType type) {
    if (type != TouchType::BEGAN) return;
    // The tab's tag is its group number, set in init.
    redrawList(DialogKit::tagOf(sender));
}

void FormPhraseEditor::touchButtonItemCallback(engine::Ref* sender, TouchType type) {
    if (!DialogKit::isRelease(type)) return;
    auto* button = dynamic_cast<engine::ui::Button*>(sender);
    if (!button) return;
    const int t = button->getTag();
    // A negative tag means a phrase that does not exist yet, so the box starts empty.
    const std::string start = t >= 0 ? ReportManager::getInstance()->getPhrase(t) : std::string();
    const float s = DialogKit::scale();

    engine::ui::EditBox* box =
        engine::ui::EditBox::create(button->getContentSize(), engine::Scale9Sprite::create(picturesOf(group).pressed));
    if (!box) return;
    box->setScale(s);
    box->setFont(DialogKit::BODY_FONT, 20);
    box->setFontColor(engine::Color3B(255, 255, 255));
    box->setMaxLength(MAX_TEXT);
    box->setReturnType(engine::ui::EditBox::KeyboardReturnType::DONE);
    box->setInputMode(engine::ui::EditBox::InputMode::SINGLE_LINE);
    box->setDelegate(this);
    box->setText(start);
    // commit reads this tag to choose between changing a phrase and creating one.
    box->setTag(t); // the row it edits
    const Size size = button->getContentSize();
    // The button sits in the scrolled list while the box is a child of this layer, so the button's
    // centre goes through world coordinates to put the box exactly over the row.
    box->setPosition(convertToNodeSpace(button->convertToWorldSpace(Vec2(size.width / 2, size.height / 2))));
    addChild(box, 10);
    editBox_ = box;
    box->openKeyboard();
}

void FormPhraseEditor::touchButtonItemDelCallback(engine::Ref* sender, TouchType type) {
    if (!DialogKit::isRelease(type)) return;
    // The tag is read before redrawList, which takes away the row that holds the pressed button.
    ReportManager::getInstance()->deletePhrase(DialogKit::tagOf(sender));
    redrawList(-1);
}

// Moves a phrase by swapping texts with its neighbour; the seq numbers stay where they are. With
// seq 5 "a" above seq 8 "b", down on the first leaves 5 "b" and 8 "a".
void FormPhraseEditor::touchButtonItemMoveCallback(engine::Ref* sender, TouchType type) {
    if (!DialogKit::isRelease(type) || !list_) return;
    auto* node = dynamic_cast<engine::Node*>(sender);
    if (!node) return;
    const auto& items = list_->getItems();
    if (items.size() <= 1) return;
    const int t = node->getTag();
    // Index of the row for new phrases, which is no partner for a swap. With three phrases last is
    // 3, so down on index 2 gives j = 3 and stops, as does up on index 0 with j = -1.
    const int last = static_cast<int>(items.size()) - 1;
    int i = -1;
    for (int k = 0; k < last; ++k)
        if (items.at(k)->getTag() == t) i = k;
    if (i < 0) return;
    const int j = node->getName() == "up" ? i - 1 : i + 1;
    if (j < 0 || j >= last) return;

    ReportManager* store = ReportManager::getInstance();
    const int seqI = items.at(i)->getTag();
    const int seqJ = items.at(j)->getTag();
    // Both texts are read before either is written, otherwise the first write would overwrite the
    // one still needed.
    const std::string textI = store->getPhrase(seqI);
    const std::string textJ = store->getPhrase(seqJ);
    store->setPhrase(seqJ, textI);
    store->setPhrase(seqI, textJ);
    redrawList(-1);

    // The moved text bounces in its new place, which scrolls to the middle.
    if (j < static_cast<int>(list_->getItems().size())) {
        if (engine::Label* label = PhraseListKit::rowLabel(list_->getItems().at(j)))
            label->runAction(engine::JumpBy::create(JUMP_TIME, Vec2(0, 0), JUMP_HEIGHT, JUMPS));
        list_->jumpToItem(static_cast<std::size_t>(j), Vec2(0.5f, 0.5f), Vec2(0.5f, 0.5f));
    }
}

// ---- editing in place ------------------------------------------------------------

void FormPhraseEditor::editBoxEditingDidBegin(engine::ui::EditBox*) {}

// Runs the final text through the same filter as each change while typing.
void FormPhraseEditor::editBoxEditingDidEnd(engine::ui::EditBox* box) { editBoxTextChanged(box, box->getText()); }

void FormPhraseEditor::editBoxTextChanged(engine::ui::EditBox* box, const std::string& text) {
    const std::string kept = withoutLineBreaks(text);
    // Set back only when the filter took something out, which leaves the box alone during ordinary
    // typing.
    if (kept != text) box->setText(kept);
}

void FormPhraseEditor::editBoxReturn(engine::ui::EditBox* box) {
    // Kept until the commit runs (or the editor goes first).
    box->retain();
    committing_.push_back(box);
    // The box is not removed inside its own callback; a delay of 0 hands that to the scheduler.
    scheduleOnce([this, box](float) { commit(box); }, 0, "editbox");
}

// Stores the text, then removes the box and gives back the reference taken in editBoxReturn. Empty
// text changes nothing: an existing phrase keeps its old words and no new one is created.
void FormPhraseEditor::commit(engine::ui::EditBox* box) {
    const auto kept = std::find(committing_.begin(), committing_.end(), box);
    if (kept == committing_.end()) return;
    // Taken off the list before the release below, so the destructor cannot release the same
    // reference again.
    committing_.erase(kept);
    const int t = box->getTag();
    const std::string x = withoutLineBreaks(box->getText());
    ReportManager* store = ReportManager::getInstance();
    if (!x.empty()) {
        if (t < 0) {
            store->createPhrase(group, x);
        } else {
            store->setPhrase(t, x);
        }
    }
    box->removeFromParent();
    if (editBox_ == box) editBox_ = nullptr;
    // Comes after the last use of box: removeFromParent drops the parent's reference, and this one
    // may be the last.
    box->release();
    redrawList(-1);
}

FormPhraseEditor::~FormPhraseEditor() {
    // Boxes still listed here never had their commit run, so the reference from editBoxReturn is
    // given back now and their text is not stored.
    for (engine::ui::EditBox* box : committing_) box->release();
}

// ---- the two dialogs this editor opens -------------------------------------------

bool FormPhraseEditor::CommentEditorClosing(CommentEditor* editor, CommentEditorResult result) {
    if (result != CommentEditorResultOK || !editor) return true;
    std::string path = filePathFor(editor->comment1);
    if (path.empty()) {
        addChild(MessageBox::create(DialogKit::text("FormPhraseEditor.message4"),
                                    DialogKit::text("FormPhraseEditor.message3"), MessageBox::OK, nullptr),
                 30);
        return true;
    }
    // A write that fails is said so, never reported as saved.
    const bool written =
        engine::FileUtils::getInstance()->writeStringToFile(ReportManager::getInstance()->exportPhrases(), path);
    // Only a file that was written completely is handed on for syncing.
    if (written) NativeInterface::syncFile(path);
    addChild(MessageBox::create(DialogKit::text(written ? "FormPhraseEditor.message2" : "FormPhraseEditor.message5"),
                                DialogKit::text("FormPhraseEditor.message3"), MessageBox::OK, nullptr),
             30);
    return true;
}

bool FormPhraseEditor::FormPhraseImporterClosing(FormPhraseImporter*, FormPhraseImporterResult result) {
    // Loading can change the phrases of the group on show, so the rows are read again; with any
    // other result they stay as they are.
    if (result == FormPhraseImporterResultLoaded) redrawList(-1);
    return true;
}

} // namespace btframework
