/*
 * Holds the one installed document without owning it.
 */
#include "core/DrawingDocument.h"

namespace btframework {

namespace {
DrawingDocument*& installed() {
    static DrawingDocument* document = nullptr;
    return document;
}
} // namespace

DrawingDocument::~DrawingDocument() {
    // A document that was already replaced leaves its successor installed.
    if (installed() == this) installed() = nullptr;
}

DrawingDocument* DrawingDocument::getInstance() { return installed(); }

void DrawingDocument::setInstance(DrawingDocument* document) {
    installed() = document;
    // Passing null here too empties both slots together.
    DrawingViews::setInstance(document);
}

} // namespace btframework
