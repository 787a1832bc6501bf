/*
 * Turns events of the control panel and taps on the picture into calls on the current view. attach
 * and setPanel have to come first, since the events use their pointers directly. A tap adds what
 * the open tab stands for, a sub-menu tag is split into bit fields that choose the action and the
 * kind of item, and a delete waits for its confirmation to come back through MessageBoxClosing.
 * Adding or deleting measurement boxes also shifts the links of later views within the same call,
 * so the two must stay together.
 */
#include "screens/DrawingEditorPanelHandler.h"

#include <algorithm>
#include <string>

#include "core/DrawViewNativeInterface.h"
#include "core/LocalizedString.h"
#include "drawing/DrawingChangeList.h"
#include "drawing/DrawingControlPanel.h"
#include "drawing/DrawingMeasValue.h"
#include "drawing/DrawingView.h"
#include "engine/Event.h"
#include "engine/Touch.h"
#include "engine/ui/Layout.h"
#include "screens/DrawingEditorViews.h"
#include "widgets/MessageBox.h"

namespace drawing {

using btframework::LocalizedString;

namespace {
// The tab that works on items already selected: opening it keeps the selection, and a new
// selection does not switch the panel away from it.
constexpr int TAB_ARRANGE = 0x600;
// Bits 12 to 15 of a sub-menu tag, the same four that onSubmenuTapped reads as the action. While
// the active sub-menu has one of them set, a tap adds nothing, except on the shape tab.
constexpr unsigned TOGGLE_BITS = 0xF000;

void log(const std::string& line) { btframework::DrawViewNativeInterface::log(line); }

// The sub-menu tags that align or arrange the selected items.
struct Layout {
    int tag;
    void (DrawingView::*apply)();
};
// These tags are matched whole. Their bits 8 to 15 are all zero, so the switch in onSubmenuTapped
// does nothing for them and the loop after it does the work. A new tag here has to keep those bits
// clear.
const Layout LAYOUTS[] = {
    {0x10000, &DrawingView::doAlignmentLeft},    {0x20000, &DrawingView::doAlignmentCenter},
    {0x30000, &DrawingView::doAlignmentRight},   {0x40000, &DrawingView::doAlignmentLeftRight},
    {0x100000, &DrawingView::doAlignmentTop},    {0x200000, &DrawingView::doAlignmentMiddle},
    {0x300000, &DrawingView::doAlignmentBottom}, {0x400000, &DrawingView::doAlignmentTopBottom},
    {0x1000000, &DrawingView::doArrangeTop},     {0x2000000, &DrawingView::doArrangeForward},
    {0x3000000, &DrawingView::doArrangeBack},    {0x4000000, &DrawingView::doArrangeBottom},
};
} // namespace

// Keeps plain pointers and takes no ownership, so the screen, views, change lists and canvas host
// must live as long as events can arrive.
void DrawingEditorPanelHandler::attach(engine::Node* screen, DrawingEditorViews* views, DrawingChangeList* changes,
                                       engine::ui::Layout* canvasHost, const engine::Size& openSize,
                                       const engine::Size& closedSize, const DrawingEditorActions& actions) {
    screen_ = screen;
    views_ = views;
    changes_ = changes;
    canvasHost_ = canvasHost;
    openSize_ = openSize;
    closedSize_ = closedSize;
    actions_ = actions;
}

void DrawingEditorPanelHandler::onDrawViewTapped(engine::Touch* touch, engine::Event* event) {
    DrawingView* view = views_->current();
    if (!view || actions_.isSaving()) return;
    const engine::Vec2 p = touch->getLocation();
    // Cuts off the part of a zoomed picture that reaches beyond the host: a tap there would pass
    // the picture test below.
    if (!canvasHost_->getBoundingBox().containsPoint(p)) return;
    const engine::Size zoomed = view->getZoomedSize();
    const engine::Vec2 host = canvasHost_->getPosition();
    const float hostHeight = canvasHost_->getContentSize().height;
    // A picture lower than the host sits at its top: host height 800 and zoomed height 600 put its
    // lower edge 200 above the host's. At 1000 the difference is negative and the edge stays at
    // the host's own.
    const engine::Rect picture(host.x, host.y + std::max(0.0f, hostHeight - zoomed.height), zoomed.width,
                               zoomed.height);
    if (!picture.containsPoint(p)) return;
    // From here on the tap belongs to the picture, even if it then adds nothing; the returns above
    // let it travel on to other listeners.
    event->stopPropagation();
    const int tab = panel_->getOpenTabTag();
    log("SceneDrawingEditor::DrawingView_onTapEnded() " + std::to_string(tab));
    const bool toggle = (static_cast<unsigned>(panel_->getActiveSubMenuTag()) & TOGGLE_BITS) != 0;
    switch (tab) {
    case KIND_MEAS:
        // The new box's record is inserted at its position (the change
        // lists are worked out from the boxes at the save), so the linked
        // boxes of later views move up by one.
        if (toggle || !view->addMeas(p, panel_->getMeasParam(), -1)) return;
        // Reached only when a box was really added, so the links never move for a refused tap.
        // MessageBoxClosing makes the opposite move for deleted boxes.
        views_->shiftLinksAfter(views_->active(), 0, 1);
        break;
    case KIND_TEXT:
        if (!toggle && view->addText(p, panel_->getTextParam(), -1)) view->openTextEditor();
        break;
    case KIND_SHAPE: view->addSharp(p, panel_->createShape(view), -1); break;
    case KIND_STAMP:
        if (!toggle) view->addTextStamp(p, panel_->getTextStampParam(), -1);
        break;
    case KIND_FREEHAND:
        if (!toggle) view->addFreehand(p, -1);
        break;
    default: break;
    }
}

void DrawingEditorPanelHandler::onDrawViewSelectionExchanged(int tag) {
    log("SceneDrawingEditor::onDrawViewSelectionExchanged() " + std::to_string(tag));
    // The tag may carry more than the kind, so it is masked before it chooses a panel.
    if (panel_->getOpenTabTag() != TAB_ARRANGE) panel_->ChangePanel(tag & KIND_MASK);
}

void DrawingEditorPanelHandler::onOpenPanel(DrawingControlPanel*) { views_->resize(openSize_); }

void DrawingEditorPanelHandler::onClosePanel(DrawingControlPanel*) { views_->resize(closedSize_); }

void DrawingEditorPanelHandler::onChangedPanelTab(DrawingControlPanel*, int tag) {
    log("SceneDrawingEditor::onChangedPanelTab() tag:" + std::to_string(tag));
    if (tag == TAB_ARRANGE) return;
    if (DrawingView* view = views_->current()) view->clearSelect();
}

void DrawingEditorPanelHandler::onSubmenuTapped(DrawingControlPanel* panel, int tag) {
    log("SceneDrawingEditor::onSubmenuTapped() tag:" + std::to_string(tag));
    DrawingView* view = views_->current();
    if (!view) return;
    view->setSelectionMode(static_cast<unsigned>(tag));
    // Tag 0x6300, for example, gives action 6 and type 0x300.
    const int k = (tag >> 12) & 15;
    const int type = tag & 0xF00;
    const DrawingControlPanel::Settings& settings = panel->getSettings();
    const engine::Color4F& line = settings.shapeParam.lineColor;
    switch (k) {
    // The action is 1 here, so bit 12 is set and the exclusive or clears it: 0x1300 becomes 0x300.
    case 1: view->selectAllItems(tag ^ 0x1000); break;
    case 4:
        // Nothing is deleted yet. The tag set on the box is what MessageBoxClosing checks before
        // it touches the selection, and an empty selection raises no question.
        if (view->getSelection().size() > 0)
            if (auto* box =
                    btframework::MessageBox::create(LocalizedString::getString("scene.drawingEditor.deleteconfirm"),
                                                    LocalizedString::getString("scene.confirm"), 36, this)) {
                box->setTag(TAG_DELETE_ITEMS);
                screen_->addChild(box, 30);
            }
        break;
    case 5:
        if (type == KIND_MEAS) view->setItemColor(KIND_MEAS, settings.measParam.fontColor);
        if (type == KIND_TEXT) view->setItemColor(KIND_TEXT, settings.textParam.fontColor);
        break;
    case 6:
        if (type == KIND_MEAS) view->setItemFontSize(KIND_MEAS, settings.measParam.fontSize);
        if (type == KIND_TEXT) view->setItemFontSize(KIND_TEXT, settings.textParam.fontSize);
        break;
    case 9:
        // Channels run from 0 to 1 and must stay there to fit a byte. The cast drops the fraction,
        // so 0.5 becomes 127; alpha is not passed on.
        if (type == KIND_SHAPE)
            view->setItemColor(KIND_SHAPE,
                               engine::Color3B(static_cast<uint8_t>(line.r * 255), static_cast<uint8_t>(line.g * 255),
                                               static_cast<uint8_t>(line.b * 255)));
        break;
    case 10:
        if (type == KIND_SHAPE) view->setItemWidth(KIND_SHAPE, settings.shapeParam.lineWidth);
        break;
    default: break;
    }
    for (const Layout& layout : LAYOUTS)
        if (tag == layout.tag) (view->*layout.apply)();
}

bool DrawingEditorPanelHandler::MessageBoxClosing(const btframework::MessageBox* box, MessageBoxResult result) {
    if (result != MessageBoxResultYes || !box || box->getTag() != TAG_DELETE_ITEMS) return true;
    DrawingView* view = views_->current();
    if (!view) return true;
    int deleted = 0;
    // Has to run before deleteSelectedItem, while the selected items still exist. Items of other
    // kinds are not counted, because the link shift concerns measurement boxes alone.
    for (DrawingItem* item : view->getSelection().getItems())
        if (auto* measBox = dynamic_cast<DrawingMeasValue*>(item)) {
            ++deleted;
            changes_->forget(measBox);
        }
    view->deleteSelectedItem();
    // Three deleted boxes give a shift of -3; a selection without measurement boxes leaves the
    // links as they are.
    if (deleted > 0) views_->shiftLinksAfter(views_->active(), deleted, -deleted);
    return true;
}

} // namespace drawing
