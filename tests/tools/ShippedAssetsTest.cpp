/*
 * Checks the built asset folder on disk, so a picture, sound or text file that is absent or
 * wrongly sized fails here and not on a screen. The hdpi folder is the yardstick: a picture's
 * expected size in another resource set is its hdpi size times that set's scale. Two readers are
 * used side by side: pictureSize gives the size a picture stands for, decodePng the pixels really
 * stored, and the two may differ for pictures kept as their ink box. The tests share nothing but
 * the root path and can run in any order.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>

#include "AssetgenTestSupport.h"
#include "tools/assetgen/ResourceSets.h"

namespace fs = std::filesystem;
using assetgen_test::decodePng;
using assetgen_test::pictureSize;
using assetgen_test::readBytes;

namespace {

// METER_ASSET_DIR is a macro set outside the code, so the tests read the built files and not
// copies made for testing.
const fs::path ASSETS = METER_ASSET_DIR;

// Pictures the dialogs and screens load by name.
const char* const PICTURES[] = {
    "msgbox.png",
    "button_0.png",
    "button_1.png",
    "input_b.png",
    "header_0.png",
    "header_1.png",
    "datalist_0.png",
    "datalist_1.png",
    "sheet_shadow.png",
    "preview_close.png",
    "waiting.png",
    "devsup_cell_top_0.png",
    "devsup_cell_top_1.png",
    "devsup_cell_center_0.png",
    "devsup_cell_center_1.png",
    "devsup_cell_bottom_0.png",
    "devsup_cell_bottom_1.png",
    "devsup_sepa.png",
    "slide_on.png",
    "slide_off2.png",
    "check_g.png",
    "checked_0.png",
    "checked_1.png",
    "unchecked_0.png",
    "unchecked_1.png",
    "frase_e60012.png",
    "frase_e60012_act.png",
    "frase_f39800.png",
    "frase_f39800_act.png",
    "frase_1d2088.png",
    "frase_1d2088_act.png",
    "frase_009944.png",
    "frase_009944_act.png",
    "frase_new.png",
    "frase_new_act.png",
    "frase_del.png",
    "frase_up.png",
    "frase_down.png",
    "edit_del0.png",
    "edit_del1.png",
    "edit_move0.png",
    "edit_move1.png",
    "edit_save.png",
    "edit_open.png",
    "cell_0.png",
    "cell_1.png",
    "cell_d_0.png",
    "cell_d_1.png",
    "plate_b.png",
    "plate_on.png",
    "plate_off.png",
    "modelbutton_b.png",
    "export_2.png",
    "badge.png",
    "folder_0.png",
    "folder_1.png",
    "meter_0.png",
    "meter_1.png",
    "xlsx_0.png",
    "xlsx_1.png",
    "recent_0.png",
    "recent_1.png",
    "around_0.png",
    "around_1.png",
    "drawing_1.png",
    "back_0.png",
    "back_1.png",
    "next_0.png",
    "next_1.png",
    "closedown_0.png",
    "closedown_1.png",
    "rescan_0.png",
    "rescan_1.png",
    "config_0.png",
    "config_1.png",
    "menu_0.png",
    "menu_1.png",
    "devsetup_dark.png",
    "edit.png",
    "setup.png",
    "search.png",
    "input_r_0.png",
    "input_r_1.png",
    "input_o_0.png",
    "input_o_1.png",
    "input_b_0.png",
    "input_b_1.png",
    "input_g_0.png",
    "input_g_1.png",
    "connected.png",
    "disconnected.png",
    "connecting.png",
    "input_0.png",
    "input_1.png",
    "buzzer_on_0.png",
    "buzzer_on_1.png",
    "buzzer_off_0.png",
    "buzzer_off_1.png",
    "delete_0.png",
    "delete_1.png",
    "export_0.png",
    "export_1.png",
    "excel_0.png",
    "excel_1.png",
    "savebtn_0.png",
    "savebtn_1.png",
    "save_0.png",
    "save_1.png",
    "clock_full.png",
    "clock_base.png",
    "clock_hands.png",
    "trash_0.png",
    "trash_1.png",
    "trash_2.png",
    "trash_o_0.png",
    "trash_o_1.png",
    "trash_o_2.png",
    "display.png",
    "display_pink.png",
    "display_lightgreen.png",
    "disp_full_0.png",
    "disp_full_1.png",
    "disp_normal_0.png",
    "disp_normal_1.png",
    "camera_0.png",
    "camera_1.png",
    "paper.png",
    "display_frame.png",
    "input_w_0.png",
    "input_w_1.png",
    "new.png",
    "new_large.png",
    "back_b.png",
    "trash_b.png",
    "previtem.png",
    "nextitem.png",
    "report_selection0.png",
    "report_selection1.png",
    "VELMARON.png",
};

// Goes by the fixed name list, so it catches a listed picture that has vanished from all the sets
// at once, which a walk over the folders could not notice.
TEST(ShippedAssetsTest, EveryNamedPictureIsInEveryResourceSetAtItsScale) {
    for (const char* name : PICTURES) {
        // Only the hdpi copy is fully decoded; in the sets' loop the files are just measured.
        const auto base = decodePng(readBytes(ASSETS / "hdpi" / name));
        ASSERT_GT(base.width, 0) << name;
        // The size is taken from pictureSize and not from base, because the decoded pixels may
        // cover only a part of the picture.
        const auto [w, h] = pictureSize(readBytes(ASSETS / "hdpi" / name));
        for (const auto& set : assetgen::ResourceSets::all()) {
            const fs::path file = ASSETS / set.folder / name;
            // An assertion and not an expectation: the file is read next. It ends the whole test,
            // so names later in the list go unchecked until this one is present.
            ASSERT_TRUE(fs::exists(file)) << file;
            const auto [sw, sh] = pictureSize(readBytes(file));
            // One pixel of slack covers rounding. A picture 33 wide at a scale of 1.5 comes to
            // 49.5, and both 49 and 50 pass.
            EXPECT_NEAR(sw, w * set.scale, 1.0) << file;
            EXPECT_NEAR(sh, h * set.scale, 1.0) << file;
        }
    }
}

// The engine shows a picture at its pixel size divided by the content scale,
// so one drawn only at 1x shrinks on every screen above 480 pixels across:
// every picture is in every set at the set's scale. Only the showcase of the
// display recipes ("sample/") and the report forms' previews
// ("formN.xlsx.png", shown at their own pixel size like any template's
// preview) live at the root, and the phone view's sample pictures
// ("viewsamples/"), files the host's picker hands in, never loaded as pictures
// of a resource set.
TEST(ShippedAssetsTest, EveryPictureIsInEveryResourceSetAndNoneOnlyAtTheRoot) {
    // Compares the whole folder name, so a folder whose name merely starts like a set's does not
    // count as one.
    auto isSet = [](const std::string& folder) {
        for (const auto& set : assetgen::ResourceSets::all())
            if (folder == set.folder) return true;
        return false;
    };
    int checked = 0;
    for (const auto& entry : fs::recursive_directory_iterator(ASSETS)) {
        if (entry.path().extension() != ".png") continue;
        // The first part of the relative path decides what happens to a file. For a picture lying
        // directly in the root that part is its own file name, which is no set's folder, so it is
        // reported below.
        const fs::path relative = entry.path().lexically_relative(ASSETS);
        const std::string top = relative.begin()->string();
        if (top == "sample" || top == "viewsamples") continue;
        // "form" and ".xlsx.png" take 4 + 9 = 13 characters, so more than 13 demands something
        // between them: "form1.xlsx.png" has 14. The length test must stay ahead of compare, since
        // size() - 9 would wrap around for a shorter name.
        if (top.rfind("form", 0) == 0 && top.size() > 13 && top.compare(top.size() - 9, 9, ".xlsx.png") == 0) continue;
        if (!isSet(top)) {
            ADD_FAILURE() << relative << " is drawn at 1x only, outside the resource sets";
            continue;
        }
        // Each picture is measured once, starting from its hdpi copy, which supplies the reference
        // size.
        if (top != "hdpi") continue;
        // Subfolders are kept: "hdpi/Q103/scale_low.png" becomes "Q103/scale_low.png", to be
        // looked up under each set's folder.
        const fs::path name = relative.lexically_relative("hdpi");
        const auto [w, h] = pictureSize(readBytes(entry.path()));
        ASSERT_GT(w, 0) << relative;
        for (const auto& set : assetgen::ResourceSets::all()) {
            const auto [sw, sh] = pictureSize(readBytes(ASSETS / set.folder / name));
            EXPECT_NEAR(sw, w * set.scale, 1.0) << set.folder << "/" << name.string();
            EXPECT_NEAR(sh, h * set.scale, 1.0) << set.folder << "/" << name.string();
        }
        ++checked;
    }
    // The displays' own pictures are among them.
    for (const char* name :
         {"standard/seg_8.png", "Q103/scale_low.png", "Q110/lcd/lcd_default.png", "Q101R/header_auto.png",
          "Q102/unit_AC.png", "Q104/energization.png", "Q105DL/led_red.png", "plate_sel_0.png", "label_max.png"}) {
        EXPECT_TRUE(fs::exists(ASSETS / "hdpi" / name)) << name;
    }
    // Without a lower bound the test would also pass on a nearly empty folder, where the loop
    // finds nothing to object to.
    EXPECT_GT(checked, 300);
}

// The cells are stacked downwards: a strip is one cell wide and twelve cells high.
TEST(ShippedAssetsTest, AnimationStripsHoldTwelveSquareCells) {
    const std::pair<const char*, int> strips[] = {{"waiting.png", 32}, {"connecting.png", 16}};
    for (const auto& [name, cell] : strips) {
        for (const auto& set : assetgen::ResourceSets::all()) {
            const auto [w, h] = pictureSize(readBytes(ASSETS / set.folder / name));
            // The cell is rounded first and then multiplied, so that each cell is a whole number
            // of pixels. At a scale of 1.3 a cell of 16 gives 20.8, so 21, and a height of 252;
            // rounding the whole strip would give 250. The sizes are therefore compared exactly.
            const int side = static_cast<int>(cell * set.scale + 0.5);
            EXPECT_EQ(w, side) << set.folder << "/" << name;
            EXPECT_EQ(h, side * 12) << set.folder << "/" << name;
        }
    }
}

// The phase checker's layers light small parts of a face-sized picture:
// each is stored as its ink box, a small share of the whole.
TEST(ShippedAssetsTest, DisplayLayersAreStoredAsTheirInkBox) {
    int layers = 0;
    // Looks at this one folder without descending, and has no filter by extension: whatever lies
    // in it must decode as a PNG.
    for (const auto& entry : fs::directory_iterator(ASSETS / "xxxhdpi" / "Q109" / "lcd")) {
        const auto bytes = readBytes(entry.path());
        const auto png = decodePng(bytes);
        const auto [w, h] = pictureSize(bytes);
        EXPECT_EQ(w, 2760) << entry.path();
        EXPECT_EQ(h, 4200) << entry.path();
        // The limit is a tenth of 2760 x 4200 = 11,592,000, so fewer than 1,159,200 stored pixels.
        EXPECT_LT(double(png.width) * png.height, 0.1 * w * h) << entry.path();
        ++layers;
    }
    EXPECT_GT(layers, 30);
}

TEST(ShippedAssetsTest, SoundsAndTextFilesAreInPlace) {
    const auto beep = readBytes(ASSETS / "Sound" / "beep.mp3");
    // Guards the two indexed reads below.
    ASSERT_GE(beep.size(), 4u);
    EXPECT_EQ(beep[0], 0xFF);
    // An MPEG audio frame starts with eleven set bits: the whole first byte and the top three of
    // the second. A file that opens with an ID3 tag would fail here.
    EXPECT_EQ(beep[1] & 0xE0, 0xE0);
    const auto pi = readBytes(ASSETS / "pi.wav");
    // A plain WAV header takes 44 bytes, so a file of just that size would hold no sound.
    ASSERT_GT(pi.size(), 44u);
    EXPECT_EQ(std::string(pi.begin(), pi.begin() + 4), "RIFF");
    EXPECT_TRUE(fs::exists(ASSETS / "localize" / "en.strings"));
    EXPECT_TRUE(fs::exists(ASSETS / "localize" / "ja.strings"));
    EXPECT_TRUE(fs::exists(ASSETS / "fonts" / "mplus-1c-medium.ttf"));
}

} // namespace
