#include "report/SqlStatement.h"

#include <sqlite3.h>

#include "core/WriteFailureNotice.h"

namespace btframework {

namespace {

// A failure of the storage under the database (full, unwritable, unreadable),
// as opposed to one of the statement itself.
bool isStorageFailure(int rc) {
    switch (rc & 0xff) {
    case SQLITE_FULL:
    case SQLITE_IOERR:
    case SQLITE_READONLY:
    case SQLITE_CANTOPEN: return true;
    default: return false;
    }
}

} // namespace

SqlStatement::SqlStatement(sqlite3* connection, const std::string& sql, const SqlValues& values) : db_(connection) {
    if (!db_) {
        message_ = "no database";
        return;
    }
    if (const int rc = sqlite3_prepare_v2(db_, sql.c_str(), static_cast<int>(sql.size()), &stmt_, nullptr);
        rc != SQLITE_OK) {
        message_ = sqlite3_errmsg(db_);
        // Preparing reads the schema: a store whose file cannot be read fails
        // here, before any step, and the user must hear of it all the same.
        if (isStorageFailure(rc)) WriteFailureNotice::failed(WriteFailureNotice::Kind::DATABASE, message_);
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
        return;
    }
    int index = 1;
    for (const SqlValue& v : values) {
        int rc;
        if (const auto* i = std::get_if<int64_t>(&v)) {
            rc = sqlite3_bind_int64(stmt_, index, *i);
        } else {
            const std::string& s = std::get<std::string>(v);
            rc = sqlite3_bind_text64(stmt_, index, s.data(), s.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
        }
        if (rc != SQLITE_OK) {
            message_ = sqlite3_errmsg(db_);
            sqlite3_finalize(stmt_);
            stmt_ = nullptr;
            return;
        }
        ++index;
    }
}

SqlStatement::~SqlStatement() { sqlite3_finalize(stmt_); }

bool SqlStatement::step() {
    if (!stmt_ || finished_) return false;
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    // Whether a change reached the database: a statement that changes it, or
    // one that fails for want of storage (a commit on a full disk counts as
    // read-only to SQLite).
    const bool writes = !sqlite3_stmt_readonly(stmt_);
    if (rc == SQLITE_DONE) {
        finished_ = true;
        if (writes) WriteFailureNotice::succeeded(WriteFailureNotice::Kind::DATABASE);
    } else {
        message_ = sqlite3_errmsg(db_);
        if (writes || isStorageFailure(rc)) WriteFailureNotice::failed(WriteFailureNotice::Kind::DATABASE, message_);
    }
    return false;
}

bool SqlStatement::run() {
    while (step()) {}
    return finished_;
}

std::string SqlStatement::text(int column) const {
    // The text is fetched before its byte count, so the count is that of the UTF-8 form; a NULL
    // column gives an empty string.
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    if (!p) return std::string();
    return std::string(p, static_cast<size_t>(sqlite3_column_bytes(stmt_, column)));
}

int64_t SqlStatement::integer(int column) const { return sqlite3_column_int64(stmt_, column); }

bool SqlStatement::isNull(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }

} // namespace btframework
