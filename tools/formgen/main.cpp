// formgen FORMS_DIR OUT_DIR
// Builds the built-in report forms from FORMS_DIR/form1.txt .. form3.txt and
// writes, for each, OUT_DIR/forms/formN.xlsx.base64 (the workbook),
// OUT_DIR/forms/formN.xlsx.json (its layout, by the app's template
// conversion) and OUT_DIR/formN.xlsx.png (the first sheet's preview, drawn by
// the sheet editor as an uploaded template's is, for a screen whose visible
// size is PREVIEW_SCREEN; the fonts come from OUT_DIR). Exit code 1 with a
// message naming the form and line on the first error.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/FileUtils.h"
#include "engine/Image.h"
#include "engine/Ref.h"
#include "engine/RenderTexture.h"
#include "rapidjson/document.h"
#include "report/ReportManager.h"
#include "report/TemplateConverter.h"
#include "spreadsheet/SheetPreview.h"
#include "tools/formgen/FormDescription.h"
#include "xlsx/Builder.h"

namespace {

constexpr int FORMS = 3;
// The visible size the previews are fitted to (a box of 800 x 480).
constexpr float PREVIEW_SCREEN_WIDTH = 1200.0f;
constexpr float PREVIEW_SCREEN_HEIGHT = 720.0f;

bool drawPreview(const std::string& layout, const std::string& path) {
    rapidjson::Document doc;
    doc.Parse(layout.c_str(), layout.size());
    if (doc.HasParseError() || !doc.IsArray() || doc.Empty()) return false;
    engine::RenderTexture* rt =
        spreadsheet::SheetPreview::draw(doc[0], engine::Size(PREVIEW_SCREEN_WIDTH, PREVIEW_SCREEN_HEIGHT));
    engine::Image* image = rt ? rt->newImage(true) : nullptr;
    const bool ok = image && image->saveToPNG(path, true);
    if (image) image->release();
    engine::AutoreleasePool::getInstance().drain();
    return ok;
}

bool writeText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    return static_cast<bool>(out.flush());
}

int failure(const std::string& form, const std::string& what) {
    std::fprintf(stderr, "formgen: %s: %s\n", form.c_str(), what.c_str());
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: formgen FORMS_DIR OUT_DIR\n");
        return 2;
    }
    namespace fs = std::filesystem;
    const fs::path in = argv[1], out = argv[2];
    std::error_code ec;
    fs::create_directories(out / "forms", ec);
    engine::FileUtils::getInstance()->setSearchPaths({out.string()});
    for (int n = 1; n <= FORMS; ++n) {
        const std::string form = "form" + std::to_string(n);
        std::ifstream source(in / (form + ".txt"), std::ios::binary);
        if (!source) return failure(form, "no description " + (in / (form + ".txt")).string());
        std::stringstream text;
        text << source.rdbuf();

        xlsx::Builder builder;
        std::string error;
        if (!formgen::FormDescription::build(text.str(), builder, error)) return failure(form, error);
        const std::string workbook = builder.bytes(&error);
        if (workbook.empty()) return failure(form, "workbook not written: " + error);

        // The layout comes from the workbook itself, through the conversion the
        // app runs on uploaded templates.
        const fs::path xlsxPath = out / "forms" / ("." + form + ".xlsx");
        if (!writeText(xlsxPath.string(), workbook)) return failure(form, "cannot write " + xlsxPath.string());
        std::vector<btframework::SheetData> sheets;
        const bool read = btframework::TemplateConverter::read(xlsxPath.string(), sheets, &error);
        fs::remove(xlsxPath, ec);
        if (!read || sheets.empty()) return failure(form, "conversion failed: " + error);

        const std::string base = form + ".xlsx";
        const std::string layout = btframework::TemplateConverter::toJson(sheets);
        if (!writeText((out / "forms" / (base + ".base64")).string(),
                       btframework::ReportManager::encodeBase64(workbook.data(), workbook.size())) ||
            !writeText((out / "forms" / (base + ".json")).string(), layout))
            return failure(form, "cannot write the assets");
        if (!drawPreview(layout, (out / (base + ".png")).string())) return failure(form, "cannot draw the preview");
    }
    return 0;
}
