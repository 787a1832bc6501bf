#pragma once
// The control panel above the measuring screen's record list (w x 50): the
// file information button (the data set's name and comment; opens the file
// information editor), a row of icons in slots of 48 s (buzzer pair, record
// deletion, other apps, spreadsheet app on Android, as many as fit) and the
// menu, which offers all of them and the column editor.
//
// - File information OK renames the data file and stores its comment, then
//   rebuilds the screen; a name the data set refuses (not a plain file name,
//   taken, or not written) leaves everything as it was and says so.
// - Other apps hands the data file to the host's app chooser, anchored at the
//   export button (or the menu button when the panel had no room for it).
// - The spreadsheet app opens the file, or says that none is installed.

#include <string>

#include "engine/Layer.h"
#include "engine/Types.h"
#include "engine/ui/Widget.h"
#include "screens/MeasuringActions.h"
#include "widgets/ColumnEditorDelegate.h"
#include "widgets/FileInfoEditorDelegate.h"
#include "widgets/MessageBoxDelegate.h"
#include "widgets/ModalMenuDelegate.h"

namespace engine::ui {
class Button;
} // namespace engine::ui

namespace btframework {

class MeasuringControlPanel : public engine::Layer,
                              public ModalMenuDelegate,
                              public FileInfoEditorDelegate,
                              public ColumnEditorDelegate,
                              public MessageBoxDelegate {
public:
    static constexpr float HEIGHT = 50;
    static constexpr int TAG_FILE_INFO = -110;
    static constexpr int TAG_MENU = -113;
    static constexpr int TAG_DELETE_MODE = -114;
    static constexpr int TAG_COLUMNS = -120;
    static constexpr int TAG_BUZZER = -130;
    static constexpr int TAG_OTHER_APPS = -140;
    static constexpr int TAG_SPREADSHEET = -150;

    static MeasuringControlPanel* create(const MeasuringActions& actions, float width, float s);

    using engine::Layer::init;
    virtual bool init(const MeasuringActions& actions, float width, float s);

    void touchButtonCallback_Normal(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
    void openMenu();
    void openFileInfoEditor();
    void openColumnEditor();
    void enterDeleteMode();
    void openOtherApps();
    void openSpreadsheetApp();

    bool ModalMenuClosing(const ModalMenu* menu, int tag) override;
    bool FileInfoEditorClosing(const FileInfoEditor* editor, FileInfoEditorResult result) override;
    bool ColumnEditorClosing(const ColumnEditor* editor, ColumnEditorResult result) override;
    bool MessageBoxClosing(const MessageBox* box, MessageBoxResult result) override;

    // Slots of 48 s in the half of the panel right of the file information.
    static int slotCount(float width, float s);
    // The file name without the part from its last "." on.
    static std::string baseName(const std::string& fileName);
    // True when the engine reports the Android platform.
    static bool isAndroid();

    engine::ui::Button* getExportButton() const { return exportButton; }
    engine::ui::Button* getBuzzerOnButton() const { return buzzerOnButton; }
    engine::ui::Button* getBuzzerOffButton() const { return buzzerOffButton; }

private:
    void drawFileInfo(float width, float s);
    void drawIcons(float width, float s);
    engine::ui::Button* addIcon(const std::string& picture, int tag, float rightEdge, float s);
    void switchBuzzer();
    void showMessage(const char* key);

    MeasuringActions actions_;
    engine::ui::Button* exportButton = nullptr;
    engine::ui::Button* menuButton_ = nullptr;
    engine::ui::Button* buzzerOnButton = nullptr;
    engine::ui::Button* buzzerOffButton = nullptr;
};

} // namespace btframework
