#pragma once
// The sheet screen's workbook: the report written into a copy of its
// template (XlsxBuilder, off the main thread) after every cell commit, and
// handed on by the header's buttons: share opens the host's list of other
// apps on it, Excel (Android) opens it there. A workbook whose last export
// failed is older than the report: it is not handed on; a message says so
// and the export is tried again for the next tap.

#include <string>

#include "report/XlsxBuilder.h"

namespace engine {
class Node;
class Ref;
} // namespace engine

namespace btframework {

class SheetExport {
public:
    // The builder readied for the template's report, and its first export.
    void start(int templateSeq, int reportSeq);
    // Another export of the report as it is now.
    void request() { builder_.doExport(); }
    bool isBusy() const { return builder_.isBusy(); }
    // The template let go (the screen going).
    void dispose() { builder_.disposeTemplate(); }

    // The workbook at path handed to the host's other apps from the share
    // button (sender) on screen, or opened in Excel when the host has it.
    void share(engine::Node* screen, engine::Ref* sender, const std::string& path);
    void openInExcel(engine::Node* screen, const std::string& path);

    const XlsxBuilder& builder() const { return builder_; }

private:
    // When the last export failed: a message on screen and another export,
    // and true (hand nothing on).
    bool refuseStaleWorkbook(engine::Node* screen);

    XlsxBuilder builder_;
};

} // namespace btframework
