#pragma once
// A temporary phone for the report store: documents and writable folders
// behind the simulated host, a settings store of its own, the built assets on
// the search path, and a fresh store and data catalogue per test. Rows are
// checked through a second connection opened with the sqlite3 C API.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/BTDataManager.h"
#include "core/LocalizedString.h"
#include "core/ReportStore.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/Ref.h"
#include "engine/SettingsStore.h"
#include "host/SimulatedHost.h"
#include "report/ReportManager.h"
#include "support/AutoreleasePoolDrain.h"
#include "support/LandedFiles.h"

namespace reporttest {

class ReportFixture : public ::testing::Test {
protected:
    void SetUp() override {
        namespace fs = std::filesystem;
        // mkdtemp() writes the unique name over the X characters in place, so it needs a writable
        // buffer, and the path is valid only after the call.
        std::string pattern = (fs::temp_directory_path() / "report-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        tmp = pattern;
        documents = tmp + "/Documents";
        // The trailing slash matters, because dbPath() appends the file name directly.
        writable = tmp + "/writable/";
        fs::create_directories(documents);
        fs::create_directories(writable);
        simhost::HostConfig config;
        config.documentsDir = documents;
        config.galleryDir = tmp + "/Gallery";
        host = std::make_unique<simhost::SimulatedHost>(config);
        host->install();
        auto* files = engine::FileUtils::getInstance();
        files->setWritablePath(writable);
        files->setSearchPaths({METER_ASSET_DIR});
        // Without this, a version remembered from an earlier test would keep the next store from
        // seeing a first start.
        engine::SettingsStore::getInstance()->reloadFrom(writable);
        engine::Log::setQuiet(true);
        btframework::LocalizedString::reset();
        btframework::ReportManager::destroyInstance();
        btframework::BTDataManager::destroyInstance();
    }

    void TearDown() override {
        btframework::ReportManager::destroyInstance();
        btframework::BTDataManager::destroyInstance();
        btframework::ReportStore::setInstance(nullptr);
        // Objects still waiting in the pool are released here, after the singletons have gone but
        // before the host does.
        engine::AutoreleasePool::getInstance().drain();
        host.reset();
        engine::SettingsStore::getInstance()->reloadFrom("");
        // With an error code the removal doesn't throw, so a folder that can't be deleted won't
        // fail the test.
        std::error_code ec;
        std::filesystem::remove_all(tmp, ec);
    }

    btframework::ReportManager* store() { return btframework::ReportManager::getInstance(); }
    std::string root() const { return documents + "/OVK-BT/"; }
    std::string dbPath() const { return writable + ".rep.db"; }

    // Rows of a query on the database file, each row's columns joined by "|".
    std::vector<std::string> rows(const std::string& sql) const {
        std::vector<std::string> out;
        sqlite3* db = nullptr;
        // No create flag is given, so a missing file is reported as a failure instead of appearing
        // as a new empty database. SQLite can return a handle even when opening fails, and that
        // handle is closed too.
        if (sqlite3_open_v2(dbPath().c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
            sqlite3_close(db);
            ADD_FAILURE() << "cannot open " << dbPath();
            return out;
        }
        sqlite3_stmt* st = nullptr;
        // A faulty query marks the test as failed and returns an empty list; a caller that uses
        // .at(0) then throws.
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
            ADD_FAILURE() << sqlite3_errmsg(db) << ": " << sql;
        } else {
            while (sqlite3_step(st) == SQLITE_ROW) {
                std::string row;
                for (int i = 0; i < sqlite3_column_count(st); ++i) {
                    if (i) row += "|";
                    const unsigned char* t = sqlite3_column_text(st, i);
                    // Taking the byte count after the text was fetched keeps zero bytes inside a
                    // value. SQL NULL becomes the word NULL, which can't be told from a stored
                    // text of that spelling.
                    row += t ? std::string(reinterpret_cast<const char*>(t), sqlite3_column_bytes(st, i)) : "NULL";
                }
                out.push_back(row);
            }
        }
        // The statement must go before the connection, which otherwise refuses to close.
        // Finalizing a null statement does nothing, so the failed path can share this line.
        sqlite3_finalize(st);
        sqlite3_close(db);
        return out;
    }

    // Runs a statement on the file through a connection of its own.
    void exec(const std::string& sql) const {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(dbPath().c_str(), &db), SQLITE_OK);
        char* error = nullptr;
        // sqlite3_exec() runs all statements in the text, separated by semicolons, so one call can
        // drop, recreate and fill a table. The error text belongs to the caller, hence the
        // sqlite3_free() below.
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "") << sql;
        sqlite3_free(error);
        sqlite3_close(db);
    }

    // What another program reads once the app's writes have landed.
    static std::string readFile(const std::string& path) { return testsupport::readLanded(path); }
    static void writeFile(const std::string& path, const std::string& content) {
        testsupport::writeOver(path, content);
    }
    static bool exists(const std::string& path) { return testsupport::landedExists(path); }

    std::string tmp;
    std::string documents;
    std::string writable;
    std::unique_ptr<simhost::SimulatedHost> host;
};

} // namespace reporttest
