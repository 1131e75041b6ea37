#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>

#include <pthread.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <thread>

#include "platform/MessageReceiver.h"
#include "platform/MessageRegistry.h"
#include "platform/Thread.h"
#include "platform/WaitableEvent.h"
#include "support/TestUtil.h"

namespace {

constexpr UINT kPing = WM_USER + 1;

class Receiver : public MessageReceiver {
 public:
  bool HandleWindowMessage(UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result) override {
    if (message != kPing) return false;
    on_gui_thread = QThread::currentThread() == QCoreApplication::instance()->thread();
    // The sender's stack value is readable while the handler runs.
    seen = *reinterpret_cast<const int*>(wparam);
    ++calls;
    *result = lparam + 1;
    return true;
  }
  std::atomic<int> calls{0};
  int seen = 0;
  bool on_gui_thread = false;
};

TEST(MessageRegistry, TaskThreadSendIsHandledOnGuiThreadAndWaitsForTheHandler) {
  Receiver receiver;
  const HWND target = receiver.MessageHandle();
  ASSERT_NE(target, 0u);
  std::atomic<LRESULT> result{0};
  std::atomic<bool> returned{false};
  std::thread sender([&] {
    int value = 41;
    result = SendMessageW(target, kPing, reinterpret_cast<WPARAM>(&value), 9);
    returned = true;
  });
  ASSERT_TRUE(testutil::WaitUntil([&] { return returned.load(); }));
  sender.join();
  EXPECT_EQ(result.load(), 10);
  EXPECT_EQ(receiver.seen, 41);
  EXPECT_TRUE(receiver.on_gui_thread);
  EXPECT_EQ(receiver.calls.load(), 1);
}

TEST(MessageRegistry, GuiThreadSendRunsAtOnce) {
  Receiver receiver;
  int value = 5;
  EXPECT_EQ(SendMessageW(receiver.MessageHandle(), kPing, reinterpret_cast<WPARAM>(&value), 1), 2);
  EXPECT_EQ(receiver.calls.load(), 1);
}

TEST(MessageRegistry, NullAndUnknownHandlesReachNobody) {
  int value = 1;
  EXPECT_EQ(SendMessageW(0, kPing, reinterpret_cast<WPARAM>(&value), 0), 0);
  HWND gone;
  {
    Receiver receiver;
    gone = receiver.MessageHandle();
    EXPECT_TRUE(IsWindow(gone));
  }
  EXPECT_FALSE(IsWindow(gone));
  EXPECT_EQ(SendMessageW(gone, kPing, reinterpret_cast<WPARAM>(&value), 0), 0);
  std::atomic<LRESULT> from_thread{-1};
  std::thread sender([&] { from_thread = SendMessageW(gone, kPing, reinterpret_cast<WPARAM>(&value), 0); });
  sender.join();  // must not block: nobody is there
  EXPECT_EQ(from_thread.load(), 0);
}

TEST(MessageRegistry, ReceiverDestroyedWhileSendIsQueuedReleasesTheSender) {
  auto receiver = std::make_unique<Receiver>();
  const HWND target = receiver->MessageHandle();
  std::atomic<bool> returned{false};
  std::atomic<LRESULT> result{-1};
  std::thread sender([&] {
    int value = 3;
    result = SendMessageW(target, kPing, reinterpret_cast<WPARAM>(&value), 0);
    returned = true;
  });
  // The GUI thread does not run its loop here, so the message stays queued.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(returned.load());
  receiver.reset();
  sender.join();
  EXPECT_EQ(result.load(), 0);
  testutil::PumpEvents();  // the queued delivery now finds nobody
}

TEST(MessageRegistry, ManyThreadsSendingConcurrentlyAllGetHandled) {
  Receiver receiver;
  const HWND target = receiver.MessageHandle();
  std::atomic<int> done{0};
  std::vector<std::thread> senders;
  for (int t = 0; t < 8; ++t) {
    senders.emplace_back([&] {
      for (int i = 0; i < 25; ++i) {
        int value = i;
        EXPECT_EQ(SendMessageW(target, kPing, reinterpret_cast<WPARAM>(&value), i), i + 1);
      }
      ++done;
    });
  }
  ASSERT_TRUE(testutil::WaitUntil([&] { return done.load() == 8; }));
  for (auto& s : senders) s.join();
  EXPECT_EQ(receiver.calls.load(), 200);
}

// The chain a window makes: a task's message handler starts the next task.
class Starter : public MessageReceiver {
 public:
  std::function<void()> on_message;
  bool HandleWindowMessage(UINT message, WPARAM, LPARAM, LRESULT* result) override {
    if (message != kPing) return false;
    on_message();
    *result = 1;
    return true;
  }
};

struct HandOffCase {
  const char* name;
  bool sender_ends;  // the handler asks the sender's loop to end
};

void PrintTo(const HandOffCase& c, std::ostream* os) { *os << c.name; }

class MessageHandOffTest : public ::testing::TestWithParam<HandOffCase> {
 protected:
  void SetUp() override { Thread::SetHandOffWaitForTesting(std::chrono::minutes(1)); }  // never the watcher
  void TearDown() override { Thread::SetHandOffWaitForTesting(Thread::kHandOffWait); }
};

// A sender whose task ends with its message: the next task's loop runs on
// the sender's OS thread once the sender's loop has ended. A sender that
// goes on after its message (as a monitor does): the next task starts at
// once on another OS thread, waiting for neither the sender nor the
// hand-off watcher.
TEST_P(MessageHandOffTest, TheNextTaskRunsOnTheSendersOsThreadOnlyWhenTheSenderEnds) {
  const HandOffCase c = GetParam();
  Thread sender("Sender_Thread");
  Thread next("Next_Thread");
  std::atomic<pthread_t> sender_os{};
  std::atomic<pthread_t> next_os{};
  WaitableEvent next_ran;
  std::atomic<bool> sender_saw_it{false};
  Starter starter;
  starter.on_message = [&] {
    ASSERT_TRUE(next.Start());
    next.PostTask([&] {
      next_os = pthread_self();
      next_ran.Signal();
    });
    if (c.sender_ends) sender.StopSoon();
  };
  const HWND target = starter.MessageHandle();
  ASSERT_TRUE(sender.Start());
  sender.PostTask([&] {
    sender_os = pthread_self();
    int value = 0;
    SendMessageW(target, kPing, reinterpret_cast<WPARAM>(&value), 0);
    // A sender going on waits for the next task's work.
    sender_saw_it = c.sender_ends || next_ran.TimedWait(std::chrono::milliseconds(5000));
  });
  ASSERT_TRUE(testutil::WaitUntil([&] { return next_ran.IsSignaled(); }));
  sender.Stop();
  EXPECT_TRUE(sender_saw_it.load());
  EXPECT_EQ(pthread_equal(next_os.load(), sender_os.load()) != 0, c.sender_ends);
  next.Stop();
}

INSTANTIATE_TEST_SUITE_P(Senders, MessageHandOffTest,
                         ::testing::Values(HandOffCase{"EndsWithItsMessage", true},
                                           HandOffCase{"GoesOnAfterItsMessage", false}),
                         [](const ::testing::TestParamInfo<HandOffCase>& info) {
                           return std::string(info.param.name);
                         });

TEST(MessageRegistry, ShutdownReleasesWaitingSenders) {
  Receiver receiver;
  const HWND target = receiver.MessageHandle();
  std::thread sender([&] {
    int value = 0;
    EXPECT_EQ(SendMessageW(target, kPing, reinterpret_cast<WPARAM>(&value), 0), 0);
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  MessageRegistry::Shutdown();
  sender.join();
  MessageRegistry::Restart();
  testutil::PumpEvents();
  EXPECT_EQ(receiver.calls.load(), 0);
}

}  // namespace
