#include "screens/SceneSpreadSheet.h"

#include <algorithm>

#include "core/AppShell.h"
#include "core/BTContext.h"
#include "core/BTDataManager.h"
#include "core/BTDevice.h"
#include "core/ModelDelegate.h"
#include "core/NativeInterface.h"
#include "core/ReportData.h"
#include "core/ReturnCode.h"
#include "core/WriteFailureNotice.h"
#include "engine/Application.h"
#include "engine/AudioEngine.h"
#include "engine/CreateWith.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/LayerColor.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"
#include "engine/ui/Button.h"
#include "report/ModalSheetSelector.h"
#include "report/ReportManager.h"
#include "screens/DeviceListView.h"
#include "screens/DeviceRSetupView.h"
#include "screens/PendingScreens.h"
#include "screens/SceneCommons.h"
#include "screens/SceneNewData.h"
#include "screens/SceneXlsxMenu.h"
#include "screens/ScreenWidgets.h"
#include "screens/SheetControlPanel.h"
#include "screens/SheetTabFooter.h"
#include "spreadsheet/Cell.h"
#include "spreadsheet/Sheet.h"
#include "spreadsheet/SpreadSheetView.h"
#include "widgets/FileInfoEditor.h"
#include "widgets/MessageBox.h"
#include "widgets/ModalBusy.h"
#include "widgets/PopupButtons.h"
#include "widgets/TextFilter.h"

namespace btframework {

using engine::Size;
using engine::Vec2;
using TouchType = engine::ui::Widget::TouchEventType;

namespace {
const engine::Color4B HEADER_COLOUR{39, 49, 66, 255};
const engine::Color4B CONTENTS_COLOUR{240, 240, 240, 255};
// The overlay while the sheet loads, and the one of a sheet switch.
constexpr const char* LOADING_NAME = "busy";
constexpr const char* BUSY_NAME = "waiting";
constexpr float WIDE_INSET = 24;
constexpr float WIDE_ASPECT = 1.9f;

void purgeCaches() {
    engine::TextureCache::getInstance().removeUnusedTextures();
    engine::SpriteFrameCache::getInstance().removeUnusedSpriteFrames();
}

// The report name up to its last "." (the whole name without one).
std::string baseName(const std::string& name) {
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}
std::string extension(const std::string& name) {
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos ? "" : name.substr(dot);
}
std::string trimComment(const std::string& text) {
    const char* junk = "; \t\v\r\n\"'";
    const std::size_t first = text.find_first_not_of(junk);
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(junk) - first + 1);
}

// The link button tag of a device's state; 0 for a state outside 0 to 3.
int linkTagOf(int status) {
    switch (status) {
    case 0: return SceneSpreadSheet::TAG_LINK_DISCONNECTED;
    case 1: return SceneSpreadSheet::TAG_LINK_CONNECTING;
    case 2:
    case 3: return SceneSpreadSheet::TAG_LINK_CONNECTED;
    default: return 0;
    }
}
} // namespace

SceneSpreadSheet* SceneSpreadSheet::createWithTemplateData(int templateSeq, int code) {
    return engine::createWith<SceneSpreadSheet>(
        [&](SceneSpreadSheet& screen) { return screen.initWithTemplateData(templateSeq, code); });
}

SceneSpreadSheet* SceneSpreadSheet::createWithReportData(ReportData* data, int code) {
    return engine::createWith<SceneSpreadSheet>(
        [&](SceneSpreadSheet& screen) { return screen.initWithReportData(data, code); });
}

SceneSpreadSheet::~SceneSpreadSheet() {
    builder_.disposeTemplate();
    if (report_) report_->release();
}

bool SceneSpreadSheet::initWithTemplateData(int seq, int code) {
    ReportManager* store = ReportManager::getInstance();
    const int reportSeq = store->createReport(seq);
    if (reportSeq <= 0) return false;
    store->getReport(reportSeq, &info);
    report_ = ReportData::create(info);
    if (!report_) return false;
    report_->retain();
    report_->flash();
    // The data lists show the new report on their next read, rebuilt from the
    // store then: a copy read now would miss the instrument chosen later and
    // write its empty fields back when it is opened.
    BTDataManager::getInstance(false)->appendData(report_);
    return initContents(info.TEMP_SEQ, info.SEQ, code);
}

