#pragma once
// The report store's phone with the app's HTTP server running on a free
// loopback port, a client for it, and a preview renderer that stands in for
// the sheet editor: it writes a small PNG for every sheet (or holds its
// answer back, to model a main thread that has not come to it yet).
//
// The test thread is the engine's main thread: a request that creates a
// template runs on a thread of its own while pump() runs the main-thread
// queue, as frames would.

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/Director.h"
#include "engine/Scheduler.h"
#include "host/LoopbackHttp.h"
#include "report/ReportFixture.h"
#include "report/XlsxServer.h"
#include "xlsx/Builder.h"

namespace reporttest {

class ServerFixture : public ReportFixture {
protected:
    void SetUp() override {
        ReportFixture::SetUp();
        store(); // opens the database with its built-in forms
        btframework::XlsxServer::setListeningPort(0);
        installRenderer();
        ASSERT_TRUE(server.Start());
        http = std::make_unique<simhost::LoopbackHttp>(server.port());
    }

    void TearDown() override {
        server.Stop();
        btframework::ReportManager::setPreviewRenderer(nullptr);
        engine::Director::getInstance()->getScheduler()->clearMainThreadQueue();
        btframework::XlsxServer::setListeningPort(btframework::XlsxServer::PORT);
        ReportFixture::TearDown();
    }

    // The stand-in renderer: a picture per sheet at once, or, with hold set,
    // the answers kept until release().
    void installRenderer() {
        btframework::ReportManager::setPreviewRenderer([this](const std::string&, const std::string& fileName,
                                                              const btframework::ReportManager::PreviewDone& done) {
            std::lock_guard<std::mutex> g(rendererLock);
            ++renders;
            if (onRender) onRender();
            const std::string path = writable + fileName;
            writeFile(path, readFile(std::string(METER_ASSET_DIR) + "/form1.xlsx.png"));
            if (hold) {
                held.push_back([done, path] { done(path); });
            } else {
                done(path);
            }
        });
    }

    void release() {
        std::vector<std::function<void()>> answers;
        {
            std::lock_guard<std::mutex> g(rendererLock);
            answers.swap(held);
        }
        for (auto& answer : answers) answer();
    }

    // Runs the main-thread queue until the future is ready.
    template <typename T>
    T pumpUntil(std::future<T>& result) {
        while (result.wait_for(std::chrono::milliseconds(2)) != std::future_status::ready) pump();
        return result.get();
    }
    void pump() { engine::Director::getInstance()->getScheduler()->runMainThreadQueue(); }
    // Runs the main-thread queue until the condition holds.
    void pumpWhile(const std::function<bool()>& condition) {
        while (condition()) {
            pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    static std::string workbook(const std::vector<std::string>& sheets, const std::string& text = "cell") {
        xlsx::Builder b;
        for (const std::string& name : sheets) {
            const int sheet = b.addSheet(name);
            b.setText(sheet, 1, 1, text);
        }
        return b.bytes();
    }

    // A template upload as the web page sends it.
    static simhost::Multipart templateForm(const std::string& name, const std::string& fileName,
                                           const std::string& bytes) {
        simhost::Multipart form;
        form.text("template_name", name).text("layout_json", "").text("colWidth", "");
        form.file("xlsx", fileName, bytes);
        return form;
    }

    // Posts the form on a thread of its own while the main thread renders.
    simhost::HttpResponse postAndPump(const std::string& target, const simhost::Multipart& form) {
        std::future<simhost::HttpResponse> reply =
            std::async(std::launch::async, [this, target, form] { return http->postForm(target, form); });
        return pumpUntil(reply);
    }

    // A report of built-in form 1 holding the given contents.
    int reportWith(const std::string& contents) {
        const int seq = store()->createReport(store()->getLastTemplateSEQ());
        store()->setReportContents(seq, contents, 1);
        return seq;
    }

    // The SEQ of the template of that name, or -1.
    int templateSeqOf(const std::string& name) {
        std::vector<btframework::TemplateInfo> list;
        store()->getTemplates(&list);
        for (const auto& t : list)
            if (t.name == name) return t.seq;
        return -1;
    }

    std::vector<std::string> uploadsLeft() const {
        std::vector<std::string> out;
        std::error_code ec;
        for (auto it = std::filesystem::recursive_directory_iterator(writable + ".tmp", ec);
             it != std::filesystem::recursive_directory_iterator(); ++it) {
            if (it->is_regular_file()) out.push_back(it->path().string());
        }
        return out;
    }

    btframework::XlsxServer server;
    std::unique_ptr<simhost::LoopbackHttp> http;
    std::mutex rendererLock;
    std::atomic<int> renders{0};
    bool hold = false;
    std::function<void()> onRender;
    std::vector<std::function<void()>> held;
};

} // namespace reporttest
