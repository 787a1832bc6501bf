/*
 * Runs the editing screen of one spreadsheet report, made from a template or opened from stored
 * data; both ways meet in initContents. That begins a transaction with the instrument context,
 * then lays out the sheet, side panel, header, tabs and a hidden edit box. Text from the panel,
 * the keyboard and the measurement window goes through commits_ into the cells, while workbook_
 * handles sharing and opening the file. Leaving takes two steps: leave() notes the return code and
 * ends the transaction, and updateContext changes the screen once the context reports LEFT or the
 * wait runs out. Between these, update() passes changes of panel, link and export state on each
 * frame.
 */
#include "screens/SceneSpreadSheet.h"

#include "core/AppShell.h"
#include "core/BTContext.h"
#include "core/BTDataManager.h"
#include "core/BTDevice.h"
#include "core/ModelDelegate.h"
#include "core/ReportData.h"
#include "core/ReturnCode.h"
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
const engine::Color4B CONTENTS_COLOUR{240, 240, 240, 255};
// The overlay while the sheet loads, and the one of a sheet switch.
constexpr const char* LOADING_NAME = "busy";
constexpr const char* BUSY_NAME = "waiting";
constexpr float WIDE_INSET = 24;
// The ratio of width to height above which both sides are inset: 2400 by 1080 is about 2.22 and
// gets the insets, 1920 by 1080 is about 1.78 and does not.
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
// The dot belongs to the result, so baseName and extension together give the whole name again:
// "a.b.xlsx" splits into "a.b" and ".xlsx". Without a dot the result is empty.
std::string extension(const std::string& name) {
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos ? "" : name.substr(dot);
}
// Strips separators, white space and quotes from both ends only; those inside the text stay. In "
// ;ab; " the first kept index is 2 and the last 3, which gives "ab". A text of nothing but such
// characters becomes empty.
std::string trimComment(const std::string& text) {
    const char* junk = "; \t\v\r\n\"'";
    const std::size_t first = text.find_first_not_of(junk);
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(junk) - first + 1);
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
    workbook_.dispose();
    // Matches the retain made by either init; the check covers an init that failed before it had a
    // report.
    if (report_) report_->release();
}

bool SceneSpreadSheet::initWithTemplateData(int seq, int code) {
    ReportManager* store = ReportManager::getInstance();
    const int reportSeq = store->createReport(seq);
    // The new report's number must be positive, as everything after this reads the report back
    // from the store by it.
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
    // The screen works on its own copy of the report's fields; a later rename changes this copy
    // and the store, then reads the copy back.
    info = data->getInfo();
    return initContents(info.TEMP_SEQ, info.SEQ, code);
}

