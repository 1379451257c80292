// Call-history files as GNOME Calls writes them (its record store through
// libgom: version 1 created the table, version 2 added `protocol`) and as
// Plasma Mobile's dialer writes them (before 2021, and since), made in a
// private temporary directory.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <optional>
#include <string>

#include "../locdb/fixture.h"
#include "history_schemas.h"

namespace zelkova::testing {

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

  // One row of the dialer's history as it binds them: `startedAt` is local
  // time text ("2024-05-01T09:00:00.030") or, as its conversion of older
  // files leaves it, milliseconds; null when neither.
  struct DialerCall {
    std::string number;
    int direction = 1;
    int state = 7;
    int reason = 4;
    long long attempt = 0;
    std::optional<std::string> startedAt;
    std::optional<long long> startedAtMs;
    long long duration = 0;
  };
  std::int64_t AddDialerCall(const DialerCall& c) {
    sqlite3_stmt* s = nullptr;
    const char* sql =
        "INSERT INTO History (protocol, account, provider, communicationWith, direction, state, "
        "stateReason, callAttemptDuration, startedAt, duration) VALUES "
        "('tel', '89860000000000000000', '46000', ?, ?, ?, ?, ?, ?, ?)";
    if (sqlite3_prepare_v2(db_, sql, -1, &s, nullptr) != SQLITE_OK) {
      ADD_FAILURE() << sqlite3_errmsg(db_);
      return 0;
    }
    sqlite3_bind_text(s, 1, c.number.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(s, 2, c.direction);
    sqlite3_bind_int(s, 3, c.state);
    sqlite3_bind_int(s, 4, c.reason);
    sqlite3_bind_int64(s, 5, c.attempt);
    if (c.startedAt)
      sqlite3_bind_text(s, 6, c.startedAt->c_str(), -1, SQLITE_TRANSIENT);
    else if (c.startedAtMs)
      sqlite3_bind_int64(s, 6, *c.startedAtMs);
    else
      sqlite3_bind_null(s, 6);
    sqlite3_bind_int64(s, 7, c.duration);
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
