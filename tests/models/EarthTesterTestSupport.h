#pragma once
// Helpers of the two earth-tester tests: reading lines of a model's tag, the
// resistance limit in the settings, the pictures a display shows, the text
// of a list cell and the labels of a detail panel.

#include <initializer_list>
#include <string>
#include <vector>

#include "MeterTestSupport.h"
#include "engine/FileUtils.h"
#include "engine/Label.h"
#include "engine/SettingsStore.h"

namespace earthtest {

template <typename Model>
class EarthTesterTest : public modeltest::SingleMeterTest<Model> {
protected:
    using Base = modeltest::SingleMeterTest<Model>;
    Model* model() { return this->meter.model; }
    // The record of the tagged payload.
    std::string line(const std::string& payload) { return this->meter.record(Model::TAG + payload); }

    // The user's limit of the resistance code 200.
    static void setResistanceLimit(const char* enable, const char* bound, const char* text) {
        auto* store = engine::SettingsStore::getInstance();
        store->setStringForKey("devsup.common.200.enable", enable);
        store->setStringForKey("devsup.common.200.ubound", bound);
        store->setStringForKey("devsup.common.200.udisp", text);
    }

    engine::Node* display(const std::string& record, bool measuring = true) {
        return model()->createDisplay(record, measuring, 0);
    }
    std::vector<std::string> pictures(const std::string& record, bool measuring = true) {
        return Base::shownPictures(display(record, measuring));
    }

    // Every picture the displays of these payloads show, but the bar's
    // segments, is among those the model has decoded ahead, and each of those
    // is an asset.
    void expectDisplayPicturesCover(std::initializer_list<const char*> payloads) {
        const auto ahead = model()->displayPictures();
        for (const auto& picture : ahead)
            EXPECT_FALSE(engine::FileUtils::getInstance()->fullPathForFilename(picture).empty()) << picture;
        for (const char* payload : payloads) {
            for (bool measuring : {true, false}) {
                for (const auto& picture : pictures(line(payload), measuring)) {
                    if (picture.rfind("standard/bar_l", 0) == 0) continue;
                    EXPECT_TRUE(Base::has(ahead, picture)) << payload << ": " << picture;
                }
            }
        }
    }

    // The text of the list cell of the column table's row; "<none>" without a cell.
    std::string cell(const std::string& record, int row) {
        const auto* columns = model()->getDataListColInfo();
        auto* node = model()->createDataListContent(Base::fields(record), &columns[row], {160, 60});
        auto* label = dynamic_cast<engine::Label*>(node);
        return label ? label->getString() : "<none>";
    }
};

// The labels among the node's children, in drawing order.
inline std::vector<engine::Label*> labelsOf(engine::Node* node) {
    std::vector<engine::Label*> labels;
    if (!node) return labels;
    for (auto* child : node->getChildren())
        if (auto* label = dynamic_cast<engine::Label*>(child)) labels.push_back(label);
    return labels;
}

inline float rightEdge(const engine::Node* node) {
    return node->getPositionX() + (1 - node->getAnchorPoint().x) * node->getContentSize().width;
}

} // namespace earthtest
