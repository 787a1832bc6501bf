#pragma once
// A minimal second database class: opens a database file of the engine's
// writable folder and executes one statement whose every "?" is bound in turn
// to the next text argument. Nothing in the app creates it; it is the bound
// form the report store's statements take, for tools and tests.

#include <string>
#include <vector>

struct sqlite3;

namespace btframework {

class SqliteHelper {
public:
    SqliteHelper() = default;
    ~SqliteHelper();
    SqliteHelper(const SqliteHelper&) = delete;
    SqliteHelper& operator=(const SqliteHelper&) = delete;

    // Opens (creating) writable folder + fileName; true when SQLite succeeded.
    bool open(const std::string& fileName);
    bool close();
    // Runs the statement to completion with the texts bound in order.
    bool execute(const std::string& sql, const std::vector<std::string>& texts = {});

private:
    sqlite3* db_ = nullptr;
};

} // namespace btframework
