// Call-history files as GNOME Calls writes them (its record store through
// libgom: version 1 created the table, version 2 added `protocol`), made in
// a private temporary directory.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <optional>
#include <string>

#include "../locdb/fixture.h"

namespace zelkova::testing {

// The statements libgom runs for a new history, in order.
inline constexpr const char* kGomVersion1 =
    "CREATE TABLE IF NOT EXISTS _gom_version (version INTEGER);"
    "CREATE TABLE IF NOT EXISTS  'calls' ('id' INTEGER PRIMARY KEY AUTOINCREMENT,'target' TEXT,"
    "'inbound' INTEGER,'start' BLOB,'answered' BLOB,'end' BLOB);"
    "INSERT INTO _gom_version (version) VALUES (1);";
inline constexpr const char* kGomVersion2 =
    "ALTER TABLE  'calls'  ADD COLUMN 'protocol' TEXT;"
    "INSERT INTO _gom_version (version) VALUES (2);";

enum class Schema { Current, WithoutProtocol };
enum class Journal { Wal, Rollback };

// One open connection that writes the history as GNOME Calls would.
class HistoryWriter {
 public:
  explicit HistoryWriter(const std::string& path) {
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
      ADD_FAILURE() << "cannot open " << path << ": " << sqlite3_errmsg(db_);
    }
  }
  ~HistoryWriter() { sqlite3_close_v2(db_); }
  HistoryWriter(const HistoryWriter&) = delete;
  HistoryWriter& operator=(const HistoryWriter&) = delete;

  void Create(Schema schema, Journal journal) {
    if (journal == Journal::Wal) Exec("PRAGMA synchronous = NORMAL; PRAGMA journal_mode = WAL;");
    Exec(kGomVersion1);
    if (schema == Schema::Current) Exec(kGomVersion2);
  }

  void Exec(const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
      ADD_FAILURE() << sql << ": " << (error ? error : "?");
    }
    sqlite3_free(error);
  }

  // One call's row, every value bound; a missing time is NULL. Returns its id.
  std::int64_t AddCall(std::optional<std::string> target, bool inbound, const std::string& start,
                       std::optional<std::string> answered, std::optional<std::string> end) {
    sqlite3_stmt* s = nullptr;
    const char* sql =
        "INSERT INTO 'calls' ('target','inbound','start','answered','end') VALUES (?,?,?,?,?)";
    if (sqlite3_prepare_v2(db_, sql, -1, &s, nullptr) != SQLITE_OK) {
      ADD_FAILURE() << sqlite3_errmsg(db_);
      return 0;
    }
    auto text = [s](int i, const std::optional<std::string>& v) {
      if (v)
        sqlite3_bind_text(s, i, v->c_str(), -1, SQLITE_TRANSIENT);
      else
        sqlite3_bind_null(s, i);
    };
    text(1, target);
    sqlite3_bind_int(s, 2, inbound ? 1 : 0);
    text(3, start);
    text(4, answered);
    text(5, end);
    if (sqlite3_step(s) != SQLITE_DONE) ADD_FAILURE() << sqlite3_errmsg(db_);
    sqlite3_finalize(s);
    return sqlite3_last_insert_rowid(db_);
  }

  void SetEnd(std::int64_t id, const std::string& end) {
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db_, "UPDATE 'calls' SET 'end' = ? WHERE id = ?", -1, &s, nullptr);
    sqlite3_bind_text(s, 1, end.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int64(s, 2, id);
    if (sqlite3_step(s) != SQLITE_DONE) ADD_FAILURE() << sqlite3_errmsg(db_);
    sqlite3_finalize(s);
  }

 private:
  sqlite3* db_ = nullptr;
};

}  // namespace zelkova::testing
