/*
 * Writes a report's contents into a copy of its template workbook on background threads. init
 * starts the preparation, which saves and opens the copy; each export then fills the open
 * document, saves it and passes the file to the store. Every worker queues its outcome to the main
 * thread, where handBack clears busy_ and starts an export that was asked for meanwhile. busy_ and
 * pending_ have no lock, so init, doExport and disposal belong on that same thread.
 */
#include "report/XlsxBuilder.h"

#include <thread>

#include "core/BTDataManager.h"
#include "core/BackgroundWork.h"
#include "core/WriteFailureNotice.h"
#include "engine/AtomicFile.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Scheduler.h"
#include "rapidjson/document.h"
#include "report/CellTyping.h"
#include "report/ReportManager.h"
#include "xlsx/CellRef.h"
#include "xlsx/Writer.h"

namespace btframework {

namespace {

// The work file takes the temp-file form of atomic writes, for example
// "report/.temp.xlsx.tmp-a8Zk3Q": a copy that a killed export leaves is
// removed at the next start with the other temp files, and two builders
// never share one.
constexpr const char* WORK_FILE = "report/temp";

std::string workFileFor(const std::string& extension) {
    return engine::AtomicFile::temporaryPath(BTDataManager::getInstance(false)->getStorageRoot() + WORK_FILE +
                                             extension);
}

// A number written with a fraction, such as 3.0, is not an Int64 to rapidjson and is refused; out
// is then left untouched.
bool intMember(const rapidjson::Value& entry, const char* key, int64_t& out) {
    auto it = entry.FindMember(key);
    if (it == entry.MemberEnd() || !it->value.IsInt64()) return false;
    out = it->value.GetInt64();
    return true;
}

void writeCell(xlsx::Cell cell, const std::string& text) {
    const CellTyping::Value v = CellTyping::classify(text);
    switch (v.kind) {
    case CellTyping::Kind::Integer: cell.setInteger(v.integer); break;
    case CellTyping::Kind::Double:
        // When the cell refuses the number, the original text is written instead, so the entry is
        // not lost.
        if (cell.setDouble(v.number)) break;
        cell.setText(text);
        break;
    case CellTyping::Kind::Text: cell.setText(text); break;
    }
}

} // namespace

XlsxBuilder::XlsxBuilder() : document_(std::make_unique<xlsx::Writer>()), shared_(std::make_shared<Shared>()) {}

XlsxBuilder::~XlsxBuilder() { disposeTemplate(); }

// Matches anywhere in the name, case included, and anything else gets ".xlsm". This is only a
// first choice, which prepare corrects from the content.
std::string XlsxBuilder::extensionForName(const std::string& templateName) {
    return templateName.find(".xlsx") != std::string::npos ? ".xlsx" : ".xlsm";
}

bool XlsxBuilder::init(int templateNumber, int reportNumber) {
    templateNo_ = templateNumber;
    reportNo_ = reportNumber;
    readyTemplate();
    return true;
}

// Sets busy_ before the worker starts, so an export asked for during preparation waits in
// pending_. It does not test busy_ itself, so it must not run while a worker does.
void XlsxBuilder::readyTemplate() {
    if (disposed_) return;
    busy_ = true;
    const std::string name = ReportManager::getInstance()->getTemplateName(templateNo_);
    workExtension_ = extensionForName(name);
    workFile_ = workFileFor(workExtension_);
    start(true);
}

void XlsxBuilder::doExport() {
    if (disposed_) return;
    if (busy_) {
        ++pending_;
        return;
    }
    // Requests made while busy collapse into one: after three of them a single export runs, and it
    // reads the report's contents afresh.
    pending_ = 0;
    busy_ = true;
    start(false);
}

void XlsxBuilder::start(bool preparation) {
    engine::Scheduler* scheduler = engine::Director::getInstance()->getScheduler();
    {
        std::lock_guard<std::mutex> g(shared_->mutex);
        // Counted before the thread exists; otherwise disposal could see 0 and free the builder
        // under a worker about to start.
        ++shared_->running;
    }
    std::shared_ptr<Shared> state = shared_;
    std::thread([this, preparation, scheduler, state, task = BackgroundWork::Task()] {
        const Outcome outcome = preparation ? prepare() : exportContents();
        // The hand-back is queued before the worker lets go of the builder;
        // on the main thread it does nothing once the builder is disposed.
        scheduler->runOnMainThread([this, state, outcome] {
            // The lambda holds its own reference to the shared state, so this test works even when
            // the builder is gone.
            if (state->alive) handBack(outcome);
        });
        std::lock_guard<std::mutex> g(state->mutex);
        --state->running;
        state->idle.notify_all();
    }).detach();
}

XlsxBuilder::Outcome XlsxBuilder::prepare() {
    ReportManager* store = ReportManager::getInstance();
    if (!store->saveTemplateXlsx(templateNo_, workFile_)) {
        // A template without a workbook has nothing to write; one that has
        // bytes and did not reach the work file is a failed write.
        if (store->getTemplateXlsx(templateNo_).empty()) return Outcome::UNCHANGED;
        WriteFailureNotice::failed(WriteFailureNotice::Kind::EXPORT, workFile_);
        return Outcome::FAILED;
    }
    if (!document_->open(workFile_)) return Outcome::FAILED;
    // The content decides the extension: a plain workbook is never ".xlsm".
    const std::string wanted = document_->isMacroEnabled() ? ".xlsm" : ".xlsx";
    if (wanted != workExtension_) {
        const std::string renamed = workFileFor(wanted);
        // If the rename fails, workFile_ keeps the old name, so it still names the file on disk
        // for saving and removal.
        if (engine::FileUtils::getInstance()->renameFile(workFile_, renamed)) {
            workFile_ = renamed;
            workExtension_ = wanted;
        }
    }
    sheetNames_ = ReportManager::layoutSheetNames(store->getTemplateLayout(templateNo_));
    return Outcome::UNCHANGED;
}

XlsxBuilder::Outcome XlsxBuilder::exportContents() {
    // Not open means that preparation found no workbook or failed; UNCHANGED keeps the failure
    // flag as preparation left it.
    if (!document_->isOpen()) return Outcome::UNCHANGED;
    ReportManager* store = ReportManager::getInstance();
    fill(*document_, store->getReportContents(reportNo_), sheetNames_);
    if (!document_->save(workFile_)) {
        WriteFailureNotice::failed(WriteFailureNotice::Kind::EXPORT, document_->error());
        return Outcome::FAILED;
    }
    return store->renameFile(reportNo_, workFile_) ? Outcome::WRITTEN : Outcome::FAILED;
}

int XlsxBuilder::fill(xlsx::Writer& workbook, const std::string& contents, const std::vector<std::string>& names) {
    rapidjson::Document doc;
    doc.Parse(contents.c_str(), contents.size());
    if (doc.HasParseError() || !doc.IsArray()) return 0;
    int written = 0;
    const auto sheets = doc.GetArray();
    // Sheets pair with names by position, so an empty name skips its sheet without shifting the
    // later ones.
    for (rapidjson::SizeType k = 0; k < sheets.Size() && k < names.size(); ++k) {
        const rapidjson::Value& element = sheets[k];
        if (!element.IsObject() || names[k].empty()) continue;
        auto styles = element.FindMember("styles");
        if (styles == element.MemberEnd() || !styles->value.IsArray()) continue;
        xlsx::Worksheet* sheet = workbook.worksheet(names[k]);
        if (!sheet) continue;
        for (const auto& entry : styles->value.GetArray()) {
            if (!entry.IsObject()) continue;
            auto text = entry.FindMember("text");
            if (text == entry.MemberEnd() || !text->value.IsString()) continue;
            int64_t row = 0, col = 0;
            if (!intMember(entry, "r", row) || !intMember(entry, "c", col)) continue;
            if (!xlsx::CellRef::validRow(row) || !xlsx::CellRef::validColumn(col)) continue;
            xlsx::Cell cell = sheet->cell(static_cast<int>(row), static_cast<int>(col));
            if (!cell.valid()) continue;
            writeCell(cell, std::string(text->value.GetString(), text->value.GetStringLength()));
            ++written;
        }
    }
    return written;
}

void XlsxBuilder::handBack(Outcome outcome) {
    // Must be cleared before doExport below, which would otherwise only count another request and
    // never start.
    busy_ = false;
    if (outcome != Outcome::UNCHANGED) failed_ = outcome == Outcome::FAILED;
    if (pending_ != 0) doExport();
}

void XlsxBuilder::disposeTemplate() {
    if (disposed_) return;
    busy_ = true;
    {
        std::unique_lock<std::mutex> g(shared_->mutex);
        // Workers use the builder's members, so nothing is torn down until they end. They only
        // queue the hand-back and do not wait for it, so it may still be pending here; clearing
        // alive turns it into a no-op.
        shared_->idle.wait(g, [this] { return shared_->running == 0; });
        shared_->alive = false;
    }
    disposed_ = true;
    document_->close();
    if (!workFile_.empty()) engine::FileUtils::getInstance()->removeFile(workFile_);
    busy_ = false;
}

} // namespace btframework
