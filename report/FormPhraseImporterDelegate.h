#pragma once
// The receiver of the phrase importer: -1 after a file row was tapped and
// its loading attempted (whether or not it loaded), -2 for the close button.
// True lets the importer close.

enum FormPhraseImporterResult : int {
    FormPhraseImporterResultLoaded = -1,
    FormPhraseImporterResultClose = -2,
};

namespace btframework {

class FormPhraseImporter;

class FormPhraseImporterDelegate {
public:
    virtual bool FormPhraseImporterClosing(FormPhraseImporter* importer, FormPhraseImporterResult result) = 0;

protected:
    ~FormPhraseImporterDelegate() = default;
};

} // namespace btframework
