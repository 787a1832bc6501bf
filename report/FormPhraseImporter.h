#pragma once
// Lists the phrase files in "report/phrases/" of the storage root, loads one
// into the report store (replacing every phrase) and deletes files after a
// confirmation.
//
//   editor->addChild(FormPhraseImporter::create(this));
//
// A row per "<name>.json" in the folder listing (other files are skipped),
// tag = its place in the listing, named after the shown name. A tap on a row
// reads the file and hands it to ReportManager::importPhrases, which changes
// nothing unless the whole file is a valid phrase file; when it refuses, the
// message "FormPhraseImporter.message1" is added to this importer's parent
// (so it stays after the importer closes). Either way the result is -1.
// The close button gives -2. A row's delete button asks first (Yes/No, box
// named after the file); Yes removes the file, syncs it and rebuilds the list.
// While there is no file, the list shows the hint "FormPhraseImporter.message3"
// (a label named HINT_NAME over it) saying how files come there.

#include <string>

#include "engine/ui/Widget.h"
#include "report/FormPhraseImporterDelegate.h"
#include "widgets/MessageBoxDelegate.h"
#include "widgets/ModalLayer.h"

namespace engine {
class Label;
namespace ui {
class ListView;
} // namespace ui
} // namespace engine

namespace btframework {

class FormPhraseImporter : public ModalLayer, public MessageBoxDelegate {
public:
    static constexpr int TAG_CLOSE = -2;
    static constexpr const char* HINT_NAME = "hint";

    static FormPhraseImporter* create(FormPhraseImporterDelegate* delegate);

    using ModalLayer::init;
    virtual bool init(FormPhraseImporterDelegate* delegate);
    bool MessageBoxClosing(const MessageBox* box, MessageBoxResult result) override;

    void redrawList();
    void touchButtonCallback(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
    void touchButtonItemDelCallback(engine::Ref* sender, engine::ui::Widget::TouchEventType type);

    // The storage root's "report/phrases/" folder.
    static std::string folder();
    engine::ui::ListView* getList() const { return list_; }

private:
    engine::ui::ListView* list_ = nullptr;
    engine::Label* hint_ = nullptr;
    FormPhraseImporterDelegate* delegate = nullptr;
};

} // namespace btframework
