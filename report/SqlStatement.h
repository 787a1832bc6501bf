#pragma once
// One prepared SQLite statement with its values bound in order: the only way
// the report store's code reaches the database, so no value is ever pasted
// into a statement's text.
//
//   SqlStatement st(db, "select NAME from TEMPLATE where SEQ = ?;", {int64_t(seq)});
//   if (!st.prepared()) { log(st.error()); return ""; }
//   while (st.step()) name = st.text(0);
//
// Each "?" takes the next value: an integer or a text (bound as UTF-8 text,
// copied, so embedded quotes and NULs stay as they are). The statement is
// finalized when the object goes. A failed write, and any prepare or step
// that fails for the storage's sake (full, unwritable, unreadable), is told
// to WriteFailureNotice. The caller holds whatever lock guards the
// connection for the object's whole life.

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace btframework {

using SqlValue = std::variant<int64_t, std::string>;
using SqlValues = std::vector<SqlValue>;

class SqlStatement {
public:
    SqlStatement(sqlite3* db, const std::string& sql, const SqlValues& values = {});
    ~SqlStatement();
    SqlStatement(const SqlStatement&) = delete;
    SqlStatement& operator=(const SqlStatement&) = delete;

    // False when the text could not be prepared or a value not bound.
    bool prepared() const { return stmt_ != nullptr; }
    // SQLite's message for the last failure.
    const std::string& error() const { return message_; }

    // Next row: true while there is one. False at the end and on a failure;
    // done() tells the two apart.
    bool step();
    bool done() const { return finished_; }
    // Steps to the end; true when the statement ran to completion.
    bool run();

    std::string text(int column) const;
    int64_t integer(int column) const;
    bool isNull(int column) const;

private:
    sqlite3_stmt* stmt_ = nullptr;
    sqlite3* db_ = nullptr;
    std::string message_;
    bool finished_ = false;
};

} // namespace btframework
