// The editor file and the drawing file: item tables round-trip, the reading
// rules, shapes surviving save and reopen, working-file names, atomic saves.
#include <filesystem>
#include <fstream>
#include <set>

#include "core/BTData.h"
#include "core/DrawViewNativeInterface.h"
#include "drawing/DrawingCircle.h"
#include "drawing/DrawingEditorFile.h"
#include "drawing/DrawingFile.h"
#include "drawing/DrawingFreehand.h"
#include "drawing/DrawingLine.h"
#include "drawing/DrawingMeasValue.h"
#include "drawing/DrawingRectangle.h"
#include "engine/Sprite.h"
#include "support/LandedFiles.h"
#include "tests/drawing/DrawingFixture.h"

namespace drawingtest {
namespace {

using namespace drawing;
namespace fs = std::filesystem;

class DrawingFilesTest : public DrawingFixture {
protected:
    // Reads the file once the app's own writes have landed, so a save made just before is seen in
    // full.
    std::string read(const std::string& path) { return testsupport::readLanded(path); }
    void write(const std::string& path, const std::string& text) { testsupport::writeOver(path, text); }
    std::string documents() { return phone->documents() + "/"; }
};

// Not everything comes back as it went in. Positions keep their fractions, box sizes lose theirs,
// and a measurement box returns without its text and its row in the data; the checks below pin
// these losses along with what is kept.
TEST_F(DrawingFilesTest, EveryItemKindRoundTripsThroughTheEditorFile) {
    const std::string picture = colourPicture("plan.jpg", 64, 48, {10, 200, 30, 255});
    const std::string freehand = colourPicture("stroke.png", 20, 10, {0, 0, 255, 255});
    // The quotes in the comment, and the quotes and comma in the text item below, have to be
    // escaped in the JSON and come back unchanged.
    DrawingEditorFile* file = DrawingEditorFile::create(documents() + "a_editor.json", "comment \"A\"");
    DrawingEditorFileItem* view = DrawingEditorFileItem::create();
    view->originalImage = picture;
    DrawingMeasParam meas{"230.1V", 14.5f, {230, 0, 18}, 3};
    view->addMeas(10.25f, 20.5f, 2, 120.9f, 40.2f, 3, meas);
    view->addText(1, 2, 3, 50, 20, DrawingTextParam{"a,\"b\"", 20, {1, 2, 3}});
    view->addStamp(3, 4, 4, 32, 32, "stamp_1.png");
    view->addTextStamp(5, 6, 5, 90, 40, DrawingTextParam{"OK", 96, {4, 5, 6}});
    DrawingFileItemShape* line =
        view->addShape(7, 8, 6, 102, 102, DrawingShapeParamater{10, {1, 0, 0.5f, 1}}, "shape.line");
    // A flat list of x, y pairs: this line runs from (0, 100) to (100, 0).
    line->points = {0, 100, 100, 0};
    view->addFreehandImage(9, 10, 7, 20, 10, freehand);
    file->addItem(view);
    ASSERT_TRUE(file->save());

    // A second object reads the file, so nothing checked below can be left over from the one that
    // saved it.
    DrawingEditorFile* loaded = DrawingEditorFile::create(file->filePath, "");
    ASSERT_TRUE(loaded->load());
    EXPECT_EQ(loaded->fileComment, "comment \"A\"");
    ASSERT_EQ(loaded->items.size(), 1u);
    DrawingEditorFileItem* v = loaded->items[0];
    // The file holds the picture itself, and loading writes it out under the writable folder. The
    // 0 is the view's index; what follows the dash differs from load to load, so the check stops
    // there.
    EXPECT_EQ(v->originalImage.rfind(writable() + "originalImage0-", 0), 0u) << v->originalImage;
    EXPECT_TRUE(fs::exists(v->originalImage));
    ASSERT_EQ(v->meas.size(), 1u);
    const DrawingFileItemMeas* m = v->meas[0];
    EXPECT_FLOAT_EQ(m->x, 10.25f);
    EXPECT_FLOAT_EQ(m->y, 20.5f);
    EXPECT_EQ(m->z, 2);
    // Width and height are cut to whole units, not rounded: 120.9 becomes 120.
    EXPECT_FLOAT_EQ(m->width, 120);
    EXPECT_FLOAT_EQ(m->height, 40);
    EXPECT_EQ(m->no, 3);
    // The box went in with "230.1V" and csvNo 3. Neither returns from the file, while its number 3
    // does.
    EXPECT_EQ(m->param.text, "");
    EXPECT_EQ(m->param.csvNo, -1);
    EXPECT_FLOAT_EQ(m->param.fontSize, 14.5f);
    EXPECT_EQ(m->param.fontColor, engine::Color3B(230, 0, 18));
    ASSERT_EQ(v->text.size(), 1u);
    EXPECT_EQ(v->text[0]->param.text, "a,\"b\"");
    EXPECT_EQ(v->text[0]->param.fontColor, engine::Color3B(1, 2, 3));
    ASSERT_EQ(v->stamp.size(), 1u);
    EXPECT_EQ(v->stamp[0]->path, "stamp_1.png");
    ASSERT_EQ(v->textStamp.size(), 1u);
    EXPECT_EQ(v->textStamp[0]->param.text, "OK");
    ASSERT_EQ(v->shape.size(), 1u);
    EXPECT_EQ(v->shape[0]->type, "shape.line");
    EXPECT_FLOAT_EQ(v->shape[0]->param.lineColor.b, 0.5f);
    EXPECT_EQ(v->shape[0]->points, (std::vector<float>{0, 100, 100, 0}));
    ASSERT_EQ(v->freehand.size(), 1u);
    // The two numbers are the view and the stroke within it, both counted from 0.
    EXPECT_EQ(v->freehand[0]->path.rfind(writable() + "freehandImage0_0-", 0), 0u) << v->freehand[0]->path;
    EXPECT_TRUE(fs::exists(v->freehand[0]->path));
}

TEST_F(DrawingFilesTest, EditorFileWritesEveryMemberInOrderAndReadsByTheRules) {
    DrawingEditorFile* file = DrawingEditorFile::create(documents() + "e_editor.json", "c");
    DrawingEditorFileItem* view = DrawingEditorFileItem::create();
    file->addItem(view);
    ASSERT_TRUE(file->save());
    // The whole text is compared, so a member that moves, goes missing or is added fails here;
    // empty lists and empty pictures are written too.
    EXPECT_EQ(read(file->filePath),
              "[{\"fileComment\":\"c\",\"originalImage\":\"\",\"meas\":[],\"text\":[],\"stamp\":[],"
              "\"textStamp\":[],\"shape\":[],\"freehandImageData\":\"\",\"freehand\":[]}]");

    // z written as 2.0 or missing -> 1; colours cut to their low byte; "no" missing -> 0.
    write(documents() + "r_editor.json",
          "[{\"fileComment\":\"one\",\"meas\":[{\"x\":1,\"y\":2,\"z\":2.0,\"width\":3.7,\"height\":4,"
          "\"fontSize\":14,\"fontColor\":{\"r\":257,\"g\":-1,\"b\":18}},{\"x\":\"bad\"}]},"
          "{\"fileComment\":\"two\"},{\"fileComment\":\"three\",\"text\":7}]");
    DrawingEditorFile* loaded = DrawingEditorFile::create(documents() + "r_editor.json", "");
    ASSERT_TRUE(loaded->load());
    // The third view has a number where its text list belongs, and it still counts as a view.
    ASSERT_EQ(loaded->items.size(), 3u);
    // Each view object carries a file comment, and the last one read stands for the file.
    EXPECT_EQ(loaded->fileComment, "three");
    ASSERT_EQ(loaded->items[0]->meas.size(), 2u);
    const DrawingFileItemMeas* m = loaded->items[0]->meas[0];
    EXPECT_EQ(m->z, 1);
    // 3.7 is cut to 3, the same as on the way out.
    EXPECT_FLOAT_EQ(m->width, 3);
    EXPECT_EQ(m->no, 0);
    // 257 is 256 + 1 and leaves 1; -1 has all its low bits set and leaves 255.
    EXPECT_EQ(m->param.fontColor, engine::Color3B(1, 255, 18));
    // A value of the wrong type reads as 0 and its item stays, unlike a number out of range, which
    // costs the item its place.
    EXPECT_FLOAT_EQ(loaded->items[0]->meas[1]->x, 0);
}

// The limit depends on where the number goes. Positions, font sizes, points and colours are
// floats, which end near 3.4e38, so 1e39 is too large; widths and heights must fit a whole number,
// so 3e11 is refused there although a float could hold it.
TEST_F(DrawingFilesTest, ANumberOutOfRangeLeavesItsItemOutWithALoadError) {
    // Each row: one item of a kind with one number that does not fit where
    // it goes, beside a sound item of the same kind that still loads.
    const std::string sound = "\"x\":1,\"y\":2,\"z\":1,\"width\":30,\"height\":20";
    // For a number inside a list or an object, member is the outer name, such as "points" or
    // "lineColor", because that is what the error reports.
    struct Row {
        const char* kind;
        std::string bad; // the item object's members
        const char* member;
    } rows[] = {
        {"meas", "\"x\":1,\"y\":2,\"width\":1e30,\"height\":20,\"fontSize\":14", "width"},
        {"meas", "\"x\":1,\"y\":2,\"width\":30,\"height\":20,\"fontSize\":1e300", "fontSize"},
        {"text", "\"x\":1,\"y\":2,\"width\":30,\"height\":3221474830,\"text\":\"A\"", "height"},
        {"textStamp", "\"x\":1e39,\"y\":2,\"width\":30,\"height\":20,\"text\":\"OK\"", "x"},
        {"stamp", "\"x\":1,\"y\":-1e40,\"width\":30,\"height\":20,\"path\":\"s.png\"", "y"},
        {"shape", "\"x\":1,\"y\":2,\"width\":3e11,\"height\":20,\"type\":\"shape.rectangle\"", "width"},
        {"shape", "\"x\":1,\"y\":2,\"width\":30,\"height\":20,\"type\":\"shape.line\",\"points\":[0,1e39,2,3]",
         "points"},
        {"shape", "\"x\":1,\"y\":2,\"width\":30,\"height\":20,\"type\":\"shape.line\",\"lineColor\":{\"r\":1e40}",
         "lineColor"},
        {"freehand", "\"x\":1,\"y\":2,\"width\":-3e10,\"height\":20", "width"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.bad);
        // A sound item of these two kinds gets a member of its kind on top of the shared position
        // and size.
        const std::string extra = std::string(row.kind) == "meas"    ? ",\"fontSize\":14"
                                  : std::string(row.kind) == "shape" ? ",\"type\":\"shape.rectangle\""
                                                                     : "";
        write(documents() + "n_editor.json",
              std::string("[{\"fileComment\":\"\",\"") + row.kind + "\":[{" + sound + extra + "},{" + row.bad + "}]}]");
        DrawingEditorFile* file = DrawingEditorFile::create(documents() + "n_editor.json", "");
        // An item left out does not fail the load; it is told through loadErrors alone.
        ASSERT_TRUE(file->load());
        ASSERT_EQ(file->items.size(), 1u);
        const DrawingEditorFileItem* v = file->items[0];
        // Added up over all kinds, so a bad item that turned up in another list would be noticed
        // as well.
        const size_t loaded = v->meas.size() + v->text.size() + v->textStamp.size() + v->stamp.size() +
                              v->shape.size() + v->freehand.size();
        EXPECT_EQ(loaded, 1u) << "the sound item alone";
        ASSERT_EQ(file->loadErrors.size(), 1u);
        // Items are counted from 0 and the bad one stands second, so the error for a box reads
        // "meas 1".
        EXPECT_NE(file->loadErrors[0].find(std::string(row.kind) + " 1"), std::string::npos) << file->loadErrors[0];
        EXPECT_NE(file->loadErrors[0].find(std::string("\"") + row.member + "\""), std::string::npos)
            << file->loadErrors[0];
    }
    // The drawing file's boxes by the same rule; a 3e11-wide box never comes back narrower.
    write(documents() + "n.json", "[{\"editedImage\":\"\",\"editedImage.scale\":1.0,\"meas\":[{" + sound +
                                      "},{\"x\":1,\"y\":2,\"width\":3e11,\"height\":20}]}]");
    // This second reader has its own load and its own loadErrors, hence the check of its own.
    DrawingFile* drawn = DrawingFile::create(documents() + "n.json");
    ASSERT_TRUE(drawn->load());
    ASSERT_EQ(drawn->items.size(), 1u);
    ASSERT_EQ(drawn->items[0]->meas.size(), 1u);
    EXPECT_FLOAT_EQ(drawn->items[0]->meas[0]->width, 30);
    ASSERT_EQ(drawn->loadErrors.size(), 1u);
    EXPECT_NE(drawn->loadErrors[0].find("\"width\""), std::string::npos);
}

// Loading writes pictures to scratch files, so a picture that fails to decode must leave its path
// empty. A path to a file from an earlier load would show one drawing's photo in another.
TEST_F(DrawingFilesTest, APictureThatDoesNotDecodeLeavesNoPathToAnEarlierLoadsPicture) {
    // Drawing A with a photo and a stroke, loaded; then drawing B whose
    // pictures are empty or broken Base64.
    const std::string photo = colourPicture("a.png", 40, 30, {250, 0, 0, 255});
    const std::string stroke = colourPicture("s.png", 10, 10, {0, 0, 255, 255});
    DrawingEditorFile* a = DrawingEditorFile::create(documents() + "a_editor.json", "");
    DrawingEditorFileItem* view = DrawingEditorFileItem::create();
    view->originalImage = photo;
    view->addFreehandImage(5, 5, 1, 10, 10, stroke);
    a->addItem(view);
    ASSERT_TRUE(a->save());
    DrawingEditorFile* loadedA = DrawingEditorFile::create(a->filePath, "");
    ASSERT_TRUE(loadedA->load());
    const std::string photoA = loadedA->items[0]->originalImage;
    const std::string strokeA = loadedA->items[0]->freehand[0]->path;
    // Both files of A have to exist at this point; without them there would be no earlier picture
    // for B to pick up by mistake.
    ASSERT_TRUE(fs::exists(photoA));
    ASSERT_TRUE(fs::exists(strokeA));

    // An empty text and one that is not Base64 must end alike, for the photo and for the stroke.
    for (const char* text : {"", "!!not base64!!"}) {
        SCOPED_TRACE(text);
        write(documents() + "b_editor.json", std::string("[{\"fileComment\":\"\",\"originalImage\":\"") + text +
                                                 "\",\"freehand\":[{\"x\":5,\"y\":5,\"width\":10,"
                                                 "\"height\":10,\"ImageData\":\"" +
                                                 text + "\"}]}]");
        DrawingEditorFile* b = DrawingEditorFile::create(documents() + "b_editor.json", "");
        ASSERT_TRUE(b->load());
        ASSERT_EQ(b->items.size(), 1u);
        EXPECT_EQ(b->items[0]->originalImage, "") << "no picture, not A's";
        // The stroke item itself stays, with its place and size; it merely has no picture.
        ASSERT_EQ(b->items[0]->freehand.size(), 1u);
        EXPECT_EQ(b->items[0]->freehand[0]->path, "") << "no stroke, not A's";
    }
    // A second load of A gets pictures of its own names; the first load's stay.
    DrawingEditorFile* again = DrawingEditorFile::create(a->filePath, "");
    ASSERT_TRUE(again->load());
    // Names differ between loads even for the same file, so a path handed out by one load is not
    // overwritten by the next.
    EXPECT_NE(again->items[0]->originalImage, photoA);
    EXPECT_NE(again->items[0]->freehand[0]->path, strokeA);
    EXPECT_TRUE(fs::exists(photoA));
    EXPECT_TRUE(fs::exists(again->items[0]->originalImage));
}

// For each of these files load returns false and the item list stays empty, in the editor file and
// the drawing file alike. A root that parses but is no array counts as unreadable too.
TEST_F(DrawingFilesTest, UnreadableFilesAddNothingAndAreLogged) {
    struct Row {
        const char* name;
        const char* content; // null: no file
    } rows[] = {{"missing", nullptr}, {"empty", ""}, {"malformed", "[{"}, {"object root", "{}"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string path = documents() + "u_editor.json";
        // All rows use one path, so the file of the row before has to go; otherwise "missing"
        // would hold only for as long as it comes first.
        fs::remove(path);
        if (row.content) write(path, row.content);
        DrawingEditorFile* file = DrawingEditorFile::create(path, "");
        EXPECT_FALSE(file->load());
        EXPECT_TRUE(file->items.empty());
        DrawingFile* drawingFile = DrawingFile::create(path);
        EXPECT_FALSE(drawingFile->load());
        EXPECT_TRUE(drawingFile->items.empty());
    }
    bool logged = false;
    // The log is searched in the calls the host recorded, after all rows have run. The parser's
    // message for an empty document is matched by its start, with the 0 in brackets as part of it.
    for (const auto& action : phone->host->actions())
        if (action.method == "log" && !action.args.empty() &&
            action.args[0].rfind("parse error:The document is empty.(0)", 0) == 0)
            logged = true;
    EXPECT_TRUE(logged);
}

// Each round saves the view that the round before reopened, not the first one, so a small loss in
// one pass would add up and show against the original.
TEST_F(DrawingFilesTest, ShapesSurviveRepeatedSaveAndReopenUnchanged) {
    const std::string picture = colourPicture("plan.png", 400, 300, {200, 200, 200, 255});
    drawing::DrawingView* first = canvas(picture);
    first->addSharp(world(first, 100, 200), DrawingLine::create(DrawingShapeParamater{}, first, {-1, -1}, {-1, -1}),
                    -1);
    first->addSharp(world(first, 200, 100), DrawingRectangle::create(DrawingShapeParamater{}, first, {40, 30}), -1);
    first->addSharp(world(first, 300, 150), DrawingCircle::create(DrawingShapeParamater{}, first, {50, 20}), -1);
    // The position is added behind the points, so one comparison covers size, points and place. It
    // is meant for views that hold nothing but shapes.
    auto snapshot = [](drawing::DrawingView* v) {
        std::vector<std::pair<engine::Size, std::vector<engine::Vec2>>> out;
        for (DrawingItem* item : v->getItems()) {
            auto* s = dynamic_cast<DrawingShape*>(item);
            out.emplace_back(s->getContentSize(), s->getPoints());
            out.back().second.push_back(s->getPosition());
        }
        return out;
    };
    const auto original = snapshot(first);
    drawing::DrawingView* current = first;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        DrawingEditorFile* file = DrawingEditorFile::create(documents() + "s_editor.json", "");
        file->addItem(current->saveToEditorFile(false));
        ASSERT_TRUE(file->save());
        DrawingEditorFile* loaded = DrawingEditorFile::create(file->filePath, "");
        ASSERT_TRUE(loaded->load());
        current->removeFromParent();
        current = canvas(picture);
        // The canvas starts with the picture alone; the shapes come from the file item that was
        // loaded.
        current->setEditorFileItem(loaded->items[0], {});
        EXPECT_EQ(snapshot(current), original);
    }
    // The line still falls: its first end is the upper one.
    auto* line = dynamic_cast<DrawingLine*>(current->getItems()[0]);
    ASSERT_NE(line, nullptr);
    EXPECT_GT(line->getPoints()[0].y, line->getPoints()[1].y);
}

// Twelve is enough to reach two digits, where names run together if the numbers are not kept
// apart: view 1 with stroke 11 and view 11 with stroke 1 would both read 111.
TEST_F(DrawingFilesTest, FreehandPictureNamesStayApartForTwelveViews) {
    std::set<std::string> names;
    for (int view = 0; view < 12; ++view)
        for (int k = 0; k < 12; ++k) names.insert(DrawingEditorFile::freehandPicturePath(view, k, 1));
    // 12 views by 12 strokes; a set drops duplicates, so any clash makes the count smaller.
    EXPECT_EQ(names.size(), 144u);

    const std::string picture = colourPicture("plan.png", 200, 200, {200, 200, 200, 255});
    engine::Sprite* stroke = engine::Sprite::create(colourPicture("stroke.png", 10, 10, {0, 0, 0, 255}));
    // Both canvases get the number 1, so the view number cannot tell their strokes apart and the
    // rest of the name has to.
    drawing::DrawingView* a = canvas(picture, 1);
    drawing::DrawingView* b = canvas(picture, 1); // a later view renumbered into a's number
    a->createFreehand(world(a, 50, 50), stroke, -1);
    b->createFreehand(world(b, 50, 50), stroke, -1);
    // The stroke files are looked for only after this short run.
    run(0.05f);
    auto* fa = dynamic_cast<DrawingFreehand*>(a->getItems()[0]);
    auto* fb = dynamic_cast<DrawingFreehand*>(b->getItems()[0]);
    ASSERT_NE(fa, nullptr);
    ASSERT_NE(fb, nullptr);
    EXPECT_NE(fa->getFileName(), fb->getFileName());
    // The view's number stands before the dash, and the part after it is what differs between the
    // two.
    EXPECT_EQ(fa->getFileName().rfind("freehandImage_1-", 0), 0u);
    EXPECT_TRUE(fs::exists(writable() + fa->getFileName()));
    EXPECT_TRUE(fs::exists(writable() + fb->getFileName()));
}

TEST_F(DrawingFilesTest, DrawingFileRoundTripsScaleAndBoxes) {
    const std::string picture = colourPicture("edited.jpg", 32, 32, {250, 10, 10, 255});
    DrawingFile* file = DrawingFile::create(documents() + "d.json");
    // Both scales are exact in binary, so writing and reading them brings no rounding of its own.
    for (float scale : {1.0f, 0.125f}) {
        DrawingFileItem* view = DrawingFileItem::create();
        view->editedImage = picture;
        view->scale = scale;
        view->addMeas(125.5f, 250, 1, 80.9f, 32, -1, DrawingMeasParam{"12V", 14, {230, 0, 18}, 5});
        file->addItem(view);
    }
    ASSERT_TRUE(file->save());
    const std::string text = read(file->filePath);
    // The ".0" matters: the reader takes a scale from a real number alone, so a bare 1 would come
    // back as -1.
    EXPECT_NE(text.find("\"editedImage.scale\":1.0,"), std::string::npos);
    // A box number of -1 is written as it is, while the box's text "12V" is written empty.
    EXPECT_NE(text.find("\"no\":-1,\"text\":\"\","), std::string::npos);

    DrawingFile* loaded = DrawingFile::create(file->filePath);
    ASSERT_TRUE(loaded->load());
    // load does not clear the list: two views read twice make four.
    ASSERT_TRUE(loaded->load()); // twice: appended, numbered on
    ASSERT_EQ(loaded->items.size(), 4u);
    EXPECT_FLOAT_EQ(loaded->items[0]->scale, 1.0f);
    EXPECT_FLOAT_EQ(loaded->items[1]->scale, 0.125f);
    // The picture's number follows the place in the whole list, so the second load goes on with 2
    // and 3 and does not start again at 0.
    EXPECT_EQ(loaded->items[3]->editedImage.rfind(writable() + "editedImage3-", 0), 0u)
        << loaded->items[3]->editedImage;
    // Index 1 is the second view of the first load, the one saved with scale 0.125.
    const DrawingFileItemMeas* m = loaded->items[1]->meas[0];
    EXPECT_EQ(m->no, -1);
    EXPECT_FLOAT_EQ(m->x, 125.5f);
    EXPECT_FLOAT_EQ(m->width, 80);
    EXPECT_EQ(m->param.text, "");
}

// A scale of -1 stands for none given. A whole number, a string and a real too large for a float
// all end there, and the load still succeeds.
TEST_F(DrawingFilesTest, ScaleOnlyFromARealWithinFloatRange) {
    struct Row {
        const char* json;
        float scale;
    } rows[] = {{"1.0", 1.0f}, {"1", -1}, {"\"0.5\"", -1}, {"1e300", -1}, {"0.25", 0.25f}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.json);
        write(documents() + "s.json", std::string("[{\"editedImage\":\"\",\"editedImage.scale\":") + row.json + "}]");
        DrawingFile* file = DrawingFile::create(documents() + "s.json");
        ASSERT_TRUE(file->load());
        EXPECT_FLOAT_EQ(file->items[0]->scale, row.scale);
    }
    // With no scale member at all the result is the same -1, and a box that gives nothing but x
    // gets the number 0.
    write(documents() + "s.json", "[{\"meas\":[{\"x\":1}]}]");
    DrawingFile* file = DrawingFile::create(documents() + "s.json");
    ASSERT_TRUE(file->load());
    EXPECT_FLOAT_EQ(file->items[0]->scale, -1);
    EXPECT_EQ(file->items[0]->meas[0]->no, 0);
}

// JPEG loses detail each time it is encoded, so a picture encoded anew on every save would fade a
// little with each. The text read from the file is kept and written back instead.
TEST_F(DrawingFilesTest, UnchangedPictureIsWrittenBackAsLoadedNotReencoded) {
    const std::string picture = colourPicture("edited.jpg", 64, 64, {120, 60, 200, 255});
    DrawingFile* file = DrawingFile::create(documents() + "k.json");
    DrawingFileItem* view = DrawingFileItem::create();
    view->editedImage = picture;
    file->addItem(view);
    ASSERT_TRUE(file->save());
    const std::string first = read(file->filePath);
    std::string current = first;
    for (int round = 0; round < 3; ++round) {
        // Every round starts from the file the last one wrote, so a change in any round is carried
        // on and caught.
        DrawingFile* again = DrawingFile::create(file->filePath);
        ASSERT_TRUE(again->load());
        // The view was saved without boxes, so clearing them changes nothing in the text that is
        // expected.
        again->items[0]->meas.clear();
        ASSERT_TRUE(again->save());
        current = read(file->filePath);
        EXPECT_EQ(current, first) << round;
    }
}

// A load for a colour change keeps the editor file's pictures as text: no
// scratch file, and the save writes every picture byte for byte as read
// (a stroke that did not decode stays without one).
TEST_F(DrawingFilesTest, AnEditorFileLoadedAsTextWritesNoPictureAndSavesThemAsRead) {
    DrawingEditorFile* file = DrawingEditorFile::create(documents() + "c_editor.json", "");
    // Two views that differ in comment-free details such as box number, each with one stroke that
    // has a picture and one that has none.
    for (int n = 0; n < 2; ++n) {
        DrawingEditorFileItem* view = DrawingEditorFileItem::create();
        view->originalImage = colourPicture("plan" + std::to_string(n) + ".jpg", 64, 48, {10, 200, 30, 255});
        view->addMeas(10, 20, 1, 80, 32, n, DrawingMeasParam{"", 14, {0, 0, 0}, n});
        view->addFreehandImage(9, 10, 2, 20, 10, colourPicture("stroke.png", 20, 10, {0, 0, 255, 255}));
        view->addFreehandImage(1, 1, 3, 20, 10, "");
        file->addItem(view);
    }
    ASSERT_TRUE(file->save());
    const std::string before = read(file->filePath);
    // Counts the pictures that loads have written, by the start of their names; the drawn source
    // pictures such as plan0.jpg are not counted.
    auto scratch = [&] {
        int n = 0;
        for (const auto& entry : fs::directory_iterator(writable())) {
            const std::string name = entry.path().filename().string();
            n += name.rfind("originalImage", 0) == 0 || name.rfind("freehandImage", 0) == 0;
        }
        return n;
    };
    // Taken before the load, so that files already there do not matter and any increase is the
    // load's own.
    const int scratchBefore = scratch();

    DrawingEditorFile* text = DrawingEditorFile::create(file->filePath, "");
    ASSERT_TRUE(text->load(DrawingEditorFile::Pictures::AS_TEXT));
    EXPECT_EQ(scratch(), scratchBefore);
    ASSERT_EQ(text->items.size(), 2u);
    for (DrawingEditorFileItem* view : text->items) {
        // The paths are empty even though the pictures are held: in this mode they exist as text
        // alone, and save takes them from there.
        EXPECT_EQ(view->originalImage, "");
        ASSERT_EQ(view->freehand.size(), 2u);
        EXPECT_EQ(view->freehand[0]->path, "");
    }
    ASSERT_TRUE(text->save());
    EXPECT_EQ(read(file->filePath), before) << "every picture written as read";
    // One box in the second view changes; the first view's box is checked later to have kept its
    // black.
    text->items[1]->meas[0]->param.fontColor = engine::Color3B(0, 0x99, 0x44);
    ASSERT_TRUE(text->save());

    // A whole load sees the colour and every picture as first saved.
    DrawingEditorFile* loaded = DrawingEditorFile::create(file->filePath, "");
    ASSERT_TRUE(loaded->load());
    EXPECT_EQ(loaded->items[1]->meas[0]->param.fontColor, engine::Color3B(0, 0x99, 0x44));
    EXPECT_EQ(loaded->items[0]->meas[0]->param.fontColor, engine::Color3B(0, 0, 0));
    for (DrawingEditorFileItem* view : loaded->items) {
        EXPECT_TRUE(fs::is_regular_file(view->originalImage));
        EXPECT_TRUE(fs::is_regular_file(view->freehand[0]->path));
        EXPECT_EQ(view->freehand[1]->path, "");
    }
    // With the colour put back, the file must equal the first save to the byte, so a whole load
    // followed by a save also leaves the pictures as they were.
    loaded->items[1]->meas[0]->param.fontColor = engine::Color3B(0, 0, 0);
    ASSERT_TRUE(loaded->save());
    EXPECT_EQ(read(file->filePath), before);
}

// A load spread over two frames (text first, pictures after) gives the views
// a whole load gives: a scratch picture each (none for a text that gives
// none), and a save that writes the file as read.
TEST_F(DrawingFilesTest, ADrawingFileLoadedAsTextThenDecodedIsAsAWholeLoad) {
    DrawingFile* file = DrawingFile::create(documents() + "d.json");
    // The empty name makes a view without a picture, which must come through both ways of loading
    // with an empty path.
    for (const char* name : {"plan0.jpg", ""}) {
        DrawingFileItem* view = DrawingFileItem::create();
        if (*name) view->editedImage = colourPicture(name, 64, 48, {10, 200, 30, 255});
        view->addMeas(10, 20, 1, 80, 32, 0, DrawingMeasParam{"", 14, {0, 0, 0}, 0});
        file->addItem(view);
    }
    ASSERT_TRUE(file->save());
    const std::string before = read(file->filePath);

    DrawingFile* whole = DrawingFile::create(file->filePath);
    ASSERT_TRUE(whole->load());
    DrawingFile* staged = DrawingFile::create(file->filePath);
    ASSERT_TRUE(staged->load(DrawingFile::Pictures::AS_TEXT));
    // Until this call the views hold their pictures as text; it writes the scratch files and sets
    // the paths.
    staged->decodeKeptPictures();
    ASSERT_EQ(staged->items.size(), 2u);
    const std::string picture = staged->items[0]->editedImage;
    ASSERT_TRUE(fs::is_regular_file(picture));
    EXPECT_NE(picture, whole->items[0]->editedImage) << "a scratch file of its own";
    // The two loads name their files differently, so it is the bytes that are compared.
    EXPECT_EQ(read(picture), read(whole->items[0]->editedImage));
    EXPECT_EQ(staged->items[1]->editedImage, "");
    ASSERT_TRUE(staged->save());
    EXPECT_EQ(read(file->filePath), before);
}

// The editor file spread over two frames names and writes its pictures as a
// whole load does, freehand items without "ImageData" included (they take
// the next held picture's name), and saves the file as read.
TEST_F(DrawingFilesTest, AnEditorFileLoadedAsTextThenDecodedIsAsAWholeLoad) {
    const std::string plan =
        btframework::DrawViewNativeInterface::encodeToJpegBase64(colourPicture("plan.jpg", 64, 48, {10, 200, 30, 255}));
    const std::string stroke =
        btframework::DrawViewNativeInterface::encodeToPngBase64(colourPicture("stroke.png", 20, 10, {0, 0, 255, 255}));
    ASSERT_FALSE(plan.empty());
    ASSERT_FALSE(stroke.empty());
    const std::string box = R"("x":1,"y":1,"z":1,"width":20,"height":10)";
    // Here "-" leaves the member out, while an empty string writes it with nothing in it; the two
    // are read differently.
    auto freehand = [&](const std::string& data) {
        return "{" + box + (data == "-" ? std::string() : ",\"ImageData\":\"" + data + "\"") + "}";
    };
    // View 0: no data, a stroke, an empty text, no data, a text that is no
    // Base64, a stroke; view 1: no plan and a stroke.
    write(documents() + "t_editor.json", "[{\"originalImage\":\"" + plan + "\",\"freehand\":[" + freehand("-") + "," +
                                             freehand(stroke) + "," + freehand("") + "," + freehand("-") + "," +
                                             freehand("%%%%") + "," + freehand(stroke) +
                                             "]},{\"originalImage\":\"\",\"freehand\":[" + freehand(stroke) + "]}]");
    DrawingEditorFile* whole = DrawingEditorFile::create(documents() + "t_editor.json", "");
    ASSERT_TRUE(whole->load());
    DrawingEditorFile* staged = DrawingEditorFile::create(documents() + "t_editor.json", "");
    ASSERT_TRUE(staged->load(DrawingEditorFile::Pictures::AS_TEXT));
    staged->decodeKeptPictures();

    // A path without its load number ("-<n>.jpeg"), and whether a file stands there.
    auto shape = [](const std::string& path) {
        if (path.empty()) return std::string("none");
        const std::string name = fs::path(path).filename().string();
        return name.substr(0, name.rfind('-')) + (fs::is_regular_file(path) ? " file" : " no file");
    };
    // Checked with ASSERT, because the loop below uses the same index in both lists.
    ASSERT_EQ(staged->items.size(), whole->items.size());
    for (std::size_t n = 0; n < whole->items.size(); ++n) {
        DrawingEditorFileItem* w = whole->items[n];
        DrawingEditorFileItem* t = staged->items[n];
        EXPECT_EQ(shape(t->originalImage), shape(w->originalImage)) << n;
        if (!w->originalImage.empty()) EXPECT_EQ(read(t->originalImage), read(w->originalImage)) << n;
        ASSERT_EQ(t->freehand.size(), w->freehand.size()) << n;
        for (std::size_t i = 0; i < w->freehand.size(); ++i) {
            EXPECT_EQ(shape(t->freehand[i]->path), shape(w->freehand[i]->path)) << n << " " << i;
            // The held text must agree too, since it is what a later save writes.
            EXPECT_EQ(t->freehand[i]->keptData, w->freehand[i]->keptData) << n << " " << i;
        }
    }
    // The sequence itself, so that both loads cannot agree on a wrong one.
    EXPECT_EQ(shape(staged->items[0]->freehand[0]->path), "freehandImage0_0 file");
    EXPECT_EQ(shape(staged->items[0]->freehand[2]->path), "none");
    // The fourth item also has no data. The next text held is "%%%%" with number 2, which does not
    // decode, so the item has a name but no file ever stands under it.
    EXPECT_EQ(shape(staged->items[0]->freehand[3]->path), "freehandImage0_2 no file");
    EXPECT_EQ(shape(staged->items[1]->originalImage), "none");
    EXPECT_EQ(staged->toJson(), whole->toJson());
}

// The folders on the failing path do not exist, and save does not make them: it returns false, for
// the drawing file and the editor file alike.
TEST_F(DrawingFilesTest, FailedWriteIsReportedAndLeavesThePreviousFile) {
    DrawingFile* good = DrawingFile::create(documents() + "w.json");
    good->addItem(DrawingFileItem::create());
    ASSERT_TRUE(good->save());
    const std::string before = read(good->filePath);
    DrawingFile* bad = DrawingFile::create(documents() + "no/such/folder/w.json");
    bad->addItem(DrawingFileItem::create());
    EXPECT_FALSE(bad->save());
    DrawingEditorFile* badEditor = DrawingEditorFile::create(documents() + "no/such/folder/w_editor.json", "");
    EXPECT_FALSE(badEditor->save());
    EXPECT_EQ(read(good->filePath), before);
}

// A folder must be called exactly "template". A file name that begins with the word, or a folder
// such as "template_site" or "mytemplate", does not count.
TEST_F(DrawingFilesTest, TemplateDetectionLooksAtTheFolderName) {
    struct Row {
        const char* path;
        bool isTemplate;
    } rows[] = {{"/root/template/plan_editor.json", true},
                {"/root/drawing/template_survey_editor.json", false},
                {"/root/template_site/x/plan_editor.json", false},
                {"/root/mytemplate/x/plan_editor.json", false},
                {"/root/drawing/plan_editor.json", false}};
    for (const Row& r : rows) EXPECT_EQ(DrawingEditorFile::isTemplatePath(r.path), r.isTemplate) << r.path;
}

// The drawing file takes the data file's name with the extension json, so names that already
// contain "_editor" are where the two paths could come out the same.
TEST_F(DrawingFilesTest, EditorFileAndDrawingFileNeverShareAPath) {
    std::string root = documents();
    for (const char* name : {"site.csv", "site_editor.csv", "a_editor_b.csv"}) {
        SCOPED_TRACE(name);
        std::string id = "drawing", model = "drawing", file = name;
        btframework::BTData* data = btframework::BTData::create(id, model, file, root);
        ASSERT_NE(data, nullptr);
        EXPECT_NE(data->getEditorFilePath(), data->getFilePathCustomExtension("json"));
    }
}

} // namespace
} // namespace drawingtest
