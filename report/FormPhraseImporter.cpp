/*
 * Builds a modal list of phrase files and turns taps into a load, a delete or a close. init makes
 * the panel and the hint, then redrawList fills the rows from a fresh folder listing, and a
 * confirmed delete runs it again. The file's name travels as a node name: from a row to
 * touchButtonCallback, and from a delete button through the message box to MessageBoxClosing.
 * Loading and closing both end in the receiver's answer, which decides whether the layer closes.
 */
#include "report/FormPhraseImporter.h"

#include <algorithm>

#include "core/BTDataManager.h"
#include "core/NativeInterface.h"
#include "engine/CreateWith.h"
#include "engine/FileUtils.h"
#include "engine/Label.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ListView.h"
#include "report/PhraseListKit.h"
#include "report/ReportManager.h"
#include "widgets/DialogKit.h"
#include "widgets/MessageBox.h"

namespace btframework {

using engine::Size;
using TouchType = engine::ui::Widget::TouchEventType;

namespace {
constexpr const char* SUFFIX = ".json";
constexpr std::size_t SUFFIX_LENGTH = 5;
constexpr float DELETE_FROM_RIGHT = 16;
const engine::Color4B HINT_COLOUR(170, 178, 190, 255);

// An empty name comes back for a null sender and for one that is not a Node, since dynamic_cast
// gives null for both.
std::string nameOf(engine::Ref* sender) {
    auto* node = dynamic_cast<engine::Node*>(sender);
    return node ? node->getName() : std::string();
}
} // namespace

FormPhraseImporter* FormPhraseImporter::create(FormPhraseImporterDelegate* receiver) {
    return engine::createAutoreleased<FormPhraseImporter>(receiver);
}

std::string FormPhraseImporter::folder() {
    return BTDataManager::getInstance(false)->getStorageRoot() + "report/phrases/";
}

bool FormPhraseImporter::init(FormPhraseImporterDelegate* receiver) {
    if (!ModalLayer::init(STANDARD_COLOUR)) return false;
    delegate = receiver;
    const float s = DialogKit::scale();
    PhraseListKit::Frame frame =
        PhraseListKit::build(Size(480 * s + 8 * s, 240 * s + 52 * s + 8), "FormPhraseImporter.title1", 0, TAG_CLOSE,
                             [this](engine::Ref* sender, TouchType type) { touchButtonCallback(sender, type); });
    list_ = frame.list;
    // The hint of an empty list, over its middle, in the rows' font.
    const Size area = list_->getContentSize() * list_->getScale();
    // When the label cannot be made, hint_ stays null and the list works without it; redrawList
    // tests for that.
    if ((hint_ = engine::Label::createWithTTF(DialogKit::text("FormPhraseImporter.message3"), DialogKit::TITLE_FONT,
                                              20 * s))) {
        hint_->setName(HINT_NAME);
        hint_->setTextColor(HINT_COLOUR);
        hint_->enableWrap(true);
        hint_->setOverflow(engine::Label::Overflow::SHRINK);
        // The floor of 1 keeps both dimensions positive when the margins are larger than the list
        // itself.
        hint_->setDimensions(std::max(area.width - 32 * s, 1.0f), std::max(area.height - 16 * s, 1.0f));
        hint_->setHorizontalAlignment(engine::TextHAlignment::CENTER);
        hint_->setVerticalAlignment(engine::TextVAlignment::CENTER);
        hint_->setPosition(list_->getPosition() + engine::Vec2(area.width / 2, area.height / 2));
        frame.panel->addChild(hint_, 3);
    }
    // Runs after the hint is attached, so that the first listing also decides whether the hint
    // shows.
    redrawList();
    DialogKit::present(this, frame.panel);
    return true;
}

void FormPhraseImporter::redrawList() {
    if (!list_) return;
    const std::string dir = folder();
    const std::vector<std::string> entries = engine::FileUtils::getInstance()->listFiles(dir);
    list_->removeAllItems();
    const float s = DialogKit::scale();
    auto load = [this](engine::Ref* sender, TouchType type) { touchButtonCallback(sender, type); };
    auto remove = [this](engine::Ref* sender, TouchType type) { touchButtonItemDelCallback(sender, type); };
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::string& path = entries[i];
        if (path.compare(0, dir.size(), dir) != 0) continue;
        const std::string name = path.substr(dir.size());
        // The length is tested first, because for a name under five characters the subtraction
        // would wrap round. "a.json" passes and is shown as "a".
        if (name.size() < SUFFIX_LENGTH || name.compare(name.size() - SUFFIX_LENGTH, SUFFIX_LENGTH, SUFFIX) != 0)
            continue;
        const std::string shown = name.substr(0, name.size() - SUFFIX_LENGTH);
        // The place in the unfiltered listing, so tags can have gaps. They are not negative, which
        // is how touchButtonCallback tells a row from TAG_CLOSE.
        const int tag = static_cast<int>(i);
        engine::ui::Layout* row =
            PhraseListKit::addRow(list_, tag, "frase_new.png", "frase_new_act.png", shown, true, load);
        PhraseListKit::rowButton(row)->setName(shown);
        // The distance is divided by s because the list is scaled by s: at s = 2, 8 list units
        // make 16 on the screen.
        PhraseListKit::addRowButton(row, "frase_del.png", "", tag, DELETE_FROM_RIGHT / s, remove)->setName(shown);
    }
    if (hint_) hint_->setVisible(list_->getItems().empty());
}