bool SceneSpreadSheet::initWithReportData(ReportData* data, int code) {
    if (!data) return false;
    report_ = data;
    report_->retain();
    info = data->getInfo();
    return initContents(info.TEMP_SEQ, info.SEQ, code);
}

bool SceneSpreadSheet::initContents(int tempSeq, int reportSeq, int code) {
    AppShell::lockRotation(LOCK_LANDSCAPE);
    BTContext* ctx = BTContext::getInstance();
    ctx->setDeviceNoCheck(false);
    if (!ctx->beginTransaction(report_, code)) return false;
    context = ctx;
    returnCode_ = code;
    templateSeq_ = tempSeq;
    info.SEQ = reportSeq;
    exportBusy_ = true;
    if (!Scene::init()) return false;
    // The screen is kept as a picture: a frame paints only what changed.
    setUsesKeptSubtree(true);
    purgeCaches();

    s = AppShell::getDeviceTypeScale();
    engine::Director* director = engine::Director::getInstance();
    visible = director->getVisibleSize();
    origin_ = director->getVisibleOrigin();
    if (visible.width / visible.height > WIDE_ASPECT) {
        origin_.x += WIDE_INSET;
        visible.width -= 2 * WIDE_INSET;
        engine::LayerColor* strip =
            engine::LayerColor::create(engine::Color4B(0, 0, 0, 255), WIDE_INSET, director->getVisibleSize().height);
        strip->setPosition(Vec2(origin_.x + visible.width + WIDE_INSET, origin_.y));
        addChild(strip, 100);
    }
    headerHeight_ = 48 * s;
    // Sheet names that cannot be read count as none: no footer.
    sheetNames_.clear();
    ReportManager::getInstance()->getSheetNames(tempSeq, &sheetNames_);
    footerHeight_ = sheetNames_.size() >= 2 ? 48 * s : 0;
    const float contentsHeight = visible.height - headerHeight_ - footerHeight_;
    openViewSize_ = engine::Rect(0, 0, visible.width - PANEL_WIDTH, contentsHeight);
    closedViewSize_ = engine::Rect(0, 0, visible.width - SheetControlPanel::STRIP, contentsHeight);

    drawContents();
    measWindow_.attach(contents_, s, actions());
    panel_ = SheetControlPanel::create(
        engine::Rect(origin_.x + visible.width - PANEL_WIDTH, origin_.y + footerHeight_, PANEL_WIDTH, contentsHeight),
        this);
    if (panel_) addChild(panel_, 5);
    if (panel_ && context->model && context->device)
        panel_->setDeviceInfo(context->model->modelName, context->device->getSerialNo());
    drawHeader();
    if (footerHeight_ > 0) drawFooter();

    // The one keyboard input, hidden until the keyboard tool opens it.
    editBox = engine::ui::EditBox::create(Size(visible.width, 48 * s), "input_w.png");
    editBox->setPosition(Vec2(origin_.x + visible.width / 2, origin_.y + visible.height / 2));
    editBox->setContentSize(Size(visible.width, 64 * s));
    editBox->setFontName(SceneCommons::BODY_FONT);
    editBox->setFontSize(static_cast<int>(32 * s));
    editBox->setFontColor(engine::Color3B(0, 0, 0));
    editBox->setMaxLength(100);
    editBox->setReturnType(engine::ui::EditBox::KeyboardReturnType::DONE);
    editBox->setInputMode(engine::ui::EditBox::InputMode::ANY);
    editBox->setDelegate(this);
    editBox->setVisible(false);
    addChild(editBox, 10);

    schedule([this](float) { tick += 10; }, 0.01f, "updateTick");
    schedule([this](float dt) { updateContext(dt); }, 0.1f, "updateContext");
    scheduleUpdate();
    return true;
}

