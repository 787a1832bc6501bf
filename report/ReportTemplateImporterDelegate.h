#pragma once
// What the template import dialog tells its creator when it ends.

namespace btframework {

class ReportTemplateImporter;

enum ReportTemplateImporterResult {
    ReportTemplateImporterResultStored = 1,    // the template was stored
    ReportTemplateImporterResultCancelled = 2, // the cancel button
    ReportTemplateImporterResultNotUsable = 3, // the page failed, or not a workbook name
    ReportTemplateImporterResultStrict = 4,    // the page refused a strict workbook
    ReportTemplateImporterResultError = 5,     // the import ended without a stored template
};

class ReportTemplateImporterDelegate {
public:
    virtual ~ReportTemplateImporterDelegate() = default;
    // Called once, as the dialog closes; the result is not used.
    virtual bool ReportTemplateImporterClosing(ReportTemplateImporter* importer,
                                               ReportTemplateImporterResult result) = 0;
};

} // namespace btframework
