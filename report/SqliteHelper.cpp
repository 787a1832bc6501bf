#include "report/SqliteHelper.h"

#include <sqlite3.h>

#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "report/SqlStatement.h"

namespace btframework {

SqliteHelper::~SqliteHelper() { close(); }

bool SqliteHelper::open(const std::string& fileName) {
    if (db) return true;
    const std::string path = engine::FileUtils::getInstance()->getWritablePath() + fileName;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) {
        sqlite3_close(db);
        db = nullptr;
        return false;
    }
    return true;
}

bool SqliteHelper::close() {
    if (!db) return true;
    const bool ok = sqlite3_close(db) == SQLITE_OK;
    db = nullptr;
    return ok;
}

bool SqliteHelper::execute(const std::string& sql, const std::vector<std::string>& texts) {
    SqlValues values(texts.begin(), texts.end());
    SqlStatement st(db, sql, values);
    if (!st.prepared()) {
        engine::log("sqlite:[%s]\n", st.error().c_str());
        return false;
    }
    return st.run();
}

} // namespace btframework
