/*
 * Runs the report's workbook exports and hands the finished file to other apps. start readies the
 * builder, then exports once; share and openInExcel both ask refuseStaleWorkbook first, so a
 * failed export ends the tap with a message and a retry.
 */
#include "screens/SheetExport.h"

#include "core/NativeInterface.h"
#include "core/WriteFailureNotice.h"
#include "engine/Director.h"
#include "engine/Node.h"
#include "screens/SceneCommons.h"
#include "widgets/MessageBox.h"

namespace btframework {

using engine::Size;
using engine::Vec2;

void SheetExport::start(int templateSeq, int reportSeq) {
    builder_.init(templateSeq, reportSeq);
    builder_.doExport();
}

void SheetExport::share(engine::Node* screen, engine::Ref* sender, const std::string& path) {
    if (refuseStaleWorkbook(screen)) return;
    auto* node = dynamic_cast<engine::Node*>(sender);
    // The host gets the button's middle as fractions of the visible size: x 256 on a width of 1024
    // gives 0.25. A sender that is no node gives 0, 0.
    const Vec2 centre =
        node ? node->convertToWorldSpace(Vec2(node->getContentSize().width / 2, node->getContentSize().height / 2))
             : Vec2();
    const Size full = engine::Director::getInstance()->getVisibleSize();
    NativeInterface::openOtherApps(path, centre.x / full.width, centre.y / full.height);
}

void SheetExport::openInExcel(engine::Node* screen, const std::string& path) {
    if (refuseStaleWorkbook(screen)) return;
    // Without Excel on the host the tap does nothing more.
    if (NativeInterface::canExcel()) NativeInterface::openExcel(path);
}

bool SheetExport::refuseStaleWorkbook(engine::Node* screen) {
    if (!builder_.exportFailed()) return false;
    // The file on disk is an older workbook than the report: say so instead
    // of handing it on, and try the export again for the next tap.
    screen->addChild(MessageBox::create(WriteFailureNotice::text(WriteFailureNotice::Kind::EXPORT),
                                        SceneCommons::text("scene.confirm"), MessageBox::OK, nullptr),
                     20);
    builder_.doExport();
    return true;
}

} // namespace btframework
