// Export of a report into its template's workbook, read back by openpyxl and
// LibreOffice: values and types in the right cells of the right sheets, the
// template's other cells and parts kept, the extension by content.

#include <chrono>
#include <ostream>
#include <thread>

#include "engine/Director.h"
#include "engine/Scheduler.h"
#include "platform/xlsx/XlsxTestSupport.h"
#include "rapidjson/document.h"
#include "report/ReportFixture.h"
#include "report/TemplateConverter.h"
#include "report/XlsxBuilder.h"
#include "xlsx/Builder.h"
#include "xlsx/Package.h"

using btframework::ReportManager;
using btframework::TemplateConverter;
using btframework::XlsxBuilder;
using reporttest::ReportFixture;

namespace {

// openpyxl's view of a workbook: per sheet in order, "title:state", then
// "REF=type:value" for every cell that holds a value.
const char* DUMP = R"(
import sys
from openpyxl import load_workbook
wb = load_workbook(sys.argv[1])
for ws in wb.worksheets:
    print("sheet " + ws.title + ":" + ws.sheet_state)
    for row in ws.iter_rows():
        for c in row:
            if c.value is not None:
                print(c.coordinate + "=" + type(c.value).__name__ + ":" + str(c.value))
)";

class ExportTest : public ReportFixture {
protected:
    void SetUp() override {
        ReportFixture::SetUp();
        engine::Director::getInstance()->getScheduler()->clearMainThreadQueue();
    }

