#pragma once
// The screen on which a drawing is made or changed. A drawing has up to ten
// views (a stored drawing opens with all it has); each view is one picture on
// its own canvas (DrawingView), and the screen shows one at a time. Header:
// back, title, delete-view, save, one numbered button per view and the
// add-view button "BTNADD" (the views and their buttons: DrawingEditorViews).
// The control panel's open tab decides what a tap on the picture adds (the
// panel's callbacks and the taps: DrawingEditorPanelHandler); what the two
// ask of the screen is DrawingEditorActions.
//
// Opened four ways: on a picked picture (a new drawing; back code -4), on a
// data set and a picture (the measuring screen; -4), on a stored drawing or
// a template (data set and back code). PendingScreens::drawingEditor (data,
// picture) makes the first two forms, PendingScreens::storedDrawingEditor
// (data, code) the last: the display screen passes its context's return code,
// the template list -4.
//
// Records and boxes. Record i of the data set belongs to box i counted across
// the views. The editor notes each box's record position when it opens
// (DrawingChangeList); when the drawing is saved into an existing data set it
// removes the records of deleted boxes and inserts an empty record for each
// added box, so the records line up with the boxes again, and hands the data
// set to the drawing display screen (PendingScreens::drawingDisplay). Records
// past the last box stay where they are.
//
// Pictures (DrawingEditorPictures): the add-view button opens the picture
// source picker; the host answers with "EVENT_SELECTED_PICTURE". A picture
// longer than MAX_SIDE pixels is first rendered down to MAX_SIDE on its
// longer side into "tempImage<n>.png|.jpg" in the writable folder. While that
// runs the busy overlay "waiting" is shown; it offers a way out, and a
// picture that never arrives or cannot be loaded removes it.
//
// Saving (its files: DrawingEditorSave): the editor file at once, then one
// edited picture per view (written when the engine next renders), the drawing
// file after each picture, and the hand-over once every view is done (a view
// whose picture cannot be written is kept in its place without a picture, so
// the save never hangs and later views keep their indexes). A missing display
// screen leaves the editor on screen with its overlay's way out. A save that
// cannot make its data set (its file's write, which may wait on the write
// queue, did not land), or that the user stops by the overlay's way out, gives
// the views their pictures back and says what failed. The records follow the
// boxes once the last picture is in the drawing file; going to the background,
// a save still waiting on its 0.2 s timer starts at once.

#include <string>
#include <vector>

#include "drawing/DrawingChangeList.h"
#include "engine/Scene.h"
#include "screens/DrawingEditorActions.h"
#include "screens/DrawingEditorPanelHandler.h"
#include "screens/DrawingEditorPictures.h"
#include "screens/DrawingEditorSave.h"
#include "screens/DrawingEditorViews.h"
#include "widgets/MessageBoxDelegate.h"

namespace engine {
class EventListenerCustom;
namespace ui {
class Layout;
} // namespace ui
} // namespace engine

namespace btframework {
class BTData;
} // namespace btframework

namespace drawing {

class DrawingControlPanel;
class DrawingFileItemValueCsvNo;
class DrawingView;

class SceneDrawingEditor : public engine::Scene, public btframework::MessageBoxDelegate {
public:
    static constexpr int TAG_HEADER = -10;
    static constexpr int TAG_ADD = DrawingEditorViews::TAG_ADD;
    static constexpr int TAG_PICKER = DrawingEditorPictures::TAG_PICKER;
    static constexpr int TAG_DELETE_ITEMS = DrawingEditorPanelHandler::TAG_DELETE_ITEMS;
    static constexpr int TAG_DELETE_VIEW = 0x7000;
    static constexpr int BACK_TO_MENU = -4;
    static constexpr int MAX_VIEWS = DrawingEditorViews::MAX_VIEWS;
    static constexpr float MAX_SIDE = DrawingEditorPictures::MAX_SIDE;
    static constexpr float EDITED_SIDE = DrawingEditorSave::EDITED_SIDE;
    static constexpr const char* ADD_NAME = DrawingEditorViews::ADD_NAME;
    static constexpr const char* SAVE_NAME = "SAVE";
    static constexpr const char* BACK_NAME = "BACK";
    static constexpr const char* DELETE_VIEW_NAME = "DELETEVIEW";
    static constexpr const char* BUSY_NAME = DrawingEditorPictures::BUSY_NAME;
    static constexpr const char* MOVE_KEY = "SceneDrawingEditor.moveDrawingDisplay";

    // Loads the data set's editor file for the editor about to open on it
    // (its next opening on that file takes it instead of reading the file
    // again) and names the views' pictures, to be decoded before it is built.
    static std::vector<std::string> loadAhead(btframework::BTData* data) { return loadAhead(readAhead(data)); }
    // The same in two steps, a frame each: the file read with its pictures as
    // text (null when unreadable), then its pictures written out as a whole
    // load writes them and the file held for the opening.
    static std::shared_ptr<DrawingEditorFile> readAhead(btframework::BTData* data);
    static std::vector<std::string> loadAhead(const std::shared_ptr<DrawingEditorFile>& file);

