// The tables of the call histories as the phone apps create them: GNOME
// Calls' record store through libgom (version 1 created the table, version 2
// added `protocol`) and Plasma Mobile's dialer (before 2021, and since). No
// test framework: the fuzz target builds its files from these too.
#pragma once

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

// The dialer's statements for a new history, as its migration makes it.
inline constexpr const char* kDialerSchema =
    "CREATE TABLE IF NOT EXISTS Metadata (migrationId INTEGER NOT NULL);"
    "CREATE TABLE IF NOT EXISTS History( id INTEGER PRIMARY KEY AUTOINCREMENT, protocol TEXT, "
    "account TEXT, provider TEXT, communicationWith TEXT, direction INTEGER, state INTEGER, "
    "stateReason INTEGER, callAttemptDuration INTEGER, startedAt DATETIME, duration INTEGER );"
    "INSERT INTO Metadata (migrationId) VALUES (2);";
// The dialer's history before 2021: `time` in milliseconds since 1970,
// `callType` 0 missed, 1 answered, 2 outgoing.
inline constexpr const char* kOldDialerSchema =
    "CREATE TABLE IF NOT EXISTS History(id INTEGER PRIMARY KEY AUTOINCREMENT, number TEXT, "
    "time DATETIME, duration INTEGER, callType INTEGER);";

}  // namespace zelkova::testing