    // Prepares and exports as the sheet screen does, until the builder is idle.
    void exportReport(int tpl, int report) {
        XlsxBuilder builder;
        builder.init(tpl, report);
        builder.doExport();
        auto* scheduler = engine::Director::getInstance()->getScheduler();
        for (int i = 0; i < 5000 && (builder.isBusy() || builder.getPendingCount() > 0); ++i) {
            scheduler->runMainThreadQueue();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_FALSE(builder.isBusy());
    }

    // A template stored as Base64 with the layout of its own conversion.
    int storeTemplate(const std::string& name, const std::string& bytes) {
        const std::string path = tmp + "/template.bin";
        writeFile(path, bytes);
        const std::string layout = TemplateConverter::convert(path);
        EXPECT_NE(layout, "error");
        return store()->insertTemplateWithSheetNames(name, layout,
                                                     ReportManager::encodeBase64(bytes.data(), bytes.size()), {}, 1);
    }

    std::string dump(const std::string& path) {
        const auto out = xlsxtest::python(DUMP, {path});
        EXPECT_EQ(out.status, 0) << out.output;
        return out.output;
    }
    static bool has(const std::string& text, const std::string& line) {
        return text.find(line + "\n") != std::string::npos;
    }
};

// Forms 1..3 are templates 3..1. Row 3 is a header row of every form, with
// the field value in column C; the table's first body row is 9, 8 or 7.
struct BuiltInForm {
    const char* name;
    int tpl;
    const char* bodyCell;
    const char* bodyRef;
    const char* title;
};
const BuiltInForm BUILT_IN_FORMS[] = {{"form1", 3, "\"r\":9,\"c\":4", "D9", "A1=str:Insulation Resistance Test Record"},
                                      {"form2", 2, "\"r\":8,\"c\":5", "E8", "A1=str:Earth Resistance Test Record"},
                                      {"form3", 1, "\"r\":7,\"c\":6", "F7", "A1=str:Measurement Log"}};

void PrintTo(const BuiltInForm& form, std::ostream* out) { *out << form.name; }

// One case per form (an openpyxl dump and a LibreOffice conversion each), so
// that no case runs long under the sanitizers.
class ExportFormTest : public ExportTest, public ::testing::WithParamInterface<BuiltInForm> {};

TEST_P(ExportFormTest, EachBuiltInFormTakesItsReportsValues) {
    XLSX_REQUIRE_OPENPYXL();
    const BuiltInForm& f = GetParam();
    const int report = store()->createReport(f.tpl);
    const std::string path = store()->getReportPath(report);
    ASSERT_EQ(path.substr(path.size() - 5), ".xlsx");
    const std::string contents = std::string(R"([{"styles":[{"r":3,"c":3,"text":"Plant 7 "},)") + "{" + f.bodyCell +
                                 R"(,"text":"1.5"},{"r":40,"c":2,"text":"007"},{"r":41,"c":2,"text":"42"},)"
                                 R"({"r":42,"c":2,"text":"0.0000004"},{"r":43,"c":2,"text":"12.3 MΩ"},)"
                                 R"({"r":44,"c":2},{"c":2,"text":"no row"}]}])";
    store()->setReportContents(report, contents, 6);
    exportReport(f.tpl, report);
    ASSERT_TRUE(exists(path));
    const std::string seen = dump(path);
    EXPECT_TRUE(has(seen, f.title)) << seen;
    EXPECT_TRUE(has(seen, "C3=str:Plant 7 ")) << seen;
    EXPECT_TRUE(has(seen, std::string(f.bodyRef) + "=float:1.5")) << seen;
    EXPECT_TRUE(has(seen, "B40=str:007"));
    EXPECT_TRUE(has(seen, "B41=int:42"));
    EXPECT_TRUE(has(seen, "B42=float:4e-07"));
    EXPECT_TRUE(has(seen, "B43=str:12.3 MΩ"));
    EXPECT_EQ(seen.find("no row"), std::string::npos);
    // The table's numbering stays as the template has it.
    EXPECT_NE(seen.find("=int:1\n"), std::string::npos) << seen;
    if (xlsxtest::soffice().empty())
        GTEST_SKIP() << "LibreOffice is not installed (libreoffice-calc-nogui, scripts/setup.sh)";
    // LibreOffice reads the same values into the form's first sheet.
    std::vector<std::string> names;
    store()->getSheetNames(f.tpl, &names);
    testsupport::TempFolder dir;
    const auto csv = xlsxtest::libreOfficeCsv(path, dir);
    ASSERT_TRUE(csv.count(names.at(0))) << "sheets converted: " << csv.size();
    const std::string& first = csv.at(names.at(0));
    for (const char* shown : {"Plant 7 ", ",1.5,", "007", "42", "12.3 MΩ"})
        EXPECT_NE(first.find(shown), std::string::npos) << shown << "\n" << first;
}

INSTANTIATE_TEST_SUITE_P(Forms, ExportFormTest, ::testing::ValuesIn(BUILT_IN_FORMS),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ExportTest, EachLayoutSheetGoesIntoTheSheetItCameFrom) {
    XLSX_REQUIRE_OPENPYXL();
    xlsx::Builder b;
    const int hidden = b.addSheet("Hidden", true);
    b.setText(hidden, 1, 1, "hidden stays");
    const int v1 = b.addSheet("V1");
    b.setText(v1, 1, 1, "v1 title");
    const int v2 = b.addSheet("V2");
    b.setText(v2, 1, 1, "v2 title");
    const int tpl = storeTemplate("hidden-first.xlsx", b.bytes());
    std::vector<std::string> names;
    store()->getSheetNames(tpl, &names);
    ASSERT_EQ(names, (std::vector<std::string>{"V1", "V2"}));

    const int report = store()->createReport(tpl);
    store()->setReportContents(
        report,
        R"([{"styles":[{"r":2,"c":1,"text":"for V1"}]},{"styles":[{"r":2,"c":1,"text":"for V2"}]},)"
        R"({"styles":[{"r":2,"c":1,"text":"beyond"}]}])",
        2);
    exportReport(tpl, report);
    const std::string path = store()->getReportPath(report);
    const std::string seen = dump(path);
    EXPECT_EQ(seen, "sheet Hidden:hidden\nA1=str:hidden stays\n"
                    "sheet V1:visible\nA1=str:v1 title\nA2=str:for V1\n"
                    "sheet V2:visible\nA1=str:v2 title\nA2=str:for V2\n");

    XLSX_REQUIRE_LIBREOFFICE();
    testsupport::TempFolder dir;
    const auto csv = xlsxtest::libreOfficeCsv(path, dir);
    ASSERT_FALSE(csv.empty());
    EXPECT_EQ(csv.at("V1"), "v1 title\nfor V1\n");
    EXPECT_EQ(csv.at("V2"), "v2 title\nfor V2\n");
    EXPECT_EQ(csv.at("Hidden"), "hidden stays\n");
}

TEST_F(ExportTest, MacroEnabledTemplateKeepsItsMacrosAndExtension) {
    XLSX_REQUIRE_OPENPYXL();
    xlsx::Builder b;
    const int sheet = b.addSheet("Data");
    b.setText(sheet, 1, 1, "head");
    const std::string vba = std::string("\xD0\xCF\x11\xE0 macro bytes\0\x01", 17);
    b.setVbaProject(vba);
    // The name says nothing; the content says macro-enabled.
    const int tpl = storeTemplate("Macro form", b.bytes());
    const int report = store()->createReport(tpl);
    const std::string path = store()->getReportPath(report);
    ASSERT_EQ(path.substr(path.size() - 5), ".xlsm");
    store()->setReportContents(report, R"([{"styles":[{"r":2,"c":1,"text":"-3"}]}])", 1);
    exportReport(tpl, report);

    xlsx::Package package;
    std::string error;
    ASSERT_TRUE(package.open(path, error)) << error;
    EXPECT_EQ(package.read("xl/vbaProject.bin").value_or(""), vba);
    EXPECT_TRUE(has(dump(path), "A2=int:-3"));
}

} // namespace
