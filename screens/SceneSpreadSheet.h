#pragma once
// The screen on which a report is filled: the sheets of its template in the
// zoomable sheet view, one at a time, with the header above (SheetHeader:
// back, the report's name, export, setup and link buttons), the side panel
// (SheetControlPanel), the tabs of the sheets below (SheetTabFooter, with two
// sheets or more) and, while an instrument is linked, the model's
// measurement window in a plate over the sheet's lower or upper left corner
// (SheetMeasWindow). What the header, the footer and the window ask of the
// screen is SheetActions.
//
// Every change is a cell commit (SheetCellCommits): the panel's phrases and
// tools, the keyboard, a check box tapped, a value of the measurement window
// tapped and the saved readings, which the measurement context appends to
// the report data set's records. Each commit requests an export of the
// workbook (SheetExport), which the header's share and Excel buttons hand on.
//
// Landscape only. Leaving only ends the transaction; the screen changes when
// the context reports the link down (or 10 s after back, whatever the link
// does): -1..-5 to the list screens and menus, 0 to the device list, 1 to
// the range setup.

#include <string>
#include <vector>

#include "core/ReaportInfo.h"
#include "engine/Scene.h"
#include "engine/Types.h"
#include "engine/ui/EditBox.h"
#include "engine/ui/Widget.h"
#include "report/ModalSheetSelectorDelegate.h"
#include "report/XlsxBuilder.h"
#include "screens/SheetActions.h"
#include "screens/SheetCellCommits.h"
#include "screens/SheetControlPanelDelegate.h"
#include "screens/SheetExport.h"
#include "screens/SheetHeader.h"
#include "screens/SheetMeasWindow.h"
#include "screens/SheetTabFooter.h"
#include "spreadsheet/SheetDelegate.h"
#include "widgets/FileInfoEditorDelegate.h"
#include "widgets/PopupButtonsDelegate.h"

namespace engine {
class LayerColor;
namespace ui {
class Button;
class Layout;
class ScrollView;
} // namespace ui
} // namespace engine

namespace spreadsheet {
class Sheet;
} // namespace spreadsheet

