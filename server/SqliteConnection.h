// SqliteConnection: a connection to the server's SQLite file, in WAL mode with
// synchronous=FULL, so a committed transaction is on disk before the answer.
//
// The connections of one process share a writer lock taken before BEGIN
// IMMEDIATE, so their writers queue in the process instead of polling SQLite's
// busy handler; another process on the same file waits up to five seconds.
// Prepared statements are kept for reuse; pages are read through a memory map
// (shared by the connections), so a large board is read without system calls.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "server/SqlConnection.h"

struct sqlite3;
struct sqlite3_stmt;

namespace kcs {

class SqliteConnection : public SqlConnection {
 public:
  // Nothing when the file cannot be opened as a database (`error` says why).
  static std::unique_ptr<SqliteConnection> open(const std::string& path, std::shared_ptr<std::mutex> writer,
                                                std::string& error);
  ~SqliteConnection() override;
  SqliteConnection(const SqliteConnection&) = delete;
  SqliteConnection& operator=(const SqliteConnection&) = delete;

  SqlStatus run(const std::string& sql, const std::vector<SqlValue>& params, SqlResult& out) override;
  bool script(const std::string& sql) override;
  bool begin(bool write) override;
  bool commit() override;
  void rollback() override;
  bool alive() const override { return db_ != nullptr; }
  std::string error_code() const override { return error_; }

 private:
  SqliteConnection(sqlite3* db, std::shared_ptr<std::mutex> writer) : db_(db), writer_(std::move(writer)) {}
  sqlite3_stmt* prepared(const std::string& sql);
  SqlStatus status_of(int code);
  void end_transaction();

  sqlite3* db_;
  std::shared_ptr<std::mutex> writer_;
  std::unique_lock<std::mutex> writing_;
  std::unordered_map<std::string, sqlite3_stmt*> statements_;
  std::string error_;
};

}  // namespace kcs
