#pragma once
// The screens that other screens reach through a factory, so that a caller
// needs neither the screen's header nor the screen itself to be built: the
// recent-data and open-data lists, the data-details screen, the drawing menu
// and the drawing display, the device-setup and range-setup views (set by
// installScreens()), and the report menu, the report sheet and the drawing
// editor, which this build does not have yet. A factory that is not set (or
// answers null) means the screen is not available, and the caller shows
// notAvailable() instead of leaving.
//
// When a screen is built, its module sets the factory from installScreens()
// (tests may set a stand-in), and the callers need no change.
//
//   if (engine::Scene* next = PendingScreens::make(PendingScreens::recentData)) ...

#include <functional>
#include <string>

namespace engine {
class Scene;
} // namespace engine

namespace btframework {

class BTContext;
class BTData;
class ReportData;

class PendingScreens {
public:
    PendingScreens() = delete;

    static std::function<engine::Scene*()> recentData;
    static std::function<engine::Scene*(const std::string& modelID)> openData;
    static std::function<engine::Scene*()> xlsxMenu;
    static std::function<engine::Scene*()> drawingMenu;
    static std::function<engine::Scene*(ReportData* report, int code)> spreadSheet;
    // The report sheet screen for a new report made from a template.
    static std::function<engine::Scene*(int templateSeq, int code)> spreadSheetFromTemplate;
    static std::function<engine::Scene*(BTData* data, int code)> drawingDisplay;
    // The drawing display on the context's running transaction (its data
    // set, return code and link as they are).
    static std::function<engine::Scene*(BTContext* context)> drawingDisplayOnContext;
    static std::function<engine::Scene*(BTData* data, const std::string& picturePath)> drawingEditor;
    // The drawing editor on a data set's stored drawing (or a template),
    // handing `code` back when it is left.
    static std::function<engine::Scene*(BTData* data, int code)> storedDrawingEditor;
    static std::function<engine::Scene*(BTContext* context, bool drawing, bool fromDeviceList)> deviceSetupView;
    static std::function<engine::Scene*(BTContext* context, bool drawing)> rangeSetupView;
    static std::function<engine::Scene*(BTContext* context, int record)> dataDetails;

    // The factory's screen, or null when the factory is not set.
    template <typename F, typename... Args>
    static engine::Scene* make(const F& factory, Args&&... args) {
        return factory ? factory(std::forward<Args>(args)...) : nullptr;
    }

    // Shows a message box on the running scene saying that the screen is not
    // available ("scene.notavailable"), with one OK button.
    static void notAvailable();
    // Unsets every factory.
    static void reset();
};

} // namespace btframework
