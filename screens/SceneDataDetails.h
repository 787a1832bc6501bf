#pragma once
// The saved records of the running measurement, one page per record, newest
// on the left (record i on page count - 1 - i). A page shows the record's
// number and time, the instrument's display rebuilt from the record by its
// model, the model's detail panel, the two comments in a box that opens the
// comment editor, and the location with a button that opens a map app.
//
// Buttons: back (-100) to the measuring screen, delete (-110) the shown
// record after a confirmation, previous (-111) and next (-112) page, the
// comment box (-120) and the map (-121).
//
// The context keeps polling every 0.1 s, so saving and interval logging go
// on; a record saved meanwhile gets its page added (the other pages stay)
// and shown. The screen never begins or ends the transaction. Sizes here are
// design units, not scaled.

#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Scene.h"
#include "engine/Types.h"
#include "engine/ui/PageView.h"
#include "engine/ui/Widget.h"
#include "screens/RotationWatch.h"
#include "widgets/CommentEditorDelegate.h"
#include "widgets/MessageBoxDelegate.h"

namespace engine {
class Layer;
class LayerColor;
namespace ui {
class Button;
class Layout;
} // namespace ui
} // namespace engine

namespace btframework {

class BTContext;

class SceneDataDetails : public engine::Scene, public MessageBoxDelegate, public CommentEditorDelegate {
public:
    static constexpr int TAG_BACK = -100;
    static constexpr int TAG_DELETE = -110;
    static constexpr int TAG_PREVIOUS = -111;
    static constexpr int TAG_NEXT = -112;
    static constexpr int TAG_COMMENT = -120;
    static constexpr int TAG_MAP = -121;
    static constexpr float POLL_INTERVAL = 0.1f;
    static constexpr const char* NEW_BADGE = "new_large";

    static SceneDataDetails* create(BTContext* context, int recordIndex);

    ~SceneDataDetails() override;
    using engine::Scene::init;
    virtual bool init(BTContext* context, int recordIndex);
    bool MessageBoxClosing(const MessageBox* box, MessageBoxResult result) override;
    bool CommentEditorClosing(CommentEditor* editor, CommentEditorResult result) override;

    void createPortraite(engine::LayerColor* background);
    void createLandscape(engine::LayerColor* background);
    void addPortraitPage(engine::ui::PageView* pages, int index, const std::string& record);
    void addLandscapePage(engine::ui::PageView* pages, int index, const std::string& record);
    engine::ui::Layout* createDataInfo(const engine::Size& size, int number, const std::vector<std::string>& fields);
    engine::ui::Layout* createDisplay(const engine::Size& size, const std::string& record);
    engine::ui::Layout* createMeasInfo(const engine::Size& size, int unused, const std::vector<std::string>& fields);
    engine::Node* createMeasData(const engine::Size& size, const std::vector<std::string>& fields);

    void touchButtonCallback(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
    void pageviewCallBack(engine::Ref* sender, engine::ui::PageView::EventType type);
    void updateButtons();
    void openCommentEditor(engine::Ref* sender);
    bool openMap();
    void updateContext(float dt);

    void handlingRotate();
    void unhandlingRotate();

    int getRecordIndex() const { return recordIndex_; }
    engine::ui::PageView* getPageView() const { return pageView_; }
    engine::ui::Button* getPreviousButton() const { return previousButton_; }
    engine::ui::Button* getNextButton() const { return nextButton_; }

private:
    void buildPages(engine::LayerColor* background, bool portrait);
    // Adds the record's page, filled while it is near the page in view
    // (PageView::setPageContentsCallback): a screen of many records holds the
    // displays and pictures of a few.
    void addPage(engine::ui::PageView* pages, int index, const std::string& record, bool portrait);
    void fillPage(engine::ui::Widget* page, int index, const std::string& record, bool portrait);
    // Writes the editor's comments into the shown record and shows them in the box.
    void saveComment(const CommentEditor& editor, engine::Node* box);
    engine::Node* createCommentText(const engine::Size& boxSize, const std::string& comment1,
                                    const std::string& comment2);
    // The shown record's fields (none when the index is out of range).
    std::vector<std::string> shownFields() const;
    // A field by its column id, or the default when the model or the record has none.
    std::string field(const std::vector<std::string>& fields, unsigned fieldId, const std::string& fallback) const;
    void showPage(long page);
    // A fresh screen on the record, without a transition.
    void leaveTo(int index);
    // Adds the pages of the records saved since and shows the newest.
    void showNewRecords(int count);

    BTContext* context = nullptr;
    int recordIndex_ = 0;
    int recordCountAtBuild_ = 0;
    engine::ui::PageView* pageView_ = nullptr;
    // Each page's record (its index and line) and whether it is laid out upright.
    struct PageRecord {
        int index;
        std::string record;
        bool portrait;
    };
    std::unordered_map<const engine::ui::Widget*, PageRecord> pageRecords_;
    engine::ui::Button* previousButton_ = nullptr;
    engine::ui::Button* nextButton_ = nullptr;
    RotationWatch rotation_;
    bool left_ = false; // set once this screen has asked for the next one
};

} // namespace btframework