    static SceneDrawingEditor* create(btframework::BTData* data, int back);
    static SceneDrawingEditor* create(const std::string& picturePath);
    static SceneDrawingEditor* create(btframework::BTData* data, const std::string& picturePath);

    virtual bool init(const std::string& picturePath);
    virtual bool init(btframework::BTData* data, const std::string& picturePath);
    virtual bool init(btframework::BTData* data, int back);
    using Scene::init;

    // The delete-view confirmation.
    bool MessageBoxClosing(const btframework::MessageBox* box, MessageBoxResult result) override;

    // Deletes the current view.
    void removeView();
    // Boxes in the views before the current one, minus one (all boxes when
    // no view is current).
    int countMeasArea() const { return views_.countMeasArea(); }
    // The header's back, save and delete-view actions. Back saves nothing
    // and goes to the display screen of an existing data set (with the back
    // code), else (a new drawing, a template) to the drawing menu; opened on
    // the measuring screen and nothing saved yet, back to the measuring
    // screen on its running transaction.
    void goBack();
    void startSave();
    // Going to the background: a save waiting on its timer starts now (the
    // app runs the pictures' callbacks before it is in the background, so
    // the drawing file and the records follow); the hand-over to the display
    // waits for the foreground.
    void saveAtOnce();
    void askDeleteView();

    // The picture reported by the host (what "EVENT_SELECTED_PICTURE" does).
    void onPicturePicked(const std::string& path);

    const std::vector<DrawingView*>& getViews() const { return views_.all(); }
    int getActiveView() const { return views_.active(); }
    DrawingView* getCurrentView() const { return views_.current(); }
    DrawingControlPanel* getControlPanel() const { return controlPanel; }
    engine::ui::Layout* getCanvasHost() const { return canvasHost; }
    btframework::BTData* getDrawingData() const { return drawingData; }
    const std::vector<unsigned>& getDeletedMeasNos() const { return deletedMeasNos; }
    const std::vector<unsigned>& getInsertedMeasNos() const { return insertedMeasNos; }
    // The two lists for the boxes as they are now.
    void computeChangeLists();

    ~SceneDrawingEditor() override;

private:
    bool initLayout();
    void drawHeader(const engine::Size& size, const engine::Vec2& centre, float s);
    // What the views and the panel handler ask of the screen.
    DrawingEditorActions actions();
    // A view added on the picture (the save button enabled); false when none could be made.
    bool addView(const std::string& picturePath);
    void afterPictureAdded(const std::string& path);
    void createListener();
    std::vector<DrawingFileItemValueCsvNo*> loadJson();
    void noteOpened();
    // Retains the two data sets (either may be null), releasing those held.
    void holdData(btframework::BTData* drawing, btframework::BTData* existing);
    void removeBusy();
    void save();
    // The change lists applied to the records of an existing data set, and
    // emptied.
    void commitRecords();
    // The measuring screen on the context's transaction over drawingData,
    // or null when none runs.
    engine::Scene* makeMeasuring();
    // A save that cannot go on: the views get their pictures back and a
    // message says why (the text of reasonKey).
    void abandonSave(const char* reasonKey);
    void onImageSaveEnded(engine::Ref* sender);
    void moveDrawingDisplay();
    // The drawing display on the saved data set, or null when there is none.
    engine::Scene* makeDisplay();
    engine::Node* header() const;

    engine::Rect panelOpenRect;
    engine::Rect panelClosedRect;
    engine::ui::Layout* canvasHost = nullptr;
    DrawingControlPanel* controlPanel = nullptr;
    // Both retained while the editor holds them: the screen that opened it
    // and the data lists may let their data set go meanwhile.
    btframework::BTData* drawingData = nullptr;
    btframework::BTData* existingData = nullptr;
    DrawingEditorViews views_;
    DrawingEditorPanelHandler panelHandler_;
    DrawingEditorPictures pictures_;
    std::vector<unsigned> deletedMeasNos;
    std::vector<unsigned> insertedMeasNos;
    int backCode = BACK_TO_MENU;
    engine::EventListenerCustom* pictureListener = nullptr;
    int savedImageCount = 0;
    int savingViews_ = 0;
    bool saving_ = false;
    bool savePending_ = false; // the save waits on its timer
    bool saved_ = false;       // this editor wrote its files
    bool openedOnMeasuring_ = false;
    int saveRun_ = 0;   // numbers the saves, so a given-up one's pictures hand over nothing
    bool left_ = false; // set once this screen has asked for the next one
    float headerHeight_ = 0;
    DrawingChangeList changes_;
};

} // namespace drawing
