/*
 * Shows a text as one outlined system-font label and sizes the item to it. setValue() rebuilds the
 * label from the stored look and is also the path for a new font size, while a new colour is
 * applied to the existing label.
 */
#include "drawing/DrawingTextArea.h"

#include <new>

#include "core/AppShell.h"
#include "drawing/DrawingTextAreaEditor.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Scene.h"

namespace drawing {

DrawingTextArea* DrawingTextArea::create(const DrawingTextParam& param) {
    auto* item = new (std::nothrow) DrawingTextArea();
    if (item && item->init(param)) {
        item->autorelease();
        return item;
    }
    delete item;
    return nullptr;
}

bool DrawingTextArea::init(const DrawingTextParam& param) {
    if (!DrawingItem::init()) return false;
    param_ = param;
    setValue(param.text);
    return true;
}

void DrawingTextArea::setValue(const std::string& text) {
    changed();
    if (engine::Node* old = getChildByName(LABEL)) removeChild(old, true);
    // An empty text leaves no label, and the content size stays as it was.
    if (!text.empty()) {
        const float s = AppShell::getDeviceTypeScale();
        if (auto* label = engine::Label::createWithSystemFont(text, FONT, s * param_.fontSize)) {
            label->setTextColor(engine::Color4B(param_.fontColor, 255));
            // The outline is a tenth of the scaled font size, cut to a whole number: 25 at scale 1
            // gives 2.
            label->enableOutline(engine::Color4B(255, 255, 255, 255), static_cast<int>(s * param_.fontSize / 10));
            label->setName(LABEL);
            const engine::Size size = label->getContentSize();
            setContentSize(size);
            label->setPosition(engine::Vec2(size.width / 2, size.height / 2));
            addChild(label);
            refreshFrame();
        }
    }
    param_.text = text;
}

void DrawingTextArea::setColor(const engine::Color3B& color) {
    changed();
    param_.fontColor = color;
    if (auto* label = dynamic_cast<engine::Label*>(getChildByName(LABEL)))
        label->setTextColor(engine::Color4B(color, 255));
}

void DrawingTextArea::setFontSize(float size) {
    changed();
    param_.fontSize = size;
    setValue(param_.text);
}

void DrawingTextArea::openEditor() {
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    if (!scene) return;
    // The editor is added to the running scene, not to this item, with order 100.
    if (DrawingTextAreaEditor* editor = DrawingTextAreaEditor::create(this)) scene->addChild(editor, 100);
}

} // namespace drawing
