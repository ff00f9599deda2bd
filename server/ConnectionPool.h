// ConnectionPool: up to `size` open connections to one database, lent to one
// request at a time. A connection that broke is dropped and a new one made on
// the next request; a request that finds none free within the wait gets none.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "server/SqlConnection.h"

namespace kcs {

class ConnectionPool {
 public:
  using Factory = std::function<std::unique_ptr<SqlConnection>(std::string& error)>;

  // A lent connection, handed back when the lease ends.
  class Lease {
   public:
    Lease() = default;
    Lease(ConnectionPool* pool, std::unique_ptr<SqlConnection> conn) : pool_(pool), conn_(std::move(conn)) {}
    ~Lease();
    Lease(Lease&&) = default;
    Lease& operator=(Lease&&) = delete;
    explicit operator bool() const { return conn_ != nullptr; }
    SqlConnection& operator*() const { return *conn_; }
    SqlConnection* operator->() const { return conn_.get(); }

   private:
    ConnectionPool* pool_ = nullptr;
    std::unique_ptr<SqlConnection> conn_;
  };

  ConnectionPool(Factory factory, std::size_t size, std::chrono::milliseconds wait);
  Lease acquire();

 private:
  void give_back(std::unique_ptr<SqlConnection> conn);

  Factory factory_;
  std::size_t size_;
  std::chrono::milliseconds wait_;
  std::mutex mutex_;
  std::condition_variable freed_;
  std::vector<std::unique_ptr<SqlConnection>> idle_;
  std::size_t lent_ = 0;
};

}  // namespace kcs
