#include "report/SqlStatement.h"

#include <sqlite3.h>

namespace btframework {

SqlStatement::SqlStatement(sqlite3* connection, const std::string& sql, const SqlValues& values) : db(connection) {
    if (!db) {
        message = "no database";
        return;
    }
    if (sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &stmt, nullptr) != SQLITE_OK) {
        message = sqlite3_errmsg(db);
        sqlite3_finalize(stmt);
        stmt = nullptr;
        return;
    }
    int index = 1;
    for (const SqlValue& v : values) {
        int rc;
        if (const auto* i = std::get_if<int64_t>(&v)) {
            rc = sqlite3_bind_int64(stmt, index, *i);
        } else {
            const std::string& s = std::get<std::string>(v);
            rc = sqlite3_bind_text64(stmt, index, s.data(), s.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
        }
        if (rc != SQLITE_OK) {
            message = sqlite3_errmsg(db);
            sqlite3_finalize(stmt);
            stmt = nullptr;
            return;
        }
        ++index;
    }
}

SqlStatement::~SqlStatement() { sqlite3_finalize(stmt); }

bool SqlStatement::step() {
    if (!stmt || finished) return false;
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) {
        finished = true;
    } else {
        message = sqlite3_errmsg(db);
    }
    return false;
}

bool SqlStatement::run() {
    while (step()) {
    }
    return finished;
}

std::string SqlStatement::text(int column) const {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    if (!p) return std::string();
    return std::string(p, static_cast<size_t>(sqlite3_column_bytes(stmt, column)));
}

int64_t SqlStatement::integer(int column) const { return sqlite3_column_int64(stmt, column); }

bool SqlStatement::isNull(int column) const { return sqlite3_column_type(stmt, column) == SQLITE_NULL; }

} // namespace btframework
