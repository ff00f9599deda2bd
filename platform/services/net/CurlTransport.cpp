/*
 * Carries HTTP requests to the server one at a time on a worker thread, through a libcurl loaded
 * at run time. send only puts a request into work_ and wakes the worker; run takes it out, lets
 * exchange talk to the server with no lock held, and posts the answer with its callback to the
 * main queue. mutex_ guards work_, in_flight_ and stopping_, which both threads touch. The worker
 * keeps one curl handle for its whole life; without one, each request is answered with status 0
 * and the reason.
 */
#include "platform/services/net/CurlTransport.h"

#include <curl/curl.h>
#include <dlfcn.h>

#include <charconv>
#include <cstring>
#include <map>

#include "platform/core/MainQueue.h"

namespace eng {

namespace {

// The functions of libcurl the transport calls, with the signatures of its
// header, looked up on the loaded library.
struct CurlApi {
  decltype(&::curl_global_init) global_init = nullptr;
  decltype(&::curl_easy_init) easy_init = nullptr;
  decltype(&::curl_easy_cleanup) easy_cleanup = nullptr;
  decltype(&::curl_easy_reset) easy_reset = nullptr;
  decltype(&::curl_easy_setopt) easy_setopt = nullptr;
  decltype(&::curl_easy_perform) easy_perform = nullptr;
  decltype(&::curl_easy_getinfo) easy_getinfo = nullptr;
  decltype(&::curl_easy_strerror) easy_strerror = nullptr;
  decltype(&::curl_slist_append) slist_append = nullptr;
  decltype(&::curl_slist_free_all) slist_free_all = nullptr;
};

// A library as loaded once for the process: its functions, or why it could not be.
struct LoadedCurl {
  CurlApi api;
  std::string error;
};

// `error` is written only while it is empty, so after a row of calls it names the first function
// that was missing.
template <typename F>
bool look_up(void* handle, const char* name, F& to, std::string& error) {
  to = reinterpret_cast<F>(dlsym(handle, name));
  if (!to && error.empty()) error = std::string("no ") + name + " in it";
  return to != nullptr;
}

LoadedCurl load(const std::string& file) {
  LoadedCurl out;
  // RTLD_NOW resolves the library's own symbols here, so a broken one fails at this call and not
  // in the middle of a request; RTLD_LOCAL keeps its symbols out of the lookups of libraries
  // loaded later.
  void* h = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!h) {
    const char* why = dlerror();
    out.error = "libcurl cannot be loaded: " + std::string(why ? why : file) + "; the game plays offline";
    return out;
  }
  CurlApi& a = out.api;
  std::string missing;
  look_up(h, "curl_global_init", a.global_init, missing);
  look_up(h, "curl_easy_init", a.easy_init, missing);
  look_up(h, "curl_easy_cleanup", a.easy_cleanup, missing);
  look_up(h, "curl_easy_reset", a.easy_reset, missing);
  look_up(h, "curl_easy_setopt", a.easy_setopt, missing);
  look_up(h, "curl_easy_perform", a.easy_perform, missing);
  look_up(h, "curl_easy_getinfo", a.easy_getinfo, missing);
  look_up(h, "curl_easy_strerror", a.easy_strerror, missing);
  look_up(h, "curl_slist_append", a.slist_append, missing);
  look_up(h, "curl_slist_free_all", a.slist_free_all, missing);
  // Started only when no function is missing, as global_init itself could be null otherwise, and
  // before a handle is made from it.
  if (missing.empty() && a.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) missing = "it did not start";
  // Kept loaded even when it is of no use: a library is not unloaded under
  // whatever it may have started.
  if (!missing.empty())
    out.error = file + " is not a libcurl the game can use: " + missing + "; the game plays offline";
  return out;
}

// libcurl's functions, loaded the first time a transport asks for `file`;
// null with the reason in `error` when it cannot be used.
const CurlApi* curl_api(const std::string& file, std::string& error) {
  // The lock is held through the load, so two transports starting together load a file once. A
  // failure stays in the map too and is not tried again. The pointer returned outlives the lock,
  // because a std::map never moves its nodes and nothing is erased.
  static std::mutex loading;
  static std::map<std::string, LoadedCurl> loaded;
  std::lock_guard lock(loading);
  auto it = loaded.find(file);
  if (it == loaded.end()) it = loaded.emplace(file, load(file)).first;
  error = it->second.error;
  return error.empty() ? &it->second.api : nullptr;
}

struct Received {
  std::string body;
  int retry_after = 0;
  bool too_large = false;
};

// A body of exactly 4194304 bytes still fits. The piece that would take it past that is refused
// whole, and libcurl fails the transfer because fewer bytes were taken than given; too_large then
// tells exchange the real reason.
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

// libcurl passes one header line at a time, not null-terminated, so the work here goes by length.
// "Retry-After: 30" loses its name and the space, and from_chars reads 30 and stops at the line
// end; a date instead of seconds does not parse and leaves 0. A return other than n would end the
// transfer.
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

HttpAnswer exchange(const CurlApi& api, CURL* curl, const std::string& url, const HttpRequest& request) {
  // The reset clears the options of the request before, whose method and body would otherwise go
  // out with a later GET, but keeps open connections for reuse.
  api.easy_reset(curl);
  Received got;
  curl_slist* headers = nullptr;
  std::string auth, match;
  if (!request.token.empty()) {
    auth = "Authorization: Bearer " + request.token;
    headers = api.slist_append(headers, auth.c_str());
  }
  if (!request.if_match.empty()) {
    match = "If-Match: " + request.if_match;
    headers = api.slist_append(headers, match.c_str());
  }
  headers = api.slist_append(headers, "Accept: application/json");
  if (request.method != "GET") {
    headers = api.slist_append(headers, "Content-Type: application/json");
    api.easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    // CURLOPT_POSTFIELDS does not copy the body, so `request` has to outlive easy_perform.
    api.easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.c_str());
    api.easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(request.body.size()));
  }
  api.easy_setopt(curl, CURLOPT_URL, url.c_str());
  api.easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  // Keeps libcurl from using signals for its timeouts, which do not suit a program with several
  // threads.
  api.easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  api.easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, CurlTransport::connect_timeout_ms);
  api.easy_setopt(curl, CURLOPT_TIMEOUT_MS, CurlTransport::total_timeout_ms);
  api.easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  api.easy_setopt(curl, CURLOPT_WRITEFUNCTION, on_body);
  api.easy_setopt(curl, CURLOPT_WRITEDATA, &got);
  api.easy_setopt(curl, CURLOPT_HEADERFUNCTION, on_header);
  api.easy_setopt(curl, CURLOPT_HEADERDATA, &got);
  const CURLcode rc = api.easy_perform(curl);
  // The transfer reads this list, so it can be freed only now.
  api.slist_free_all(headers);

  HttpAnswer answer;
  if (rc != CURLE_OK) {
    answer.failure = got.too_large ? "the answer was too large" : api.easy_strerror(rc);
    return answer;
  }
  long status = 0;
  api.easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  answer.status = static_cast<int>(status);
  answer.body = std::move(got.body);
  answer.retry_after = got.retry_after;
  return answer;
}

}  // namespace

