#include "core/LegibleText.h"

#include <cmath>

#include "core/AppShell.h"
#include "core/LocalizedString.h"
#include "engine/Director.h"
#include "engine/GLView.h"
#include "engine/Label.h"
#include "engine/Scene.h"

namespace btframework {

namespace {

// The forms a text takes, in the order they are tried: the text or its
// shorter form, as the label wraps it or wrapped.
struct Form {
    bool shorter;
    bool wrapped;
};
constexpr Form FORMS[] = {{false, false}, {false, true}, {true, false}, {true, true}};

// How large a unit of the space is drawn in its scene (its scene's own
// transform and a transition's left out).
float sceneScale(const engine::Node* space) {
    float scale = 1;
    for (const engine::Node* n = space; n && !dynamic_cast<const engine::Scene*>(n); n = n->getParent())
        scale *= std::fabs(n->getScaleY());
    return scale;
}

} // namespace

float LegibleText::legibleSize(const engine::Node* space) { return legibleSize(sceneScale(space)); }

float LegibleText::edgeMargin(const engine::Node* space) {
    const engine::GLView* view = engine::Director::getInstance()->getOpenGLView();
    const float pixelsPerUnit = (view ? view->getScaleX() : 1.0f) * sceneScale(space);
    return pixelsPerUnit > 0 ? EDGE_DP * AppShell::pixelsPerDp() / pixelsPerUnit : 0.0f;
}

float LegibleText::legibleSize(float unitScale) {
    const engine::GLView* view = engine::Director::getInstance()->getOpenGLView();
    const float pixelsPerUnit = (view ? view->getScaleY() : 1.0f) * unitScale;
    if (pixelsPerUnit <= 0) return 0;
    // Whole points, as a label shrinks (a hair's rounding error aside).
    return std::ceil(LEGIBLE_DP * AppShell::pixelsPerDp() / pixelsPerUnit - 0.01f);
}

void LegibleText::shrink(engine::Label* label, float legible) {
    if (!label) return;
    label->setMinimumFontSize(legible);
    label->setEllipsis(true);
    label->setOverflow(engine::Label::Overflow::SHRINK);
}

void LegibleText::fit(engine::Label* label, const std::string& shorter, int lines, float legible) {
    if (!label) return;
    const std::string text = label->getString();
    const bool wraps = label->isWrapEnabled() && label->getDimensions().width > 0;
    shrink(label, legible);
    label->setMaxLines(lines);
    for (const Form& form : FORMS) {
        if (form.wrapped && (wraps || lines == 1)) continue; // no other form than the label's own
        if (form.shorter && (shorter.empty() || shorter == text)) continue;
        label->setString(form.shorter ? shorter : text);
        label->enableWrap(wraps || form.wrapped);
        if (label->isFitting()) return;
    }
    // No form fits: the shortest one, cut to leave room for an ellipsis.
    label->setString(shorter.empty() ? text : shorter);
    label->enableWrap(wraps);
}

std::string LegibleText::shortForm(const std::string& key) {
    return key.empty() ? "" : LocalizedString::getString((key + ".short").c_str(), "");
}

} // namespace btframework
