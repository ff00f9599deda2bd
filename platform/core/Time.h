// Time: frame time, the global time scale (0 or 1 in this game) and scaled game time.
#pragma once

#include <cstdint>

namespace eng {

class Time {
 public:
  static constexpr float fixed_delta = 0.02f;  // physics tick, seconds of scaled time

  // Scaled duration of the current frame (0 while the time scale is 0).
  float delta() const { return delta_; }
  float unscaled_delta() const { return unscaled_; }
  float scale() const { return scale_; }
  void set_scale(float s) { scale_ = s; }
  // Scaled game time since start.
  double now() const { return now_; }
  std::int64_t frame() const { return frame_; }

  // Called by the loop at the start of a frame.
  void begin_frame(double dt) {
    unscaled_ = static_cast<float>(dt);
    delta_ = static_cast<float>(dt * scale_);
    ++frame_;
  }
  // Called by the loop once the frame's scaled time has been spent.
  void advance() { now_ += delta_; }

 private:
  float delta_ = 0, unscaled_ = 0, scale_ = 1;
  double now_ = 0;
  std::int64_t frame_ = 0;
};

}  // namespace eng