CurlTransport::CurlTransport(std::string base_url, MainQueue& queue, std::string library_file)
    : base_url_(std::move(base_url)), library_file_(std::move(library_file)), queue_(queue) {
  worker_ = std::thread([this] { run(); });
}

CurlTransport::~CurlTransport() { stop(); }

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
  // An exchange under way is not cut short, so this join can last up to total_timeout_ms. A second
  // stop, as from the destructor, finds the thread no longer joinable.
  if (worker_.joinable()) worker_.join();
}

void CurlTransport::run() {
  // Loaded here, off the main loop: the library and its own take milliseconds to map.
  std::string unusable;
  const CurlApi* api = curl_api(library_file_, unusable);
  CURL* curl = api ? api->easy_init() : nullptr;
  if (api && !curl) unusable = "libcurl did not start";
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [&] { return stopping_ || !work_.empty(); });
    if (stopping_) break;
    auto [request, done] = std::move(work_.front());
    work_.pop_front();
    lock.unlock();
    HttpAnswer answer = curl ? exchange(*api, curl, base_url_ + request.path, request) : HttpAnswer{0, {}, unusable, 0};
    lock.lock();
    // A stop during the exchange drops its answer here, before it is posted.
    if (stopping_) break;
    // Posted before the count drops, so an idle transport has nothing on its way.
    queue_.post([done = std::move(done), answer = std::move(answer)]() mutable { done(std::move(answer)); });
    --in_flight_;
  }
  lock.unlock();
  if (curl) api->easy_cleanup(curl);
}

std::unique_ptr<HttpTransport> make_http_transport(std::string base_url, MainQueue& queue) {
  return std::make_unique<CurlTransport>(std::move(base_url), queue);
}

}  // namespace eng