// spreadsheet::Cell and SpreadSheetView, BTContext, ReportData and
// SheetControlPanel are declared by SheetCellCommits.h.
namespace btframework {

class SceneSpreadSheet : public engine::Scene,
                         public SheetControlPanelDelegate,
                         public FileInfoEditorDelegate,
                         public spreadsheet::SheetDelegate,
                         public PopupButtonsDelegate,
                         public ModalSheetSelectorDelegate {
public:
    static constexpr int TAG_BACK = SheetHeader::TAG_BACK;
    static constexpr int TAG_FILE_INFO = SheetHeader::TAG_FILE_INFO;
    static constexpr int TAG_SHARE = SheetHeader::TAG_SHARE;
    static constexpr int TAG_EXCEL = SheetHeader::TAG_EXCEL;
    static constexpr int TAG_SHEETS = SheetTabFooter::TAG_SHEETS;
    static constexpr int TAG_DEVICE_SETUP = SheetHeader::TAG_DEVICE_SETUP;
    static constexpr int TAG_MOVE_WINDOW = SheetMeasWindow::TAG_MOVE;
    static constexpr int TAG_LINK_NONE = SheetHeader::TAG_LINK_NONE;
    static constexpr int TAG_LINK_DISCONNECTED = SheetHeader::TAG_LINK_DISCONNECTED;
    static constexpr int TAG_LINK_CONNECTING = SheetHeader::TAG_LINK_CONNECTING;
    static constexpr int TAG_LINK_CONNECTED = SheetHeader::TAG_LINK_CONNECTED;
    static constexpr int BACK_TIMEOUT_MS = 10001; // leave this long after back, link down or not
    static constexpr float PANEL_WIDTH = 240;
    static constexpr float SLIDE_TIME = 0.2f;
    static constexpr float SHEET_SWITCH_DELAY = 0.2f;

    static SceneSpreadSheet* createWithTemplateData(int templateSeq, int code);
    static SceneSpreadSheet* createWithReportData(ReportData* report, int code);

    ~SceneSpreadSheet() override;
    virtual bool initWithTemplateData(int templateSeq, int code);
    virtual bool initWithReportData(ReportData* report, int code);
    bool initContents(int templateSeq, int reportSeq, int code);
    void update(float dt) override;

    // Panel.
    void onOpenPanel(SheetControlPanel* panel) override;
    void onClosePanel(SheetControlPanel* panel) override;
    void onChangedPanelTab(SheetControlPanel*, int) override {}
    void onSubmenuTapped(SheetControlPanel*, int) override {}
    void onPanelMenuTapped(SheetControlPanel* panel, int code) override;
    void insertText(SheetControlPanel* panel, std::string text) override;
    // Widgets.
    bool FileInfoEditorClosing(const FileInfoEditor* editor, FileInfoEditorResult result) override;
    void onCellTapped(spreadsheet::Sheet* sheet, spreadsheet::Cell* cell) override;
    bool onPopupButtonsClosing(PopupButtons* popup, int index) override;
    bool onModalSheetSelectorClosing(ModalSheetSelector* selector, int index) override;

    void touchButtonCallback(engine::Ref* sender, engine::ui::Widget::TouchEventType type);

    // A cell commit of text into the active cell (nothing without a sheet or an active cell).
    void commitText(const std::string& text);
    void checkBTStatus();
    // Takes at most one saved reading and, with automatic entry on, enters it.
    void enterSavedReading();
    // True from the keyboard tool until the typed text is stored.
    bool isEditing() const;

    spreadsheet::SpreadSheetView* getSheetView() const { return sheetView_; }
    SheetControlPanel* getPanel() const { return panel_; }
    ReportData* getReportData() const { return report_; }
    const ReaportInfo& getReportInfo() const { return info; }
    const XlsxBuilder& getBuilder() const { return workbook_.builder(); }
    const std::string& getClipboard() const { return commits_.clipboard(); }
    engine::ui::EditBox* getEditBox() const { return editBox; }
    // The footer's tab strip: the scroll view when the tabs need scrolling
    // (null otherwise, and with fewer than two sheets); the active tab.
    engine::ui::ScrollView* getTabScroller() const;
    engine::ui::Button* getActiveTab() const;
    const std::vector<std::string>& getSheetNames() const { return sheetNames_; }

private:
    void drawHeader();
    void drawContents();
    void drawFileInfo();
    void drawFooter();
    // What the footer and the measurement window ask of the screen.
    SheetActions actions();
    // Builds sheet index 0.2 s later behind a busy layer; centre then
    // centres the active tab in the footer.
    void showSheet(int index, bool centre);
    // The sheet selector, after a short busy moment as a sheet switch.
    void openSheetSelector();
    void leave(int code, bool noCheck);
    void updateContext(float dt);

    SheetExport workbook_;
    SheetCellCommits commits_;
    ReportData* report_ = nullptr;
    ReaportInfo info;
    int backTime_ = -1;
    int64_t tick = 0;
    engine::Rect openViewSize_;
    engine::Rect closedViewSize_;
    spreadsheet::SpreadSheetView* sheetView_ = nullptr;
    SheetControlPanel* panel_ = nullptr;
    engine::ui::EditBox* editBox = nullptr;
    SheetHeader* header = nullptr;
    engine::LayerColor* contents_ = nullptr;
    bool exportBusy_ = true;
    int lastDisconnect_ = 0;
    int returnCode_ = 0;
    BTContext* context = nullptr;
    int lastDirection_ = 0;
    float s = 1;
    engine::Size visible;
    engine::Vec2 origin_;
    float headerHeight_ = 48;
    float footerHeight_ = 0;
    std::vector<std::string> sheetNames_;
    SheetTabFooter* footer_ = nullptr;
    SheetMeasWindow measWindow_;
    int templateSeq_ = 0;
};

} // namespace btframework
