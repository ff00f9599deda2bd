/*
 * Sends requests through the browser's fetch, one at a time and without locks, as it all runs on
 * the main thread. send appends to work_ and starts the front entry when none is running; a
 * callback hands the result to finished, which pops that entry, posts the answer and starts the
 * next. retry_after keeps its default of 0 here.
 */
#include "platform/services/net/FetchTransport.h"

#include <emscripten/fetch.h>

#include <cstring>
#include <vector>

#include "platform/core/MainQueue.h"

namespace eng {

namespace {

void on_success(emscripten_fetch_t* f) {
  auto* t = static_cast<FetchTransport*>(f->userData);
  // Copied before the close, which frees the fetch and its data.
  std::string body(f->data ? f->data : "", static_cast<std::size_t>(f->numBytes));
  const int status = f->status;
  emscripten_fetch_close(f);
  if (t) t->finished(status, std::move(body), {});
}

void on_error(emscripten_fetch_t* f) {
  auto* t = static_cast<FetchTransport*>(f->userData);
  // An HTTP error status is an answer; status 0 is no answer at all.
  std::string body(f->data ? f->data : "", static_cast<std::size_t>(f->numBytes));
  const int status = f->status;
  std::string why = status == 0 ? std::string(f->statusText[0] ? f->statusText : "no answer") : std::string();
  emscripten_fetch_close(f);
  if (t) t->finished(status, std::move(body), std::move(why));
}

}  // namespace

FetchTransport::FetchTransport(std::string base_url, MainQueue& queue)
    : base_url_(std::move(base_url)), queue_(queue) {}

FetchTransport::~FetchTransport() { stop(); }

void FetchTransport::send(HttpRequest request, Done done) {
  if (stopped_) return;
  work_.emplace_back(std::move(request), std::move(done));
  if (!running_) start_next();
}

void FetchTransport::stop() {
  stopped_ = true;
  work_.clear();
  if (fetch_) {
    auto* f = static_cast<emscripten_fetch_t*>(fetch_);
    fetch_ = nullptr;
    // Cleared before the close, so a callback for this fetch would find null and leave the
    // transport alone.
    f->userData = nullptr;
    emscripten_fetch_close(f);  // cancels it; no callback follows
  }
}

void FetchTransport::start_next() {
  // finished comes through here after each answer, so running_ drops once the queue is empty and
  // the next send starts it again.
  if (stopped_ || work_.empty()) {
    running_ = false;
    return;
  }
  running_ = true;
  const HttpRequest& r = work_.front().first;
  emscripten_fetch_attr_t attr;
  emscripten_fetch_attr_init(&attr);
  // The init has zeroed the struct, so copying one byte less than its size leaves the method
  // terminated.
  std::strncpy(attr.requestMethod, r.method.c_str(), sizeof attr.requestMethod - 1);
  attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
  attr.timeoutMSecs = total_timeout_ms;
  attr.userData = this;
  attr.onsuccess = on_success;
  attr.onerror = on_error;
  // The header list lives until the fetch has copied it (at the call).
  static thread_local std::string auth, match;
  std::vector<const char*> headers = {"Accept", "application/json"};
  if (r.method != "GET") headers.insert(headers.end(), {"Content-Type", "application/json"});
  if (!r.token.empty()) {
    auth = "Bearer " + r.token;
    headers.insert(headers.end(), {"Authorization", auth.c_str()});
  }
  if (!r.if_match.empty()) {
    match = r.if_match;
    headers.insert(headers.end(), {"If-Match", match.c_str()});
  }
  // The list runs name, value, name, value and ends at a null pointer.
  headers.push_back(nullptr);
  attr.requestHeaders = headers.data();
  if (r.method != "GET") {
    // Points into the front entry of work_, which stays in place while the request is on its way:
    // send only appends, and that keeps a deque's references valid.
    attr.requestData = r.body.c_str();
    attr.requestDataSize = r.body.size();
  }
  const std::string url = base_url_ + r.path;
  fetch_ = emscripten_fetch(&attr, url.c_str());
}

void FetchTransport::finished(int status, std::string body, std::string failure) {
  fetch_ = nullptr;
  if (stopped_ || work_.empty()) return;
  HttpAnswer a;
  a.status = status;
  a.body = std::move(body);
  a.failure = std::move(failure);
  Done done = std::move(work_.front().second);
  work_.pop_front();
  queue_.post([done = std::move(done), a = std::move(a)]() mutable { done(std::move(a)); });
  start_next();
}

std::unique_ptr<HttpTransport> make_http_transport(std::string base_url, MainQueue& queue) {
  return std::make_unique<FetchTransport>(std::move(base_url), queue);
}

}  // namespace eng
