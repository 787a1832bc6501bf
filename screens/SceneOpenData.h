#pragma once
// The browser of every stored data set, in one of three modes (sceneid, kept
// across screens):
//   0 model selection: one button per kind of data stored (drawings, reports,
//     then the models in byte order);
//   1 data list: the data sets of one model id, or all drawings or reports; a
//     row opens its data set with return code -2 (a ".mrv2" file goes to
//     other apps);
//   2 deletion: the same list with a check plate per row, "all" and "cancel"
//     in the header and the delete button with its count in the footer; the
//     selected data sets are deleted after a Yes to the confirmation.
// Every change of mode builds a new screen; the back buttons act as soon as
// they are touched. A turn of the device keeps the mode, the list and the
// selection.
//
//   SceneOpenData::create("")       model selection
//   SceneOpenData::create("Q103")   list of a model id (or a model name,
//                                   with or without its "OVK" prefix)

#include <functional>
#include <string>
#include <vector>

#include "core/ReturnCode.h"
#include "engine/RefVector.h"
#include "engine/Scene.h"
#include "engine/Types.h"
#include "engine/ui/Widget.h"
#include "screens/RotationWatch.h"
#include "widgets/MessageBoxDelegate.h"

namespace engine::ui {
class Button;
} // namespace engine::ui

namespace btframework {

class BTData;

class SceneOpenData : public engine::Scene, public MessageBoxDelegate {
public:
    enum Mode : int { MODEL_SELECTION = 0, DATA_LIST = 1, DELETION = 2 };
    static constexpr int CODE = RETURN_OPEN_DATA;
    static constexpr int TAG_BACK = -100;
    static constexpr int TAG_DELETE = -101;
    static constexpr int TAG_CANCEL = -102;
    static constexpr int TAG_ALL = -103;
    static constexpr int TAG_PLATE = -11;

    static int sceneid;

    static SceneOpenData* create(std::string name);
    // The deletion mode again, with the data sets of the list selected.
    static SceneOpenData* create(std::string name, engine::RefVector<BTData>& selected);

    ~SceneOpenData() override;
    using engine::Scene::init;
    virtual bool init(std::string& name, engine::RefVector<BTData>& selected);
    virtual bool init(std::string& name);

    void drawContents(engine::Size& size, engine::Vec2& centre, float s);
    void drawHeader(engine::Size& size, engine::Vec2& centre, float s);
    void drawFooter(engine::Size& size, engine::Vec2& centre, float s);

    // Drawings, then reports, then the model names in byte order.
    static void sort(std::vector<std::string>& names);
    // The model id a list key stands for ("" stays "").
    static std::string resolveKey(const std::string& key);

    void updateBadge();
    void touchButtonCallback_ModelSelection(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
    void touchButtonCallback_DataList(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
    void touchButtonCallback_DataDeletion(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
    void openData(BTData* data);
    bool MessageBoxClosing(const MessageBox* box, MessageBoxResult result) override;

    void handlingRotate();
    void unhandlingRotate();

    const std::string& getName() const { return name; }
    const std::vector<std::string>& getModelNames() const { return modelNames_; }
    const engine::RefVector<BTData>& getDataList() const { return dataList; }
    const engine::RefVector<BTData>& getSelection() const { return selection; }
    engine::ui::Button* getDeleteButton() const { return deleteButton; }

private:
    void drawContents_ModelSelection(engine::Node* contents, const engine::Size& size, float s);
    void drawContents_DataList(engine::Node* contents, const engine::Size& size, bool deletion);
    void drawHeader_Mode(engine::Node* header, const engine::Size& size, float s);
    std::string listTitle() const;
    // Removes the rotation watch, then puts the screen that next makes in place.
    void replaceWith(const std::function<engine::Scene*()>& next);

    std::string name;
    std::vector<std::string> modelNames_;
    engine::RefVector<BTData> dataList;
    engine::RefVector<BTData> selection;
    engine::ui::Button* deleteButton = nullptr;
    RotationWatch rotation_;
};

} // namespace btframework
