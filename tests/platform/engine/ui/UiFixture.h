#pragma once
// Widget tests: a running scene (EngineFixture), the built assets on the
// search path (fonts), touches given in world points, and small pictures
// written on demand.

#include <string>
#include <vector>

#include "engine/FileUtils.h"
#include "engine/GLView.h"
#include "engine/Image.h"
#include "engine/ui/Widget.h"
#include "platform/engine/EngineFixture.h"
#include "support/TempFolder.h"

namespace enginetest {

class UiFixture : public EngineFixture {
protected:
    using Type = engine::ui::Widget::TouchEventType;

    void SetUp() override {
        EngineFixture::SetUp();
        engine::FileUtils::getInstance()->addSearchPath(METER_ASSET_DIR);
    }

    // Touch phases at world points (the view maps design points to the screen).
    void down(const engine::Vec2& p, int id = 0) { at(engine::EventTouch::EventCode::BEGAN, id, p); }
    void move(const engine::Vec2& p, int id = 0) { at(engine::EventTouch::EventCode::MOVED, id, p); }
    void up(const engine::Vec2& p, int id = 0) { at(engine::EventTouch::EventCode::ENDED, id, p); }
    void at(engine::EventTouch::EventCode code, int id, const engine::Vec2& p) {
        const engine::Vec2 s = view->designToScreen(p);
        view->handleTouches(code, {{id, s.x, s.y}});
    }
    // Down at from, `steps` moves to `to`, up at `to`.
    void drag(const engine::Vec2& from, const engine::Vec2& to, int steps = 10) {
        view->drag(view->designToScreen(from), view->designToScreen(to), steps);
    }

    // A plain picture of w x h in the temporary folder; returns its full path.
    std::string picture(const std::string& name, int w, int h) {
        std::vector<unsigned char> rgba(std::size_t(w) * std::size_t(h) * 4, 200);
        engine::Image image;
        image.initWithRawData(rgba.data(), w, h);
        const std::string path = temp.path() + name;
        image.saveToPNG(path, true);
        return path;
    }

    // Records the touch events a widget reports.
    static void record(engine::ui::Widget* w, std::vector<Type>& events) {
        w->addTouchEventListener([&events](engine::Ref*, Type t) { events.push_back(t); });
    }

    testsupport::TempFolder temp;
};

} // namespace enginetest
