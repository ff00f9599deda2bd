// LumariAdRequest: what a load of the first ad network asks for. Built with
// LumariAdRequestBuilder: add the test devices, then build.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace eng {

struct LumariAdRequest {
  std::vector<std::string> test_devices;
};

class LumariAdRequestBuilder {
 public:
  LumariAdRequestBuilder& AddTestDevice(std::string id) {
    request_.test_devices.push_back(std::move(id));
    return *this;
  }
  LumariAdRequest Build() const { return request_; }

 private:
  LumariAdRequest request_;
};

}  // namespace eng
