/*
 * Gives the model tests their tools for looking into records and node trees. Records are split at
 * commas, and trees are walked depth first to find nodes by name or to list the pictures on show.
 * Pictures are recognised by a node name ending in ".png", so the lists hold names that the
 * counting helpers can search. Screenshots are drawn off screen, saved as files and checked for
 * visible content.
 */
#include "ModelTestFixture.h"

#include <algorithm>

#include "core/StringUtils.h"
#include "engine/Image.h"
#include "engine/RenderTexture.h"
#include "support/PictureCompare.h"

namespace modeltest {

namespace {

bool endsWithPng(const std::string& name) { return name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0; }

void collectPictures(engine::Node* node, std::vector<std::string>& out) {
    // A hidden node ends the walk here, so visible children below it are not listed either.
    if (!node || !node->isVisible()) return;
    if (endsWithPng(node->getName())) out.push_back(node->getName());
    for (auto* child : node->getChildren()) collectPictures(child, out);
}

} // namespace

std::vector<std::string> ModelTest::fields(const std::string& record) {
    std::vector<std::string> out;
    btframework::StringUtils::split(record, ",", out);
    return out;
}

std::vector<std::string> ModelTest::shownPictures(engine::Node* root) {
    std::vector<std::string> out;
    collectPictures(root, out);
    return out;
}

// Looks at a node before its children, so the root itself can match; unlike the picture list, it
// also finds hidden nodes.
engine::Node* ModelTest::findByName(engine::Node* root, const std::string& name) {
    if (!root) return nullptr;
    if (root->getName() == name) return root;
    for (auto* child : root->getChildren())
        if (auto* found = findByName(child, name)) return found;
    return nullptr;
}

bool ModelTest::has(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

long ModelTest::countHolding(const std::vector<std::string>& names, const std::string& part) {
    return std::count_if(names.begin(), names.end(),
                         [&](const std::string& name) { return name.find(part) != std::string::npos; });
}

bool ModelTest::writeScreenshot(engine::Node* node, const std::string& file, float r, float g, float b) {
    if (!node) return false;
    const auto size = node->getContentSize();
    // Adding 0.5 before the cut to int rounds to the nearest pixel: 99.6 becomes 100.
    auto* target = engine::RenderTexture::create(int(size.width + 0.5f), int(size.height + 0.5f));
    if (!target) return false;
    target->beginWithClear(r, g, b, 1.0f);
    target->draw(node);
    target->end();
    engine::Image* image = target->newImage();
    if (!image) return false;
    const std::string dir = METER_ASSET_DIR "/../artifacts";
    // With an error code the call does not throw; if the folder is unusable, saving fails and the
    // result is false.
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    const bool ok = image->saveToFile(dir + "/" + file);
    // A picture of nothing but one face colour shows no display: that fails too.
    const double ink =
        PictureCompare::inkShare(PictureCompare::crop(*image, 0, 0, image->getWidth(), image->getHeight()));
    // The image is released after its last use, the ink measurement above.
    image->release();
    return ok && ink > 0.02;
}

} // namespace modeltest