void SceneSpreadSheet::drawContents() {
    const Size size(visible.width, visible.height - headerHeight_ - footerHeight_);
    contents_ = engine::LayerColor::create(CONTENTS_COLOUR, size.width, size.height);
    contents_->setName("contents");
    contents_->setPosition(Vec2(origin_.x, origin_.y + footerHeight_));
    addChild(contents_);
    ModalBusy* busy = ModalBusy::create();
    busy->setName(LOADING_NAME);
    addChild(busy, 1);
    sheetView_ = spreadsheet::SpreadSheetView::create(closedViewSize_.size, templateSeq_, info.SEQ, [this] {
        if (spreadsheet::Sheet* sheet = sheetView_->getSheet()) sheet->_delegate = this;
        removeChildByName(LOADING_NAME, true);
        builder_.init(templateSeq_, info.SEQ);
        builder_.doExport();
        report_->flash();
        if (footer_) footer_->centreActiveTab();
    });
    if (!sheetView_) return;
    // A form that cannot be shown: say so and let the header's buttons lead away.
    sheetView_->setLoadFailedCallback([this] {
        removeChildByName(LOADING_NAME, true);
        const std::string text = SceneCommons::text("SceneSpreadSheet.loaderror");
        if (engine::Label* loading = sheetView_->getLoadingLabel()) loading->setString(text);
        addChild(MessageBox::create(text, SceneCommons::text("scene.confirm"), MessageBox::OK, nullptr), 20);
    });
    contents_->addChild(sheetView_);
}

