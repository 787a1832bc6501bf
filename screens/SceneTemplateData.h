#pragma once
// The drawing templates the data manager finds in the storage root, in two
// modes held process-wide in sceneid: the list (0), where a tap opens the
// template in the drawing editor with the return code -4, and the deletion
// mode (1), where rows are ticked and the selection deleted after a Yes.
// Every change of mode, select-all, deletion or rotation replaces the screen
// by a new one; the selection survives rotation and select-all only.
//
// Tags: rows carry their list position; header -100 back (to the drawing
// menu), -101 delete (list: enter deletion mode; deletion: ask to delete),
// -102 cancel, -103 select all.

#include <string>
#include <vector>

#include "engine/RefVector.h"
#include "engine/Scene.h"
#include "engine/Types.h"
#include "engine/ui/Widget.h"
#include "screens/RotationWatch.h"
#include "widgets/MessageBoxDelegate.h"

namespace engine {
class LayerColor;
namespace ui {
class Button;
} // namespace ui
} // namespace engine

namespace btframework {

class BTData;

class SceneTemplateData : public engine::Scene, public MessageBoxDelegate {
public:
    static constexpr int TAG_BACK = -100;
    static constexpr int TAG_DELETE = -101;
    static constexpr int TAG_CANCEL = -102;
    static constexpr int TAG_ALL = -103;
    static constexpr int TAG_PLATE_BUTTON = -10;
    static constexpr int TAG_PLATE = -11;
    static constexpr int TEMPLATE_RETURN_CODE = -4;

    static int sceneid;

    static SceneTemplateData* create(std::string key);
    static SceneTemplateData* create(std::string key, const std::vector<BTData*>& selection);

    virtual bool init(std::string& key, const std::vector<BTData*>& selection);
    virtual bool init(std::string& key);
    bool MessageBoxClosing(const MessageBox* box, MessageBoxResult result) override;

    void touchButtonCallback_DataList(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
    void touchButtonCallback_DataDeletion(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
    void updateBadge();
    void openData(BTData* data);

    const engine::RefVector<BTData>& getList() const { return list_; }
    const engine::RefVector<BTData>& getSelection() const { return selection; }
    engine::ui::Button* getDeleteButton() const { return deleteButton; }

private:
    void drawHeader(const engine::Size& size, const engine::Vec2& centre, float s);
    void drawFooter(const engine::Size& size, const engine::Vec2& centre, float s);
    void drawContents(const engine::Size& size, const engine::Vec2& centre, float s);
    void handlingRotate();
    void replaceWith(bool keepSelection);

    std::string key;
    engine::RefVector<BTData> list_;
    engine::RefVector<BTData> selection;
    engine::ui::Button* deleteButton = nullptr;
    RotationWatch rotation_;
    bool left_ = false; // set once this screen has asked for the next one
};

} // namespace btframework
