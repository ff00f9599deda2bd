// The hand-off of provider events: raised on the worker thread, handled on the
// main loop in order, on a frame fixed by the loop's clock.
#include "platform/services/sim/ProviderThread.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"

namespace test {
TEST(ProviderThread, RaisesOnTheWorkerAndHandsTheEventToTheMainLoop) {
  eng::MainQueue queue;
  eng::Log log;
  eng::ProviderThread thread("Test", queue, log);
  std::vector<std::string> seen;
  std::thread::id handled_on;
  thread.after(0.05, [&]() -> eng::ProviderThread::Event {
    seen.push_back("fired");  // on the main loop, when due
    return [&] {
      seen.push_back("handled");
      handled_on = std::this_thread::get_id();
    };
  });
  thread.advance(0.04);
  EXPECT_TRUE(seen.empty());
  EXPECT_TRUE(queue.empty());
  thread.advance(0.02);
  // Posted before advance returns, handled only when the loop drains.
  EXPECT_EQ(seen, std::vector<std::string>{"fired"});
  EXPECT_FALSE(queue.empty());
  EXPECT_EQ(thread.last_raiser(), thread.worker_id());
  EXPECT_NE(thread.last_raiser(), std::this_thread::get_id());
  queue.drain();
  EXPECT_EQ(seen, (std::vector<std::string>{"fired", "handled"}));
  EXPECT_EQ(handled_on, std::this_thread::get_id());
}

TEST(ProviderThread, KeepsOrderAcrossProvidersAndDropsCancelledAnswers) {
  eng::MainQueue queue;
  eng::Log log;
  eng::ProviderThread a("A", queue, log), b("B", queue, log);
  std::vector<int> order;
  auto event = [&order](int n) {
    return [&order, n]() -> eng::ProviderThread::Event { return [&order, n] { order.push_back(n); }; };
  };
  a.after(0, event(1));
  a.after(0, event(2));
  const auto dropped = a.after(0, event(99));
  a.cancel(dropped);
  b.after(0, event(3));
  a.after(0.5, event(4));
  a.advance(0.01);
  b.advance(0.01);
  queue.drain();
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(a.scheduled(), 1u);
}

TEST(ProviderThread, AfterStopOrAClosedQueueNothingArrives) {
  eng::MainQueue queue;
  eng::Log log;
  int handled = 0;
  auto event = [&handled]() -> eng::ProviderThread::Event { return [&handled] { ++handled; }; };
  {
    eng::ProviderThread t("T", queue, log);
    queue.close();
    t.after(0, event);
    t.advance(0.01);
    t.stop();
    t.stop();  // twice is fine
    t.after(0, event);
    t.advance(0.01);
  }
  queue.drain();
  EXPECT_EQ(handled, 0);
}

}  // namespace test