void SceneSpreadSheet::drawHeader() {
    header = engine::LayerColor::create(HEADER_COLOUR, visible.width, headerHeight_);
    header->setName("header");
    header->setPosition(Vec2(origin_.x, origin_.y + visible.height - headerHeight_));
    addChild(header, 4);
    auto bindButton = [this](engine::ui::Button* b, int tag, const char* name) {
        b->setTag(tag);
        b->setName(name);
        b->setScale(s);
        ScreenWidgets::bind(b, [this](engine::Ref* sender, TouchType type) { touchButtonCallback(sender, type); });
        header->addChild(b);
        return b;
    };
    const float mid = headerHeight_ / 2;
    engine::ui::Button* back1 = bindButton(engine::ui::Button::create("back_0.png", "back_1.png"), TAG_BACK, "back1");
    back1->setAnchorPoint(Vec2(0, 0.5f));
    back1->setPosition(Vec2(8 * s, mid));
    engine::ui::Button* back2 = ScreenWidgets::textButton(SceneCommons::text("scene.back"), 22, Size(96, 48));
    bindButton(back2, TAG_BACK, "back2");
    back2->setAnchorPoint(Vec2(0, 0.5f));
    back2->setPosition(Vec2(56 * s, mid));

    const bool android = engine::Application::getInstance() &&
                         engine::Application::getInstance()->getTargetPlatform() == engine::Platform::ANDROID;
    float right = 318 * s;
    if (android) {
        engine::ui::Button* excel =
            bindButton(engine::ui::Button::create("excel_0.png", "excel_1.png", "excel_2.png"), TAG_EXCEL, "excel");
        excel->setAnchorPoint(Vec2(1, 0.5f));
        excel->setPosition(Vec2(right, mid));
        excel->setEnabled(false);
        right -= excel->getContentSize().width * s;
    }
    engine::ui::Button* share =
        bindButton(engine::ui::Button::create("export_0.png", "export_1.png", "export_2.png"), TAG_SHARE, "export");
    share->setAnchorPoint(Vec2(1, 0.5f));
    share->setPosition(Vec2(right, mid));
    share->setEnabled(false);
    right -= share->getContentSize().width * s;
    if (engine::Sprite* spinner = SceneCommons::createSpinner()) {
        spinner->setName("export-busy");
        spinner->setPosition(Vec2(right - 16 * s, mid));
        header->addChild(spinner);
    }
    engine::ui::Button* setup = bindButton(engine::ui::Button::create("devsetup.png"), TAG_DEVICE_SETUP, "devsetup");
    setup->setPosition(Vec2(visible.width - 344 * s - 1, mid));
    setup->setEnabled(false);

    // The link buttons: the instrument's state, or "not selected".
    const bool linked = context && context->model && context->device;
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
        bindButton(b, tag, name);
        b->setPosition(Vec2(visible.width - 160 * s - 1, mid));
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
    if (linked) {
        const std::string text = context->model->modelName + "-" + context->device->getSerialNo();
        for (const Link& l : links) {
            engine::ui::Button* b = linkButton(l.picture, l.tag, l.name, text, engine::Color3B(255, 255, 255));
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
    drawFileInfo();
    checkBTStatus();
}

void SceneSpreadSheet::drawFileInfo() {
    if (!header) return;
    header->removeChildByName("fileinfo", true);
    const float width = (visible.width - 48 * s - 640 * s - 4) / s;
    engine::ui::Button* b = engine::ui::Button::create("input_0.png", "input_1.png");
    b->setScale9Enabled(true);
    b->setContentSize(Size(std::max(width, 64.0f), 40));
    b->setScale(s);
    b->setName("fileinfo");
    b->setTag(TAG_FILE_INFO);
    b->setPosition(Vec2(visible.width / 2 - 24 * s, headerHeight_ / 2));
    b->setEnabled(!exportBusy_);
    ScreenWidgets::bind(b, [this](engine::Ref* sender, TouchType type) { touchButtonCallback(sender, type); });
    const std::string comment = trimComment(info.COMMENT);
    const Size box = b->getContentSize();
    auto line = [&](const std::string& text, float size, float y, const char* name) {
        if (engine::Label* label = ScreenWidgets::fittedLabel(text, SceneCommons::BODY_FONT, size,
                                                              engine::Color3B(255, 255, 255), box.width - 32)) {
            label->setName(name);
            label->setAnchorPoint(Vec2(0, 0.5f));
            label->setPosition(Vec2(4, y));
            b->addChild(label);
        }
    };
    if (comment.empty()) {
        line(baseName(info.NAME), 20, box.height / 2, "name");
    } else {
        line(baseName(info.NAME), 20, box.height - 12, "name");
        line(comment, 14, 9, "comment");
    }
    if (auto* edit = engine::Sprite::create("edit.png")) {
        edit->setAnchorPoint(Vec2(1, 0.5f));
        edit->setPosition(Vec2(box.width - 8, box.height / 2));
        b->addChild(edit);
    }
    header->addChild(b);
}

// ---- footer: one tab per sheet ------------------------------------------------

void SceneSpreadSheet::drawFooter() {
    int active = 0, row = 0, col = 0;
    ReportManager::getInstance()->getCursor(info.SEQ, &active, &row, &col);
    if (active < 0 || active >= static_cast<int>(sheetNames_.size())) active = 0;
    footer_ = SheetTabFooter::create(actions(), sheetNames_, active, Size(visible.width, footerHeight_), origin_, s);
    if (footer_) addChild(footer_, 4);
}

engine::ui::ScrollView* SceneSpreadSheet::getTabScroller() const {
    return footer_ ? footer_->getTabScroller() : nullptr;
}

engine::ui::Button* SceneSpreadSheet::getActiveTab() const { return footer_ ? footer_->getActiveTab() : nullptr; }

SheetActions SceneSpreadSheet::actions() {
    SheetActions a;
    a.showSheet = [this](int index, bool centre) { showSheet(index, centre); };
    a.openSheetSelector = [this] { openSheetSelector(); };
    a.enterText = [this](const std::string& text) {
        scheduleOnce([this, text](float) { commitText(text); }, 0, "value");
    };
    return a;
}

void SceneSpreadSheet::showSheet(int index, bool centre) {
    if (!sheetView_) return;
    // The new sheet replaces the cells of this one: what is being typed is
    // stored into its cell before.
    storeEditedCell(false);
    ModalBusy* busy = ModalBusy::create();
    busy->setName(BUSY_NAME);
    addChild(busy, 10);
    scheduleOnce(
        [this, index, centre](float) {
            removeChildByName(BUSY_NAME, true);
            storeEditedCell(false);
            sheetView_->createSheet(index);
            lastDirection_ = 0;
            if (spreadsheet::Sheet* sheet = sheetView_->getSheet()) sheet->_delegate = this;
            if (centre && footer_) footer_->centreActiveTab();
        },
        SHEET_SWITCH_DELAY, "changeSheet");
}

// ---- commits ---------------------------------------------------------------

void SceneSpreadSheet::setCellText(spreadsheet::Cell* cell, const std::string& text) {
    if (!cell) return;
    if (cell->_checkBox) {
        cell->_ticked = text == cell->_tickedText;
    } else {
        cell->_text = text;
    }
    cell->_textChanged = true;
    cell->_contentSet = true;
}

void SceneSpreadSheet::afterStore() {
    builder_.doExport();
    if (report_) report_->flash();
}

void SceneSpreadSheet::moveCursor() {
    spreadsheet::Sheet* sheet = sheetView_ ? sheetView_->getSheet() : nullptr;
    if (!sheet || !panel_) return;
    switch (panel_->direction) {
    case SheetControlPanel::DIRECTION_DOWN:
        sheet->_nextEnabled = true;
        sheet->setNextCell(false);
        break;
    case SheetControlPanel::DIRECTION_OFF: sheet->_nextEnabled = false; return;
    default:
        sheet->_nextEnabled = true;
        sheet->setNextCell(true);
        break;
    }
    sheetView_->focusToActiveCell(false);
}

void SceneSpreadSheet::commitText(const std::string& text) {
    spreadsheet::Sheet* sheet = sheetView_ ? sheetView_->getSheet() : nullptr;
    spreadsheet::Cell* cell = sheet ? sheet->getActiveCell() : nullptr;
    if (!cell) return;
    cell->beginUpdating();
    setCellText(cell, text);
    cell->endUpdating();
    sheetView_->syncCellContents();
    afterStore();
    moveCursor();
}

void SceneSpreadSheet::insertText(SheetControlPanel*, std::string text) {
    scheduleOnce([this, text](float) { commitText(text); }, 0, "insertText");
}

void SceneSpreadSheet::onOpenPanel(SheetControlPanel*) {
    if (sheetView_) sheetView_->setViewSize(openViewSize_.size);
}

void SceneSpreadSheet::onClosePanel(SheetControlPanel*) {
    if (sheetView_) sheetView_->setViewSize(closedViewSize_.size);
}

void SceneSpreadSheet::onPanelMenuTapped(SheetControlPanel*, int code) {
    spreadsheet::Sheet* sheet = sheetView_ ? sheetView_->getSheet() : nullptr;
    spreadsheet::Cell* cell = sheet ? sheet->getActiveCell() : nullptr;
    switch (code) {
    case SheetControlPanel::TOOL_CUT:
        if (!cell) return;
        clipboard_ = cell->getShownText();
        clipboardFilled_ = true;
        commitText("");
        return;
    case SheetControlPanel::TOOL_COPY:
        if (!cell) return;
        clipboard_ = cell->getShownText();
        clipboardFilled_ = true;
        return;
    case SheetControlPanel::TOOL_PASTE:
        if (clipboardFilled_) scheduleOnce([this](float) { commitText(clipboard_); }, 0, "Clipboard");
        return;
    case SheetControlPanel::TOOL_KEYBOARD: openKeyboard(); return;
    case SheetControlPanel::TOOL_ZOOM_OUT:
        if (sheetView_) sheetView_->zoomOut();
        return;
    case SheetControlPanel::TOOL_ZOOM_IN:
        if (sheetView_) sheetView_->zoomIn();
        return;
    default: return;
    }
}

void SceneSpreadSheet::placeEditBox(spreadsheet::Cell* cell) {
    const std::string& text = cell->getShownText();
    engine::Label* probe = engine::Label::createWithTTF(text.empty() ? "M" : text, SceneCommons::BODY_FONT,
                                                        static_cast<float>(static_cast<int>(32 * s)));
    const float height = (probe ? probe->getContentSize().height : 32 * s) + 8;
    editBox->setContentSize(Size(visible.width, height));
    const Vec2 lower = cell->convertToWorldSpace(Vec2(0, 0));
    editBox->setPosition(Vec2(editBox->getPosition().x, lower.y - height / 2));
}

void SceneSpreadSheet::openKeyboard() {
    spreadsheet::Sheet* sheet = sheetView_ ? sheetView_->getSheet() : nullptr;
    spreadsheet::Cell* cell = sheet ? sheet->getActiveCell() : nullptr;
    if (!cell) return;
    sheetView_->scrollToActiveCell(nullptr);
    editBox->setUserData(cell);
    editBox->setText(cell->getShownText());
    placeEditBox(cell);
    editBox->setVisible(true);
    editBox->openKeyboard();
}

void SceneSpreadSheet::editBoxTextChanged(engine::ui::EditBox* box, const std::string& text) {
    auto* cell = static_cast<spreadsheet::Cell*>(box->getUserData());
    spreadsheet::Sheet* sheet = sheetView_ ? sheetView_->getSheet() : nullptr;
    if (!cell || !sheet) return;
    sheet->beginUpdating();
    setCellText(cell, text);
    sheet->endUpdating();
    placeEditBox(cell);
}

void SceneSpreadSheet::editBoxReturn(engine::ui::EditBox*) {
    scheduleOnce([this](float) { storeEditedCell(true); }, 0, "editBoxReturn");
}

bool SceneSpreadSheet::isEditing() const { return editBox && editBox->getUserData() != nullptr; }

void SceneSpreadSheet::storeEditedCell(bool moveOn) {
    auto* cell = editBox ? static_cast<spreadsheet::Cell*>(editBox->getUserData()) : nullptr;
    if (!cell || !sheetView_) return;
    // The box lets go of the cell first: closing the keyboard reports a return,
    // whose commit must then find nothing to do.
    editBox->setUserData(nullptr);
    if (editBox->isEditing()) editBox->closeKeyboard();
    unschedule("editBoxReturn");
    cell->beginUpdating();
    setCellText(cell, editBox->getText());
    cell->endUpdating();
    sheetView_->syncCellContents();
    editBox->setVisible(false);
    if (moveOn) sheetView_->scrollToActiveCell(nullptr);
    afterStore();
    if (moveOn) moveCursor();
}

void SceneSpreadSheet::onCellTapped(spreadsheet::Sheet* sheet, spreadsheet::Cell* cell) {
    if (!sheet || !cell) return;
    if (cell->_checkBox && cell->_readOnly) {
        scheduleOnce(
            [this, cell](float) {
                cell->beginUpdating();
                cell->_textChanged = true;
                cell->_contentSet = true;
                cell->_ticked = !cell->_ticked;
                cell->endUpdating();
                sheetView_->syncCellContents();
                afterStore();
            },
            0, "toggleCheck");
        return;
    }
    if (cell->isEditable() && cell == sheet->getActiveCell()) {
        const Vec2 top =
            cell->convertToWorldSpace(Vec2(cell->getContentSize().width / 2, cell->getContentSize().height));
        if (PopupButtons* popup = PopupButtons::create(
                {"popup_cut.png", "popup_copy.png", "popup_paste.png", "popup_keyboard.png"}, top, this))
            addChild(popup, 10);
    }
}

bool SceneSpreadSheet::onPopupButtonsClosing(PopupButtons*, int index) {
    if (index >= 0 && index <= 3) onPanelMenuTapped(nullptr, SheetControlPanel::TOOL_CUT + index);
    return true;
}

bool SceneSpreadSheet::onModalSheetSelectorClosing(ModalSheetSelector*, int index) {
    if (index < 0 || !sheetView_) return true;
    if (footer_ && footer_->activate(index)) showSheet(index, true);
    return true;
}

bool SceneSpreadSheet::FileInfoEditorClosing(const FileInfoEditor* editor, FileInfoEditorResult result) {
    if (result != FileInfoEditorResultOK || !editor) return true;
    ReportManager* store = ReportManager::getInstance();
    info.NAME = editor->name + extension(info.NAME);
    info.COMMENT = editor->comment;
    store->renameReaport(info.SEQ, info.NAME);
    store->setReaportComment(info.SEQ, info.COMMENT);
    store->getReport(info.SEQ, &info);
    if (report_) report_->flash();
    drawFileInfo();
    return true;
}

// ---- buttons, link and leaving ---------------------------------------------

void SceneSpreadSheet::touchButtonCallback(engine::Ref* sender, TouchType type) {
    if (type != TouchType::ENDED) return;
    const int tag = SceneCommons::tagOf(sender);
    const std::string path = ReportManager::getInstance()->getReportPath(info.SEQ);
    switch (tag) {
    case TAG_BACK: leave(returnCode_, false); return;
    case TAG_FILE_INFO:
        // The comment is stored in the report database, where a comma is text.
        if (!exportBusy_)
            addChild(FileInfoEditor::create(baseName(info.NAME), info.COMMENT, this, TextFilter::STORED_COMMENT), 20);
        return;
    case TAG_SHARE: {
        if (refuseStaleWorkbook()) return;
        auto* node = dynamic_cast<engine::Node*>(sender);
        const Vec2 centre =
            node ? node->convertToWorldSpace(Vec2(node->getContentSize().width / 2, node->getContentSize().height / 2))
                 : Vec2();
        const Size full = engine::Director::getInstance()->getVisibleSize();
        NativeInterface::openOtherApps(path, centre.x / full.width, centre.y / full.height);
        return;
    }
    case TAG_EXCEL:
        if (refuseStaleWorkbook()) return;
        if (NativeInterface::canExcel()) NativeInterface::openExcel(path);
        return;
    case TAG_SHEETS: openSheetSelector(); return;
    case TAG_DEVICE_SETUP: leave(1, true); return;
    case TAG_MOVE_WINDOW: measWindow_.move(); return;
    default:
        if (tag >= TAG_LINK_NONE && tag <= TAG_LINK_CONNECTED) leave(0, true);
        return;
    }
}

void SceneSpreadSheet::openSheetSelector() {
    // The selector follows a short busy moment, as a tab switch does.
    ModalBusy* busy = ModalBusy::create();
    busy->setName(BUSY_NAME);
    addChild(busy, 10);
    scheduleOnce(
        [this](float) {
            removeChildByName(BUSY_NAME, true);
            if (auto* selector = engine::createAutoreleased<ModalSheetSelector>(
                    templateSeq_, sheetView_ ? sheetView_->getSheetIndex() : 0,
                    static_cast<ModalSheetSelectorDelegate*>(this)))
                addChild(selector, 10);
        },
        SHEET_SWITCH_DELAY, "sheetSelector");
}

bool SceneSpreadSheet::refuseStaleWorkbook() {
    if (!builder_.exportFailed()) return false;
    // The file on disk is an older workbook than the report: say so instead
    // of handing it on, and try the export again for the next tap.
    addChild(MessageBox::create(WriteFailureNotice::text(WriteFailureNotice::Kind::EXPORT),
                                SceneCommons::text("scene.confirm"), MessageBox::OK, nullptr),
             20);
    builder_.doExport();
    return true;
}

void SceneSpreadSheet::leave(int code, bool noCheck) {
    if (!context) return;
    if (code == returnCode_ && !noCheck) {
        backTime_ = static_cast<int>(tick);
        context->autoSave = true;
    }
    returnCode_ = code;
    context->setDeviceNoCheck(noCheck);
    context->endTransaction();
}

void SceneSpreadSheet::checkBTStatus() {
    if (!header || !context || !context->device) return;
    const int tag = linkTagOf(static_cast<int>(context->device->getStatus()));
    if (tag == 0 || tag == linkShown_) return;
    linkShown_ = tag;
    for (int t : {TAG_LINK_DISCONNECTED, TAG_LINK_CONNECTING, TAG_LINK_CONNECTED})
        if (engine::Node* b = header->getChildByTag(t)) b->setVisible(t == tag);
}

void SceneSpreadSheet::updateContext(float dt) {
    if (!context) {
        if (panel_) panel_->SetMinMaxEnabled(true);
        return;
    }
    context->polling(dt);
    int state = context->leaveState;
    if (backTime_ >= 0 && static_cast<int32_t>(tick) - backTime_ >= BACK_TIMEOUT_MS) {
        backTime_ = -1;
        state = BTContext::LEFT;
    }
    if (state != lastDisconnect_) {
        if (lastDisconnect_ == BTContext::LINK_IN_USE) addChild(ModalBusy::create(), 50);
        lastDisconnect_ = state;
        if (state == BTContext::LEFT) {
            engine::Scene* next = nullptr;
            switch (returnCode_) {
            case RETURN_RECENT_DATA: next = PendingScreens::make(PendingScreens::recentData); break;
            case RETURN_OPEN_DATA: {
                const std::string key = report_ ? report_->getModelID() : std::string("report");
                next = PendingScreens::make(PendingScreens::openData, key);
                break;
            }
            case RETURN_NEW_DATA: next = SceneNewData::create(); break;
            case RETURN_DRAWING_MENU: next = PendingScreens::make(PendingScreens::drawingMenu); break;
            case RETURN_REPORT_MENU: next = SceneXlsxMenu::create(); break;
            case RETURN_DEVICE_LIST: next = DeviceListView::createScene(context, false); break;
            case RETURN_DEVICE_SETUP: next = DeviceRSetupView::createScene(context, false); break;
            default: break;
            }
            if (next) {
                purgeCaches();
                unscheduleAllCallbacks();
                if (returnCode_ < 0) {
                    AppShell::unlockRotation();
                    if (report_) report_->flash();
                    SceneCommons::replaceWithZoomFlip(next, SLIDE_TIME,
                                                      engine::TransitionScene::Orientation::LEFT_OVER);
                } else {
                    SceneCommons::replaceWithSlideInBottom(next, 0.1f);
                }
                return;
            }
        }
    }
    if (panel_) panel_->SetMinMaxEnabled(context->model ? context->model->isMinMaxEnabled() : true);
}

// ---- every frame -----------------------------------------------------------

void SceneSpreadSheet::update(float) {
    spreadsheet::Sheet* sheet = sheetView_ ? sheetView_->getSheet() : nullptr;
    if (sheet && panel_ && panel_->direction != lastDirection_) {
        lastDirection_ = panel_->direction;
        sheet->_nextEnabled = lastDirection_ != SheetControlPanel::DIRECTION_OFF;
        sheet->_nextRight = lastDirection_ == SheetControlPanel::DIRECTION_RIGHT;
        sheet->redrawCursor();
    }
    checkBTStatus();
    measWindow_.redraw(context, linkShown_ == TAG_LINK_CONNECTED && context && context->device && context->model,
                       panel_);
    enterSavedReading();
    if (exportBusy_ != builder_.isBusy()) {
        exportBusy_ = builder_.isBusy();
        if (header) {
            if (engine::Node* spinner = header->getChildByName("export-busy")) spinner->setVisible(exportBusy_);
            for (const char* name :
                 {"back1", "back2", "export", "excel", "fileinfo", "devsetup", "dev0", "dev1", "dev2", "dev3"})
                if (auto* b = dynamic_cast<engine::ui::Widget*>(header->getChildByName(name)))
                    b->setEnabled(!exportBusy_);
        }
    }
}

void SceneSpreadSheet::enterSavedReading() {
    if (!context || !context->data) return;
    BTDataRipository* queue = context->data->getRepogitory();
    // While the keyboard edits a cell, readings wait in the queue: the return
    // would overwrite the entry and move the cursor a second time.
    if (!queue || queue->empty() || isEditing()) return;
    const std::string record = queue->front();
    queue->remove({0});
    if (!panel_ || panel_->autoEntry != SheetControlPanel::AUTO_ON || !context->model) return;
    spreadsheet::Sheet* sheet = sheetView_ ? sheetView_->getSheet() : nullptr;
    spreadsheet::Cell* cell = sheet ? sheet->getActiveCell() : nullptr;
    if (!cell) return; // no sheet built, or no active cell: nothing is entered
    if (context->model->getReportText(record, true, 0).empty()) return;
    const std::string text =
        context->model->getReportText(record, panel_->withUnit, SheetControlPanel::holdCode(panel_->hold));
    cell->beginUpdating();
    setCellText(cell, text);
    cell->endUpdating();
    sheetView_->syncCellContents();
    afterStore();
    moveCursor();
    if (panel_->direction == SheetControlPanel::DIRECTION_OFF) sheetView_->focusToActiveCell(false);
    engine::AudioEngine::getInstance()->playEffect("pi.wav", false, 1.0f, 1.0f, 1.0f);
}

} // namespace btframework
