/*
 * Lends connections and takes them back under one mutex: acquire() counts each lease in lent_, and
 * the lease's destructor returns the connection through give_back(), which wakes one waiter.
 */
#include "server/ConnectionPool.h"

namespace kcs {

ConnectionPool::Lease::~Lease() {
  if (pool_ && conn_) pool_->give_back(std::move(conn_));
}

ConnectionPool::ConnectionPool(Factory factory, std::size_t size, std::chrono::milliseconds wait)
    : factory_(std::move(factory)), size_(size), wait_(wait) {}

ConnectionPool::Lease ConnectionPool::acquire() {
  std::unique_lock<std::mutex> lock(mutex_);
  if (!freed_.wait_for(lock, wait_, [this] { return !idle_.empty() || lent_ < size_; })) return {};
  ++lent_;
  if (!idle_.empty()) {
    auto conn = std::move(idle_.back());
    idle_.pop_back();
    return Lease(this, std::move(conn));
  }
  // The slot is already counted in lent_, so the factory can connect slowly without the lock and
  // size_ still holds.
  lock.unlock();
  std::string error;
  auto conn = factory_(error);
  if (!conn) {
    lock.lock();
    --lent_;
    freed_.notify_one();
    return {};
  }
  return Lease(this, std::move(conn));
}

void ConnectionPool::give_back(std::unique_ptr<SqlConnection> conn) {
  std::lock_guard<std::mutex> lock(mutex_);
  --lent_;
  if (conn->alive()) idle_.push_back(std::move(conn));
  freed_.notify_one();
}

}  // namespace kcs