void FormPhraseImporter::touchButtonCallback(engine::Ref* sender, TouchType type) {
    if (!DialogKit::isRelease(type)) return;
    FormPhraseImporterResult result = FormPhraseImporterResultClose;
    if (DialogKit::tagOf(sender) >= 0) {
        result = FormPhraseImporterResultLoaded;
        const std::string path = folder() + nameOf(sender) + SUFFIX;
        engine::FileUtils* files = engine::FileUtils::getInstance();
        // A file that went away after the listing gives an empty text; importPhrases refuses that
        // as no JSON, so the user sees the same message as for a bad file.
        const std::string text = files->isFileExist(path) ? files->getStringFromFile(path) : std::string();
        // The store takes the whole file or nothing; a refused file is reported.
        if (!ReportManager::getInstance()->importPhrases(text) && getParent()) {
            if (MessageBox* box =
                    MessageBox::create(DialogKit::text("FormPhraseImporter.message1"),
                                       DialogKit::text("FormPhraseImporter.title2"), MessageBox::OK, nullptr))
                getParent()->addChild(box, getLocalZOrder() + 1);
        }
    }
    // A receiver that answers false keeps the importer open; without a receiver it closes.
    if (delegate && !delegate->FormPhraseImporterClosing(this, result)) return;
    close();
}

void FormPhraseImporter::touchButtonItemDelCallback(engine::Ref* sender, TouchType type) {
    if (!DialogKit::isRelease(type) || !getParent()) return;
    const std::string name = nameOf(sender);
    MessageBox* box = MessageBox::create(DialogKit::text("FormPhraseImporter.message2") + name,
                                         DialogKit::text("FormPhraseImporter.title3"), MessageBox::YES_NO, this);
    if (!box) return;
    // MessageBoxClosing rebuilds the file's path from this name, so the box must carry it before
    // it is shown.
    box->setName(name);
    getParent()->addChild(box, getLocalZOrder() + 1);
}

bool FormPhraseImporter::MessageBoxClosing(const MessageBox* box, MessageBoxResult result) {
    if (result != MessageBoxResultYes || !box) return true;
    std::string path = folder() + box->getName() + SUFFIX;
    engine::FileUtils::getInstance()->removeFile(path);
    NativeInterface::syncFile(path);
    // The folder is read again instead of dropping one row, so a file that could not be removed
    // stays listed.
    redrawList();
    return true;
}

} // namespace btframework
