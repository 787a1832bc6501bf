// The report sheet screen with live entry, whole screens over an insulation
// tester's session, per screen size.
//
// The app starts on the new-data screen with the tester in range
// (BenchSession) and goes to the report tab. The opening tap is the tile of
// the measurement log form: from its touch on every frame is timed whole
// (the tap's handler, the flip into the sheet screen, the sheet's load, the
// "no instrument" button, the device list and the tester's row, the sheet
// coming back and loading again, the link coming up) and then the tester's
// session, each saved reading entered automatically into the active cell,
// until the session has played out and SESSION_TAIL seconds more have
// passed. The sheet is landscape only: on the phone it runs at 1920 x 1080.
// The sheet loader works on its own thread in real time; while it runs, a
// frame lasts its real 1/60 s (BenchSession).
//
// Reference, measured in the same run: one cold opaque full-screen copy of a
// frame-size picture onto another. Counters: those of BenchSession::counters.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "BenchRunner.h"
#include "BenchSession.h"
#include "app/Runner.h"
#include "core/BackgroundWork.h"
#include "engine/ui/Button.h"
#include "screens/SceneNewData.h"
#include "screens/SceneSpreadSheet.h"
#include "screens/SceneXlsxMenu.h"
#include "spreadsheet/SpreadSheetView.h"
#include "widgets/ModalBusy.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* TESTER = "RIRO103VU";
// The built-in measurement log form.
constexpr int FORM_SEQ = 1;
// The menu bar's report tab.
constexpr int REPORT_TAB = -4;
constexpr double SESSION_TAIL = 2;
constexpr double GIVE_UP_SECONDS = 90;

engine::ui::Button* buttonTagged(engine::Node* root, int tag) {
    return BenchSession::find<engine::ui::Button>(root, [tag](engine::ui::Button* b) { return b->getTag() == tag; });
}

void SheetScreenLiveEntry(benchmark::State& state, const std::string& name, BenchFrameSize size) {
    const fs::path dir = fs::temp_directory_path() / "sheet-screen-bench";
    fs::remove_all(dir);
    const RunnerOptions o =
        BenchRunner::options(dir.string(), TESTER, size.width, size.height, size.dpi, GIVE_UP_SECONDS);

    // Before the tester is chosen: the "no instrument" button tapped.
    bool asked = false, chosen = false;
    BenchSession::Road road;
    road.name = name;
    road.open = [](BenchSession& s) {
        if (s.touching()) return false;
        if (auto* start = BenchSession::shown<btframework::SceneNewData>()) {
            if (engine::ui::Button* tab = buttonTagged(start, REPORT_TAB)) s.tap(tab);
            return false;
        }
        // The tiles are built under a busy layer, which goes once they all are.
        auto* menu = BenchSession::shown<btframework::SceneXlsxMenu>();
        if (!menu || BenchSession::find<btframework::ModalBusy>(menu)) return false;
        for (engine::ui::Button* tile : menu->getTiles())
            if (tile->getTag() == FORM_SEQ) {
                s.tap(tile);
                return true;
            }
        return false;
    };
    road.step = [&](BenchSession& s) {
        if (!asked) {
            auto* sheet = BenchSession::shown<btframework::SceneSpreadSheet>();
            // The header's buttons wait for the sheet's load and first export.
            if (s.touching() || !sheet || !sheet->getSheetView() || !sheet->getSheetView()->getSheet() ||
                BenchSession::find<btframework::ModalBusy>(sheet) || btframework::BackgroundWork::running() > 0)
                return true;
            engine::ui::Button* none = buttonTagged(sheet, btframework::SceneSpreadSheet::TAG_LINK_NONE);
            if (none && none->isEnabled()) {
                s.tap(none);
                asked = true;
            }
            return true;
        }
        if (!chosen) {
            chosen = s.tapFirstInstrument();
            return true;
        }
        return !s.playedOut(SESSION_TAIL);
    };
    BenchSession::Times times;
    for (auto _ : state) times = BenchSession::run(o, road);
    fs::remove_all(dir);
    BenchSession::counters(state, times, "the sheet's session did not play out");
}

const bool registered = [] {
    for (const BenchFrameSize& size : PHONE_AND_TABLET) {
        const std::string name =
            "SheetScreenLiveEntry/" + std::to_string(size.width) + "x" + std::to_string(size.height);
        benchmark::RegisterBenchmark(name.c_str(), SheetScreenLiveEntry, name, size)
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
    }
    return true;
}();

} // namespace