bool SceneSpreadSheet::initContents(int tempSeq, int reportSeq, int code) {
    AppShell::lockRotation(LOCK_LANDSCAPE);
    BTContext* ctx = BTContext::getInstance();
    ctx->setDeviceNoCheck(false);
    // The context member is set only once the transaction has begun, so elsewhere a null context
    // means that there is none to poll or to end.
    if (!ctx->beginTransaction(report_, code)) return false;
    context = ctx;
    returnCode_ = code;
    templateSeq_ = tempSeq;
    info.SEQ = reportSeq;
    // Starts as busy, so the header first appears with the file details locked. update() compares
    // this with the workbook's own state and unlocks them when that is no longer busy.
    exportBusy_ = true;
    if (!Scene::init()) return false;
    // The screen is kept as a picture: a frame paints only what changed.
    setUsesKeptSubtree(true);
    purgeCaches();

    s = AppShell::getDeviceTypeScale();
    engine::Director* director = engine::Director::getInstance();
    visible = director->getVisibleSize();
    origin_ = director->getVisibleOrigin();
    // The layout below uses only the reduced area: a view of 800 by 400 from x = 0 has the ratio 2
    // and keeps x from 24 to 776. This must come before the sizes are derived from visible.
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
    // Tabs need at least two sheets; otherwise the height of 0 gives their space to the sheet.
    // With s = 1 and a view height of 400, two sheets leave 304 for the contents and one sheet
    // leaves 352.
    footerHeight_ = sheetNames_.size() >= 2 ? 48 * s : 0;
    const float contentsHeight = visible.height - headerHeight_ - footerHeight_;
    // The two sizes the sheet view switches between: an open panel takes its full width, a closed
    // one only its strip. The view is created with the closed size.
    openViewSize_ = engine::Rect(0, 0, visible.width - PANEL_WIDTH, contentsHeight);
    closedViewSize_ = engine::Rect(0, 0, visible.width - SheetControlPanel::STRIP, contentsHeight);

    // The order matters: the measurement window is attached to the contents layer made here, and
    // commits_ further down takes the sheet view, the panel and the edit box, so they must have
    // been created by then.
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
    editBox->setDelegate(&commits_);
    editBox->setVisible(false);
    addChild(editBox, 10);
    commits_.attach(this, sheetView_, panel_, &workbook_, report_, editBox, s, visible.width);

    // Adds 10 every hundredth of a second, so tick counts in milliseconds; the wait after the back
    // button is measured with it.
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
    // The callback finishes the setup once the sheet is loaded: it connects the cell taps, removes
    // the overlay and starts the workbook. It reads sheetView_, so it relies on being called after
    // create has returned.
    sheetView_ = spreadsheet::SpreadSheetView::create(closedViewSize_.size, templateSeq_, info.SEQ, [this] {
        if (spreadsheet::Sheet* sheet = sheetView_->getSheet()) sheet->_delegate = this;
        removeChildByName(LOADING_NAME, true);
        workbook_.start(templateSeq_, info.SEQ);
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
    const bool linked = context && context->model && context->device;
    header = SheetHeader::create(actions(), Size(visible.width, headerHeight_),
                                 Vec2(origin_.x, origin_.y + visible.height - headerHeight_), s,
                                 linked ? context->model->modelName + "-" + context->device->getSerialNo() : "");
    if (!header) return;
    addChild(header, 4);
    drawFileInfo();
    checkBTStatus();
}

void SceneSpreadSheet::drawFileInfo() {
    // Only the shown text is shortened. info keeps the extension, which a rename needs, and the
    // untrimmed comment, which the editor is opened with.
    if (header) header->showFileInfo(baseName(info.NAME), trimComment(info.COMMENT), !exportBusy_);
}

// ---- footer: one tab per sheet ------------------------------------------------

void SceneSpreadSheet::drawFooter() {
    int active = 0, row = 0, col = 0;
    ReportManager::getInstance()->getCursor(info.SEQ, &active, &row, &col);
    // The stored sheet index may not fit the sheets there are: with three sheets a stored 3 falls
    // back to the first tab, as a negative one does.
    if (active < 0 || active >= static_cast<int>(sheetNames_.size())) active = 0;
    footer_ = SheetTabFooter::create(actions(), sheetNames_, active, Size(visible.width, footerHeight_), origin_, s);
    if (footer_) addChild(footer_, 4);
}

engine::ui::ScrollView* SceneSpreadSheet::getTabScroller() const {
    return footer_ ? footer_->getTabScroller() : nullptr;
}

engine::ui::Button* SceneSpreadSheet::getActiveTab() const { return footer_ ? footer_->getActiveTab() : nullptr; }

// The callbacks hold the bare this pointer, so the header, footer and measurement window that
// receive them must not outlast the screen.
SheetActions SceneSpreadSheet::actions() {
    SheetActions a;
    a.showSheet = [this](int index, bool centre) { showSheet(index, centre); };
    a.openSheetSelector = [this] { openSheetSelector(); };
    a.enterText = [this](const std::string& text) { commits_.commitLater(text, "value"); };
    a.headerButton = [this](engine::Ref* sender, TouchType type) { touchButtonCallback(sender, type); };
    return a;
}

void SceneSpreadSheet::showSheet(int index, bool centre) {
    if (!sheetView_) return;
    // The new sheet replaces the cells of this one: what is being typed is
    // stored into its cell before.
    commits_.storeEditedCell(false);
    ModalBusy* busy = ModalBusy::create();
    busy->setName(BUSY_NAME);
    addChild(busy, 10);
    // The switch is delayed so that the busy overlay can be painted before the new sheet is
    // created.
    scheduleOnce(
        [this, index, centre](float) {
            removeChildByName(BUSY_NAME, true);
            // Typing may go on during the delay, so the edited cell is stored once more just
            // before its sheet is replaced.
            commits_.storeEditedCell(false);
            sheetView_->createSheet(index);
            // Forgetting the last direction makes update() see a difference and set a panel
            // direction other than 0 on the new sheet, which knows nothing of it yet.
            lastDirection_ = 0;
            if (spreadsheet::Sheet* sheet = sheetView_->getSheet()) sheet->_delegate = this;
            if (centre && footer_) footer_->centreActiveTab();
        },
        SHEET_SWITCH_DELAY, "changeSheet");
}

// ---- commits ---------------------------------------------------------------

void SceneSpreadSheet::commitText(const std::string& text) { commits_.commit(text); }

void SceneSpreadSheet::insertText(SheetControlPanel*, std::string text) { commits_.commitLater(text, "insertText"); }

void SceneSpreadSheet::onOpenPanel(SheetControlPanel*) {
    if (sheetView_) sheetView_->setViewSize(openViewSize_.size);
}

void SceneSpreadSheet::onClosePanel(SheetControlPanel*) {
    if (sheetView_) sheetView_->setViewSize(closedViewSize_.size);
}

void SceneSpreadSheet::onPanelMenuTapped(SheetControlPanel*, int code) {
    // commits_ gets each tool first and returns true for those it handles; only the zoom tools are
    // dealt with here, and other codes do nothing.
    if (commits_.useTool(code)) return;
    switch (code) {
    case SheetControlPanel::TOOL_ZOOM_OUT:
        if (sheetView_) sheetView_->zoomOut();
        return;
    case SheetControlPanel::TOOL_ZOOM_IN:
        if (sheetView_) sheetView_->zoomIn();
        return;
    default: return;
    }
}

bool SceneSpreadSheet::isEditing() const { return commits_.isEditing(); }

void SceneSpreadSheet::onCellTapped(spreadsheet::Sheet* sheet, spreadsheet::Cell* cell) {
    if (!sheet || !cell) return;
    // A read-only check box is toggled by the tap itself and never reaches the popup.
    if (cell->_checkBox && cell->_readOnly) {
        commits_.toggleCheck(cell);
        return;
    }
    // The popup needs a tap on a cell that is already active. It is placed at the middle of the
    // cell's upper edge: for a cell of 80 by 30 that is (40, 30) in the cell's own space,
    // converted to world space.
    if (cell->isEditable() && cell == sheet->getActiveCell()) {
        const Vec2 top =
            cell->convertToWorldSpace(Vec2(cell->getContentSize().width / 2, cell->getContentSize().height));
        if (PopupButtons* popup = PopupButtons::create(
                {"popup_cut.png", "popup_copy.png", "popup_paste.png", "popup_keyboard.png"}, top, this))
            addChild(popup, 10);
    }
}

bool SceneSpreadSheet::onPopupButtonsClosing(PopupButtons*, int index) {
    // The index follows the order of the popup's pictures, so the tool codes from TOOL_CUT on must
    // be consecutive in the same order: index 2, the paste picture, gives TOOL_CUT + 2. Any other
    // index just closes the popup.
    if (index >= 0 && index <= 3) onPanelMenuTapped(nullptr, SheetControlPanel::TOOL_CUT + index);
    return true;
}

bool SceneSpreadSheet::onModalSheetSelectorClosing(ModalSheetSelector*, int index) {
    if (index < 0 || !sheetView_) return true;
    // The sheet is changed only when the footer accepts the new tab, which keeps the marked tab
    // and the shown sheet together.
    if (footer_ && footer_->activate(index)) showSheet(index, true);
    return true;
}

bool SceneSpreadSheet::FileInfoEditorClosing(const FileInfoEditor* editor, FileInfoEditorResult result) {
    if (result != FileInfoEditorResultOK || !editor) return true;
    ReportManager* store = ReportManager::getInstance();
    // The editor was given the name without its extension, so the old one is put back:
    // "report.xlsx" edited to "plan" becomes "plan.xlsx".
    info.NAME = editor->name + extension(info.NAME);
    info.COMMENT = editor->comment;
    store->renameReaport(info.SEQ, info.NAME);
    store->setReaportComment(info.SEQ, info.COMMENT);
    // Reads the fields back, so the header shows what the store now holds rather than what was
    // typed.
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
    case TAG_SHARE: workbook_.share(this, sender, path); return;
    case TAG_EXCEL: workbook_.openInExcel(this, path); return;
    case TAG_SHEETS: openSheetSelector(); return;
    // This way and the link button's below leave with noCheck set and a code of 0 or more, for
    // which updateContext slides the next screen in and keeps the landscape lock.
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

void SceneSpreadSheet::leave(int code, bool noCheck) {
    if (!context) return;
    // Only the way back to the calling screen asks for automatic saving and starts the timeout;
    // the ways to the instrument screens wait for the context alone.
    if (code == returnCode_ && !noCheck) {
        backTime_ = static_cast<int>(tick);
        context->autoSave = true;
    }
    returnCode_ = code;
    context->setDeviceNoCheck(noCheck);
    // The screen stays in place here; updateContext replaces it when it sees the change of
    // leaveState.
    context->endTransaction();
}

void SceneSpreadSheet::checkBTStatus() {
    if (!header || !context || !context->device) return;
    header->showLink(static_cast<int>(context->device->getStatus()));
}

void SceneSpreadSheet::updateContext(float dt) {
    if (!context) {
        if (panel_) panel_->SetMinMaxEnabled(true);
        return;
    }
    // Polling comes before leaveState is read, so that a change made by this call is acted on at
    // once.
    context->polling(dt);
    int state = context->leaveState;
    // A backTime_ of -1 means that no wait is running. When the wait is over, the state is taken
    // as LEFT even if the context has not got there, so the back button cannot hang on a slow
    // link.
    if (backTime_ >= 0 && static_cast<int32_t>(tick) - backTime_ >= BACK_TIMEOUT_MS) {
        backTime_ = -1;
        state = BTContext::LEFT;
    }
    // Acting only on a change keeps one departure from adding several overlays or building several
    // screens. The overlay appears when the state moves away from LINK_IN_USE.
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
            // A return code without a screen of its own leaves next null, and this screen goes on
            // running.
            if (next) {
                purgeCaches();
                // Stops the timers before the transition, so this function cannot run again and
                // replace the screen a second time.
                unscheduleAllCallbacks();
                // Negative codes lead back to the lists and menus, which may turn again, so the
                // landscape lock ends here; the report is flashed so that they see its edited
                // state.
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
    // The sheet is touched only when the direction changes, as each change redraws the cursor.
    // "Off" clears both flags, "right" sets both, and any other direction enables the step without
    // the right flag.
    if (sheet && panel_ && panel_->direction != lastDirection_) {
        lastDirection_ = panel_->direction;
        sheet->_nextEnabled = lastDirection_ != SheetControlPanel::DIRECTION_OFF;
        sheet->_nextRight = lastDirection_ == SheetControlPanel::DIRECTION_RIGHT;
        sheet->redrawCursor();
    }
    checkBTStatus();
    const bool connected = header && header->linkShown() == TAG_LINK_CONNECTED;
    // The window counts as linked only when the header shows the connected state and both the
    // device and its model are known; checkBTStatus just above has brought that state up to date.
    measWindow_.redraw(context, connected && context && context->device && context->model, panel_);
    enterSavedReading();
    if (exportBusy_ != workbook_.isBusy()) {
        exportBusy_ = workbook_.isBusy();
        if (header) header->setExportBusy(exportBusy_);
    }
}

void SceneSpreadSheet::enterSavedReading() { commits_.enterSavedReading(context); }

} // namespace btframework
