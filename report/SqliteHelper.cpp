/*
 * Owns one SQLite connection, opened on request and closed by close or the destructor, and runs
 * statements through SqlStatement. Before open, execute logs a failure and returns false.
 */
#include "report/SqliteHelper.h"

#include <sqlite3.h>

#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "report/SqlStatement.h"

namespace btframework {

SqliteHelper::~SqliteHelper() { close(); }

bool SqliteHelper::open(const std::string& fileName) {
    if (db_) return true;
    const std::string path = engine::FileUtils::getInstance()->getWritablePath() + fileName;
    if (sqlite3_open(path.c_str(), &db_) != SQLITE_OK) {
        // SQLite usually hands out a connection even when opening fails, so it has to be closed
        // here too.
        sqlite3_close(db_);
        db_ = nullptr;
        return false;
    }
    return true;
}

bool SqliteHelper::close() {
    if (!db_) return true;
    const bool ok = sqlite3_close(db_) == SQLITE_OK;
    db_ = nullptr;
    return ok;
}

bool SqliteHelper::execute(const std::string& sql, const std::vector<std::string>& texts) {
    SqlValues values(texts.begin(), texts.end());
    SqlStatement st(db_, sql, values);
    if (!st.prepared()) {
        engine::log("sqlite:[%s]\n", st.error().c_str());
        return false;
    }
    return st.run();
}

} // namespace btframework
