/*
 * Runs the import as an exchange between native buttons and a hidden page. init builds the web
 * view and the panel; the open button evaluates a script in the page, and the page answers with
 * addresses that reach onPageMessage, which picks the handler. A usable file name makes onFileName
 * swap the buttons for progress labels, start the page's import and schedule update, which then
 * refreshes those labels from the report store. sheetLabel_ doubles as the sign that the import
 * has started, and ended_ keeps finish from running twice.
 */
#include "report/ReportTemplateImporter.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/StringUtils.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/Log.h"
#include "engine/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/WebView.h"
#include "report/ReportManager.h"
#include "widgets/DialogKit.h"

namespace btframework {

namespace {

constexpr const char* OPEN_NAME = "open";
constexpr const char* CANCEL_NAME = "cancel";
constexpr const char* SPINNER_NAME = "waiting";
constexpr const char* SHEET_NAME = "sheet";
constexpr const char* PROG_NAME = "prog";
constexpr int CANCEL_TAG = ReportTemplateImporterResultCancelled;

constexpr const char* FILENAME_TOKEN = "import-filename-";
constexpr const char* DOING_TOKEN = "import-doing-";
// Between the percentage and the spinner at the end of the progress row (times s).
constexpr float PROGRESS_GAP = 6;

bool contains(const std::string& text, const char* token) { return text.find(token) != std::string::npos; }

std::string bracketed(const std::string& status) { return status.empty() ? std::string(" ") : "[" + status + "]"; }

std::string percent(int value) {
    char text[16];
    std::snprintf(text, sizeof text, "%d%%", value);
    return text;
}

// The spinner inside a button or a panel, at a centre, scaled by s.
void addSpinner(engine::Node* parent, const engine::Vec2& centre, float s) {
    engine::Sprite* spinner = DialogKit::createSpinner(s);
    spinner->setName(SPINNER_NAME);
    spinner->setPosition(centre);
    parent->addChild(spinner, 2);
}

// The callers use the result without a null check, so a font that yields no label is replaced by a
// plain one.
engine::Label* bodyLabel(const std::string& text, float size, const engine::Color4B& colour) {
    engine::Label* label = engine::Label::createWithTTF(text, DialogKit::BODY_FONT, size);
    if (!label) label = engine::Label::create();
    label->setTextColor(colour);
    return label;
}

} // namespace

ReportTemplateImporter* ReportTemplateImporter::create(ReportTemplateImporterDelegate* delegate) {
    return engine::createAutoreleased<ReportTemplateImporter>(delegate);
}

ReportTemplateImporter::~ReportTemplateImporter() = default;

bool ReportTemplateImporter::init(ReportTemplateImporterDelegate* receiver) {
    const float s = DialogKit::scale();
    if (!ModalLayer::init(COLOUR)) return false;
    delegate = receiver;

    // 1. The page, out of sight.
    webView_ = engine::ui::WebView::create();
    webView_->setContentSize(engine::Size(0, 0));
    webView_->setPosition(DialogKit::visibleCentre());
    webView_->setJavascriptInterfaceScheme(SCHEME);
    webView_->setOnDidFinishLoading([this](engine::ui::WebView*, const std::string&) { onPageLoaded(); });
    webView_->setOnJSCallback([this](engine::ui::WebView*, const std::string& url) { onPageMessage(url); });
    addChild(webView_);
    // Loading starts after the scheme and both callbacks are in place, so no early event is lost.
    // onPageLoaded reads panel_, which is built below, so the finish event has to arrive after
    // that.
    webView_->loadURL(PAGE_URL);

    // 2. The panel.
    panel_ = DialogKit::createPanel(engine::Size(448 * s, 180 * s + 8));
    panel_->setName("bg");
    const engine::Size size = panel_->getContentSize();
    if (engine::Label* title = DialogKit::createTitle(DialogKit::text("report.import"), s)) {
        title->setAnchorPoint(engine::Vec2(0, 1));
        title->setPosition(4 * s, size.height - 4 * s);
        panel_->addChild(title, 1);
    }
    auto handler = [this](engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
        touchButtonCallback(sender, type);
    };
    engine::ui::Button* open = engine::ui::Button::create("input_g_0.png", "input_g_1.png");
    open->setScale9Enabled(true);
    open->setContentSize(engine::Size(440 * s, 64 * s));
    open->setTitleFontName(DialogKit::TITLE_FONT);
    open->setTitleFontSize(22 * s);
    open->setTitleColor(engine::Color3B::white());
    open->setTitleText(DialogKit::text("report.file"));
    open->setName(OPEN_NAME);
    open->setPosition(engine::Vec2(size.width / 2, size.height / 2));
    // Disabled until onPageLoaded, because OPEN_SCRIPT calls a function that the page has to
    // define first; the spinner marks the wait.
    open->setEnabled(false);
    open->addTouchEventListener(handler);
    const engine::Size b = open->getContentSize();
    addSpinner(open, engine::Vec2(b.width - b.height / 2, b.height / 2), s);
    panel_->addChild(open, 1);

    engine::ui::Button* cancel = DialogKit::createButton(DialogKit::text("msgbox.cancel"), CANCEL_TAG, s, handler);
    cancel->setName(CANCEL_NAME);
    // The centre of the right half of the panel's inner width: at s = 1 and a width of 448 that is
    // 448 - 4 - 440 / 4 = 334.
    cancel->setPosition(engine::Vec2(size.width - 4 * s - (size.width - 8 * s) / 4, 26 * s));
    panel_->addChild(cancel, 1);

    DialogKit::present(this, panel_);
    return true;
}

// The button is looked up by name rather than kept in a member, because showProgress removes it; a
// page load that finishes after that finds nothing and changes nothing.
void ReportTemplateImporter::onPageLoaded() {
    auto* open = dynamic_cast<engine::ui::Button*>(panel_->getChildByName(OPEN_NAME));
    if (!open) return;
    open->setEnabled(true);
    if (engine::Node* spinner = open->getChildByName(SPINNER_NAME)) spinner->removeFromParentAndCleanup(true);
}

// Serves both buttons, telling open by its name and cancel by its tag. Pressing open does not end
// the dialog: the chosen file comes back later as an "import-filename-" message.
void ReportTemplateImporter::touchButtonCallback(engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
    if (!DialogKit::isRelease(type) || ended_) return;
    auto* node = dynamic_cast<engine::Node*>(sender);
    if (node && node->getName() == OPEN_NAME) {
        webView_->evaluateJS(OPEN_SCRIPT);
        return;
    }
    if (DialogKit::tagOf(sender) == CANCEL_TAG) finish(ReportTemplateImporterResultCancelled, true);
}

// The endings in onPageMessage and onFileName call this before finish, so listeners the delegate
// adds while it is being told are kept. The cancel button's ending leaves the listeners alone.
void ReportTemplateImporter::removeForegroundListeners() {
    engine::Director::getInstance()->getEventDispatcher()->removeCustomEventListeners("applicationWillEnterForeground");
}

int ReportTemplateImporter::lastTemplateSeq() { return ReportManager::getInstance()->getLastTemplateSEQ(); }

// closeFirst sets whether the delegate hears of the end after close() or before it; the NotUsable
// endings tell it first. Members are read after close(), so that call must not destroy the object
// at once.
void ReportTemplateImporter::finish(ReportTemplateImporterResult result, bool closeFirst) {
    if (ended_) return;
    // Set before close() and the delegate call, so that anything they trigger that leads back here
    // returns at the check above.
    ended_ = true;
    unscheduleUpdate();
    if (closeFirst) close();
    if (delegate) delegate->ReportTemplateImporterClosing(this, result);
    if (!closeFirst) close();
}

void ReportTemplateImporter::onPageMessage(const std::string& url) {
    engine::log("%s", url.c_str());
    if (ended_) return;
    if (contains(url, "import-start")) return;
    if (contains(url, "import-complete")) {
        removeForegroundListeners();
        // While seqBefore_ is still -1, because no file name has come, the result alone decides.
        // With 7 before the upload, a newest SEQ of 8 counts as stored, while 7 again gives the
        // error result.
        const bool stored = ReportManager::getInstance()->getImportState().result == 0 &&
                            (seqBefore_ < 0 || lastTemplateSeq() > seqBefore_);
        finish(stored ? ReportTemplateImporterResultStored : ReportTemplateImporterResultError, true);
        return;
    }
    if (contains(url, "import-ng")) {
        removeForegroundListeners();
        finish(ReportTemplateImporterResultNotUsable, false);
        return;
    }
    if (contains(url, "import-cancel")) return;
    if (contains(url, FILENAME_TOKEN)) {
        onFileName(url.substr(url.find(FILENAME_TOKEN) + std::strlen(FILENAME_TOKEN)));
        return;
    }
    if (contains(url, DOING_TOKEN)) {
        onProgressMessage(url.substr(url.find(DOING_TOKEN) + std::strlen(DOING_TOKEN)));
        return;
    }
    if (contains(url, "import-strict")) {
        removeForegroundListeners();
        finish(ReportTemplateImporterResultStrict, true);
    }
}

void ReportTemplateImporter::onFileName(const std::string& encoded) {
    fileName += StringUtils::urlDecode(encoded);
    statusText_.clear();
    shownProgress_ = 0;
    const bool workbook = contains(fileName, ".xlsx") || contains(fileName, ".xlsm");
    if (fileName.size() < 5 || !workbook) {
        removeForegroundListeners();
        finish(ReportTemplateImporterResultNotUsable, false);
        return;
    }
    if (sheetLabel_) return; // a second name while importing changes only the member
    showProgress();
    // Taken before the import script runs; taken later, it could already include the new template,
    // and completion would then look like a failure.
    seqBefore_ = lastTemplateSeq();
    webView_->evaluateJS(IMPORT_SCRIPT);
    scheduleUpdate();
}

// Takes both buttons away, so from here the dialog has no cancel button and waits for the page to
// end it. Setting sheetLabel_ is what lets update and onProgressMessage act.
void ReportTemplateImporter::showProgress() {
    const float s = DialogKit::scale();
    const engine::Size size = panel_->getContentSize();
    for (const char* name : {OPEN_NAME, CANCEL_NAME}) {
        if (engine::Node* button = panel_->getChildByName(name)) button->removeFromParentAndCleanup(true);
    }
    const engine::Color4B white(255, 255, 255, 255);
    engine::Label* name = bodyLabel(fileName, 28 * s, white);
    name->setDimensions(size.width - 16, 72 * s);
    name->enableWrap(true);
    name->setOverflow(engine::Label::Overflow::SHRINK);
    name->setAlignment(engine::TextHAlignment::CENTER, engine::TextVAlignment::CENTER);
    name->setPosition(size.width / 2, size.height / 2);
    panel_->addChild(name, 1);

    sheetLabel_ = bodyLabel(" ", 20 * s, engine::Color4B(128, 128, 128, 255));
    sheetLabel_->setName(SHEET_NAME);
    sheetLabel_->setDimensions(size.width - 16, 0);
    sheetLabel_->enableWrap(false);
    sheetLabel_->setOverflow(engine::Label::Overflow::SHRINK);
    sheetLabel_->setAlignment(engine::TextHAlignment::CENTER, engine::TextVAlignment::BOTTOM);
    sheetLabel_->setPosition(size.width / 2, 32 * s + sheetLabel_->getContentSize().height / 2);
    panel_->addChild(sheetLabel_, 1);

    // Measured as "100%" and then set to "0%", so the row does not shift as digits are added. On a
    // 448 wide panel at s = 1 the right limit is 448 - 32 - 6 = 410; a measured width of 40
    // centres the label at 390 and ends the text beside it at 370.
    progLabel_ = bodyLabel("100%", 20 * s, white);
    progLabel_->setName(PROG_NAME);
    const float progWidth = progLabel_->getContentSize().width;
    progLabel_->setString("0%");
    // The percentage keeps a gap from the spinner that ends the row.
    const float progRight = size.width - 32 * s - PROGRESS_GAP * s;
    progLabel_->setPosition(progRight - progWidth / 2, 16 * s);
    panel_->addChild(progLabel_, 1);

    engine::Label* importing = bodyLabel(DialogKit::text("report.importing"), 20 * s, white);
    importing->setAnchorPoint(engine::Vec2(1, 0.5f));
    importing->setPosition(progRight - progWidth, 16 * s);
    panel_->addChild(importing, 1);

    addSpinner(panel_, engine::Vec2(size.width - 16 * s, 16 * s), s);
}

// -1 means no creep yet. The cube root rises quickly and then flattens: at 9.5 s it gives 10 x
// cbrt(7.5 / 60) = 10 x 0.5 = 5.
int ReportTemplateImporter::creepProgress(float t) {
    if (t < CREEP_DELAY) return -1;
    if (t >= CREEP_END) return CREEP_TOP;
    return static_cast<int>(CREEP_TOP * std::cbrt((t - CREEP_DELAY) / (CREEP_END - CREEP_DELAY)));
}

void ReportTemplateImporter::update(float dt) {
    if (!sheetLabel_ || ended_) return;
    std::string status = statusText_;
    int progress = shownProgress_;
    const ReportManager::ImportState state = ReportManager::getInstance()->getImportState();
    if (state.progress >= 0) {
        status = state.status;
        progress = state.progress;
    }
    // elapsed_ grows just in these frames, and the creep replaces the figure rather than adding to
    // it: a 4 from the store at 9.5 s shows as 5.
    if (progress <= 9) {
        elapsed_ += dt;
        const int creep = creepProgress(elapsed_);
        if (creep >= 0) progress = creep;
    }
    if (progress > 100) progress = 100;
    // Unchanged values leave the labels untouched. onProgressMessage writes the labels without
    // changing these members, so its text stays until the store's values or the creep change.
    if (progress == shownProgress_ && status == statusText_) return;
    shownProgress_ = progress;
    statusText_ = status;
    sheetLabel_->setString(bracketed(statusText_));
    progLabel_->setString(percent(shownProgress_));
}

// Splits at the first dash, so later dashes stay in the sheet name: "3/12-Sheet%201" shows 25% and
// [Sheet 1]. Without a slash the one number serves as both done and total, so a positive value
// shows 100%.
void ReportTemplateImporter::onProgressMessage(const std::string& text) {
    if (!sheetLabel_) return;
    const std::size_t dash = text.find('-');
    const std::string counts = text.substr(0, dash);
    const std::string sheet = dash == std::string::npos ? std::string() : StringUtils::urlDecode(text.substr(dash + 1));
    const std::size_t slash = counts.find('/');
    const float done = static_cast<float>(std::atof(counts.substr(0, slash).c_str()));
    const float total =
        static_cast<float>(std::atof(slash == std::string::npos ? counts.c_str() : counts.substr(slash + 1).c_str()));
    // A total of 0 would divide by zero: the percentage stays as shown.
    if (total > 0) {
        char label[16];
        std::snprintf(label, sizeof label, "%.0f%%", static_cast<double>(done / total * 100.0f));
        progLabel_->setString(label);
    }
    sheetLabel_->setString(bracketed(sheet));
}

} // namespace btframework
