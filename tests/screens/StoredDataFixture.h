#pragma once
// Stored data files for the screen tests: data files written straight into a
// model's folder with a chosen age, and helpers that find rows, labels and
// dialogs on the running screen.

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ScreenFlowFixture.h"
#include "engine/Label.h"
#include "engine/ui/Button.h"
#include "engine/ui/ListView.h"
#include "screens/SceneCommons.h"
#include "screens/SceneOpenData.h"
#include "screens/SceneRecentData.h"
#include "screens/ScreenWidgets.h"
#include "support/LandedFiles.h"
#include "widgets/MessageBox.h"

namespace screentest {

using btframework::MessageBox;
using btframework::SceneCommons;
using btframework::SceneRecentData;
using btframework::ScreenWidgets;
using engine::ui::Button;
namespace fs = std::filesystem;

constexpr const char* CLAMP_HEADER =
    "No,Date,Time,Function,Value,Unit,Latitude,Longitude,Comment1,Comment2,SerialNo,Filter,Mode";

// A clamp-meter record; its latitude is field 5, the comments 7 and 8.
inline std::string clampRecord(int second, const std::string& value,
                               const std::string& location = "35.681236,139.767125",
                               const std::string& date = "2026/01/05") {
    char time[16];
    std::snprintf(time, sizeof time, "10:00:%02d", second % 60);
    return date + "," + time + ",40mA," + value + ",mA," + location + ",,,2310452,WIDE,RMS";
}

class StoredDataTest : public ScreenFlowTest {
protected:
    void SetUp() override {
        ScreenFlowTest::SetUp();
        btframework::SceneOpenData::sceneid = btframework::SceneOpenData::MODEL_SELECTION;
    }

    // Writes a data file straight into the model's folder, minutesAgo old.
    std::string storeFile(const std::string& modelID, const std::string& modelName, const std::string& name,
                          const std::vector<std::string>& records, const std::string& comment = "", int minutesAgo = 0,
                          const std::string& header = CLAMP_HEADER) {
        const std::string folder = root() + modelID + "/";
        fs::create_directories(folder);
        std::ostringstream out;
        out << modelName << ",2310452,C4:7F:51:02:10:21\r\nFileComment," << comment << "\r\n" << header << "\r\n";
        for (std::size_t i = 0; i < records.size(); ++i) out << i + 1 << "," << records[i] << "\r\n";
        const std::string path = folder + name;
        std::ofstream(path, std::ios::binary) << out.str();
        fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::minutes(minutesAgo));
        return path;
    }
    std::string storeClamp(const std::string& name, int records = 1, const std::string& comment = "",
                           int minutesAgo = 0) {
        std::vector<std::string> lines;
        for (int i = 0; i < records; ++i) lines.push_back(clampRecord(i, " 0." + std::to_string(10 + i)));
        return storeFile("Q102", "OVKQ102RBT", name, lines, comment, minutesAgo);
    }
    // What another program reads once the app's writes have landed.
    static std::string readFile(const std::string& path) { return testsupport::readLanded(path); }

    SceneRecentData* launchToRecent() {
        launch();
        SceneRecentData* recent = settled<SceneRecentData>(3);
        frame(); // the rows come one frame after the screen
        return recent;
    }
    // Puts a screen in place at once, after launching to whatever comes first.
    template <typename T>
    T* show(engine::Scene* screen) {
        director()->replaceScene(screen);
        return settled<T>();
    }

    static std::vector<Button*> rows(engine::ui::ListView* list) {
        std::vector<Button*> out;
        if (!list) return out;
        for (engine::ui::Widget* item : list->getItems()) out.push_back(dynamic_cast<Button*>(item));
        return out;
    }
    static engine::ui::ListView* listOf(engine::Node* screen) {
        auto lists = findAll<engine::ui::ListView>(screen);
        return lists.empty() ? nullptr : lists.front();
    }
    static bool showsText(engine::Node* screen, const std::string& text) {
        for (engine::Label* label : findAll<engine::Label>(screen))
            if (label->getString() == text && label->isVisible()) return true;
        return false;
    }
    template <typename T = MessageBox>
    static T* dialog() {
        auto found = findAll<T>(director()->getRunningScene());
        return found.empty() ? nullptr : found.front();
    }
    // Releases the dialog's button with the result's tag.
    void answer(MessageBoxResult result) {
        MessageBox* box = dialog();
        ASSERT_NE(box, nullptr);
        run(0.4);
        tap(findByTag(box, result));
        run(0.3);
    }
    // Taps a list row after scrolling it into the middle of the list.
    void tapRow(engine::ui::ListView* list, std::size_t index) {
        ASSERT_NE(list, nullptr);
        list->jumpToItem(index, engine::Vec2(0.5f, 0.5f), engine::Vec2(0.5f, 0.5f));
        frame();
        tap(list->getItem(index));
    }
    static std::string text(const char* key) { return SceneCommons::text(key); }
    static std::string countText(Button* deleteButton) {
        auto* count = deleteButton->getChildByNameAs<engine::Label>(ScreenWidgets::DELETE_COUNT);
        return count && count->isVisible() ? count->getString() : "";
    }
};

} // namespace screentest
