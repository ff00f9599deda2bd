#include "platform/services/net/CurlTransport.h"

#include <curl/curl.h>

#include <charconv>
#include <cstring>

#include "platform/core/MainQueue.h"

namespace eng {

namespace {

struct Received {
  std::string body;
  int retry_after = 0;
  bool too_large = false;
};

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
  auto* r = static_cast<Received*>(user);
  const std::size_t n = size * count;
  if (r->body.size() + n > CurlTransport::max_answer_size) {
    r->too_large = true;
    return 0;  // ends the transfer
  }
  r->body.append(data, n);
  return n;
}

std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
  auto* r = static_cast<Received*>(user);
  const std::size_t n = size * count;
  constexpr std::string_view name = "retry-after:";
  std::string_view line(data, n);
  if (line.size() > name.size() && strncasecmp(line.data(), name.data(), name.size()) == 0) {
    line.remove_prefix(name.size());
    while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
    int seconds = 0;
    auto [p, ec] = std::from_chars(line.data(), line.data() + line.size(), seconds);
    if (ec == std::errc() && seconds > 0) r->retry_after = seconds;
  }
  return n;
}

}  // namespace

CurlTransport::CurlTransport(std::string base_url, MainQueue& queue) : base_url_(std::move(base_url)), queue_(queue) {
  curl_global_init(CURL_GLOBAL_DEFAULT);
  worker_ = std::thread([this] { run(); });
}

CurlTransport::~CurlTransport() {
  stop();
  curl_global_cleanup();
}

void CurlTransport::send(HttpRequest request, Done done) {
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    work_.emplace_back(std::move(request), std::move(done));
    ++in_flight_;
  }
  wake_.notify_one();
}

std::size_t CurlTransport::in_flight() const {
  std::lock_guard lock(mutex_);
  return in_flight_;
}

void CurlTransport::stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    work_.clear();
  }
  wake_.notify_all();
  if (worker_.joinable()) worker_.join();
}

void CurlTransport::run() {
  CURL* curl = curl_easy_init();
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [&] { return stopping_ || !work_.empty(); });
    if (stopping_) break;
    auto [request, done] = std::move(work_.front());
    work_.pop_front();
    lock.unlock();
    HttpAnswer answer = curl ? exchange(curl, request) : HttpAnswer{0, {}, "libcurl did not start", 0};
    lock.lock();
    if (stopping_) break;
    // Posted before the count drops, so an idle transport has nothing on its way.
    queue_.post([done = std::move(done), answer = std::move(answer)]() mutable { done(std::move(answer)); });
    --in_flight_;
  }
  lock.unlock();
  if (curl) curl_easy_cleanup(curl);
}

HttpAnswer CurlTransport::exchange(void* handle, const HttpRequest& request) const {
  CURL* curl = static_cast<CURL*>(handle);
  curl_easy_reset(curl);
  const std::string url = base_url_ + request.path;
  Received got;
  curl_slist* headers = nullptr;
  std::string auth, match;
  if (!request.token.empty()) {
    auth = "Authorization: Bearer " + request.token;
    headers = curl_slist_append(headers, auth.c_str());
  }
  if (!request.if_match.empty()) {
    match = "If-Match: " + request.if_match;
    headers = curl_slist_append(headers, match.c_str());
  }
  headers = curl_slist_append(headers, "Accept: application/json");
  if (request.method != "GET") {
    headers = curl_slist_append(headers, "Content-Type: application/json");
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.c_str());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(request.body.size()));
  }
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, connect_timeout_ms);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, total_timeout_ms);
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, on_body);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &got);
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, on_header);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &got);
  const CURLcode rc = curl_easy_perform(curl);
  curl_slist_free_all(headers);

  HttpAnswer answer;
  if (rc != CURLE_OK) {
    answer.failure = got.too_large ? "the answer was too large" : curl_easy_strerror(rc);
    return answer;
  }
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  answer.status = static_cast<int>(status);
  answer.body = std::move(got.body);
  answer.retry_after = got.retry_after;
  return answer;
}

std::unique_ptr<HttpTransport> make_http_transport(std::string base_url, MainQueue& queue) {
  return std::make_unique<CurlTransport>(std::move(base_url), queue);
}

}  // namespace eng
