#pragma once
// Helpers of the tests of single meter models: a model object with a link
// whose serial number is known, where a placed picture's unscaled edges lie,
// and display screenshots on the light plate the measuring screen shows a
// display on.

#include <string>

#include "ModelTestFixture.h"
#include "core/BTDevice.h"
#include "engine/LayerColor.h"
#include "engine/Node.h"
#include "engine/Sprite.h"

namespace modeltest {

inline constexpr const char* SERIAL = "2310452";

// Makes the model (fresh state) and a link for it with SERIAL; both are
// retained by the holder for the test's life.
template <typename Model>
struct ModelWithLink {
    ModelWithLink() {
        model = Model::create();
        model->retain();
        std::string serial = SERIAL, address = "C4:7F:51:00:00:01";
        device = model->createDevice(serial, address);
        if (device) device->retain();
    }
    ~ModelWithLink() {
        if (device) device->release();
        model->release();
    }
    std::string record(const std::string& line) { return model->convertToRecordData(line, device); }
    std::string drawing(const std::string& line) { return model->convertToDrawingRecordData(line, device); }

    Model* model = nullptr;
    btframework::BTDevice* device = nullptr;
};

// Left and top edges of a picture before its scaling (origin lower left).
inline float leftEdge(engine::Node* picture) { return picture->getPositionX() - picture->getContentSize().width / 2; }
inline float topEdge(engine::Node* picture) { return picture->getPositionY() + picture->getContentSize().height / 2; }

// A test of one model: a fresh model object with its link, and display
// screenshots on a light plate of the display's size (the measuring screen
// shows displays on a white frame).
template <typename Model>
class SingleMeterTest : public ModelTest {
protected:
    static bool writeDisplayShot(engine::Node* display, const std::string& file) {
        if (!display) return false;
        const auto size = display->getContentSize();
        auto* plate = engine::LayerColor::create(engine::Color4B(236, 238, 232, 255), size.width, size.height);
        if (!plate) return false;
        plate->addChild(display);
        return writeScreenshot(plate, file);
    }

    ModelWithLink<Model> meter;
};

} // namespace modeltest
