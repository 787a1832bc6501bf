#pragma once
// Q112's device setup view: the rows its model builds into the setup screen's
// list, and what their taps do. Order of the items:
//
//   read button (105) + explanation       General: clock (1), download (5)
//   explanation                           load (101), initialise (102) + note
//   INSU, RCD, EARTH, CONT, EVSE sections apply (103), save (104)
//   then the pending notice, once, as a panel that slides in and fades.
//
// Rows (48 high) are bound to fields of the model's edited block by their
// row id (OVKQ112BTSetupRows): text rows; switch rows "slide.<id>" with the
// buttons "on" / "off"; limit rows "threshold.<id>" whose "threshold" button
// opens the range editor; program rows "programs" (tag = id) with a
// "selection" button (replace or clear the step) and an "addtest" button
// (insert before it). Every tap reports to onTouch, which acts on the end of
// a touch only, by the widget's name and then by its tag. A whole-block
// change (read, initialise, load) rebuilds the screen; only the tapped
// switch, the edited limit and the program rows change in place.
//
// Applying settings never read from the instrument (nor loaded) asks first.

#include <map>
#include <string>
#include <vector>

#include "engine/ui/Widget.h"
#include "widgets/MessageBoxDelegate.h"

namespace engine {
class Node;
namespace ui {
class Layout;
class ListView;
} // namespace ui
} // namespace engine
namespace btframework {
class MeasRangeValueEditor;
class ModalSelection;
} // namespace btframework

class OVKQ112BT;

class OVKQ112BTSetupView final : public btframework::MessageBoxDelegate {
public:
    // Tags of the action buttons and the two General rows.
    enum Tag : int { CLOCK = 1, DOWNLOAD = 5, LOAD = 101, INITIALISE = 102, APPLY = 103, SAVE = 104, READ = 105 };
    static constexpr int FIRST_PROGRAM = 68;
    static constexpr int INSERT_OFFSET = 1000;
    static constexpr const char* NOTICE_NAME = "toast";

    explicit OVKQ112BTSetupView(OVKQ112BT* model);
    ~OVKQ112BTSetupView();
    OVKQ112BTSetupView(const OVKQ112BTSetupView&) = delete;
    OVKQ112BTSetupView& operator=(const OVKQ112BTSetupView&) = delete;

    void build(engine::ui::ListView* list);
    void onTouch(engine::Ref* sender, engine::ui::Widget::TouchEventType type);

    void createDeviceSetupView_General(engine::ui::ListView* list);
    void createDeviceSetupView_INSU(engine::ui::ListView* list);
    void createDeviceSetupView_RCD(engine::ui::ListView* list);
    void createDeviceSetupView_EARTH(engine::ui::ListView* list);
    void createDeviceSetupView_CONT(engine::ui::ListView* list);
    void createDeviceSetupView_EVSE(engine::ui::ListView* list);

    void createDeviceSetupViewString(engine::ui::ListView* list, const std::string& text, int rowId,
                                     const std::string& background, float inset, int size);
    void createDeviceSetupViewSlide(engine::ui::ListView* list, const std::string& text, int rowId,
                                    const std::string& background, float inset, int size);
    void createDeviceSetupViewThreshold(engine::ui::ListView* list, const std::string& text, int rowId,
                                        const std::string& normal, const std::string& pressed, float inset, int size);
    void createDeviceSetupViewProgramText(engine::ui::ListView* list, const std::string& text, int rowId,
                                          const std::string& normal, const std::string& pressed, float inset, int size);

    // The range editor of a limit row, not yet shown.
    btframework::MeasRangeValueEditor* createMeasRangeValueEditor(engine::ui::Widget* button, int rowId);
    // Tidies the program steps and brings the program rows in line.
    void refreshProgramItems();
    // The download-format chooser (tag 5) on the node's scene.
    void startDownload(engine::Node* tapped);

    // The choosers: program steps (68-77 replace, 1068-1077 insert) and the download format (5).
    int getSelectionCount(int tag);
    std::string getSelectionText(int tag, int index);
    int getSelectionIndex(int tag);
    void setSelectionIndex(int tag, int index);

    bool MessageBoxClosing(const btframework::MessageBox* box, MessageBoxResult result) override;

    engine::ui::Layout* findRow(const std::string& name) const;
    const std::vector<engine::ui::Layout*>& getProgramRows() const { return programRows_; }
    engine::ui::ListView* getListView() const { return list_; }

private:
    void releaseRows();
    void showNotice(engine::ui::ListView* list);
    void addRun(engine::ui::ListView* list, char kind, int firstId, const std::vector<std::string>& texts, float inset,
                int size, bool lastBottom);
    void registerRow(const std::string& name, engine::ui::Layout* row);
    engine::ui::Layout* baseRow(const std::string& text, const std::string& background, float inset, int size);

    OVKQ112BT* model_;
    engine::ui::ListView* list_ = nullptr;            // retained
    std::map<std::string, engine::ui::Layout*> rows_; // retained
    std::vector<engine::ui::Layout*> programRows_;    // retained
    float width_ = 0;
};
