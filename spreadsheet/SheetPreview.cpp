/*
 * Turns one sheet object, given as JSON text, into a PNG file. render() parses the text, and
 * draw() builds the sheet in preview mode, fits it with frame(), which is plain arithmetic on two
 * sizes, and draws it once into a render texture. Text that does not parse, a sheet that is not
 * built and a save that does not start all meet at the same done("") call, while a started save
 * reports through its own callback. install() registers render() with the report store.
 */
#include "spreadsheet/SheetPreview.h"

#include <algorithm>

#include "engine/Director.h"
#include "engine/RenderTexture.h"
#include "spreadsheet/Sheet.h"

namespace spreadsheet {

using engine::Size;
using engine::Vec2;

SheetPreview::Frame SheetPreview::frame(const Size& sheet, const Size& visible) {
    Frame f;
    const float a = visible.width / BOX_DIVISOR, b = visible.height / BOX_DIVISOR;
    f.box = sheet.width < sheet.height ? Size(std::min(a, b), std::max(a, b)) : Size(std::max(a, b), std::min(a, b));
    f.picture = sheet;
    // The size test also keeps the divisions below away from a zero width or height; such a sheet
    // stays at factor 1.
    if (sheet.width > 0 && sheet.height > 0 && (sheet.height > f.box.height || sheet.width > f.box.width)) {
        f.factor = std::max(f.box.width / sheet.width, f.box.height / sheet.height);
        f.picture = Size(sheet.width * f.factor, sheet.height * f.factor);
    }
    if (f.box.height > f.box.width)
        f.picture.height = std::min(f.picture.height, f.box.height);
    else
        f.picture.width = std::min(f.picture.width, f.box.width);
    // Puts the sheet's top edge on the picture's top edge, so a cut removes only the bottom. With
    // sheet 300 x 1200, factor 1.5 and picture height 800, the centre goes to 800 - 900 = -100,
    // and the sheet spans -1000 to 800.
    f.position = Vec2(f.picture.width * 0.5f, f.picture.height - sheet.height * f.factor * 0.5f);
    return f;
}

engine::RenderTexture* SheetPreview::draw(const rapidjson::Value& value, const Size& visible) {
    Sheet* sheet = Sheet::create(value, true);
    if (!sheet) return nullptr;
    const Frame f = frame(sheet->getContentSize(), visible);
    auto* rt = engine::RenderTexture::create(static_cast<int>(f.picture.width), static_cast<int>(f.picture.height));
    if (!rt) return nullptr;
    sheet->setScale(f.factor);
    sheet->setPosition(f.position);
    // The cells' grid lines follow the scale they are drawn at.
    sheet->beginUpdating();
    sheet->endUpdating();
    rt->beginWithClear(0, 0, 0, 0);
    rt->draw(sheet);
    rt->end();
    return rt;
}

void SheetPreview::render(const std::string& sheetJson, const std::string& fileName,
                          const btframework::ReportManager::PreviewDone& done) {
    rapidjson::Document doc;
    doc.Parse(sheetJson.c_str(), sheetJson.size());
    engine::RenderTexture* rt = nullptr;
    if (!doc.HasParseError()) rt = draw(doc, engine::Director::getInstance()->getVisibleSize());
    // The render texture keeps itself alive until its save has completed.
    if (!rt || !rt->saveToFile(fileName, engine::Image::Format::PNG, true,
                               [done](engine::RenderTexture*, const std::string& path) { done(path); }))
        done("");
}

void SheetPreview::install() { btframework::ReportManager::setPreviewRenderer(&SheetPreview::render); }

} // namespace spreadsheet
