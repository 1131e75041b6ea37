/*
 * Checks three support pieces: an AtExitManager scope runs its registered callbacks when it ends,
 * a Singleton made inside such a scope is destroyed with it, and CommandLine splits argv into
 * switches and plain arguments.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/AtExitManager.h"
#include "platform/CommandLine.h"
#include "platform/Singleton.h"

namespace {

TEST(AtExitManager, RunsCallbacksNewestFirst) {
  std::vector<int> order;
  {
    // The callbacks run when this manager leaves scope, newest registration first.
    AtExitManager manager;
    AtExitManager::RegisterCallback([&] { order.push_back(1); });
    AtExitManager::RegisterCallback([&] { order.push_back(2); });
    AtExitManager::RegisterCallback([&] { order.push_back(3); });
  }
  EXPECT_EQ(order, (std::vector<int>{3, 2, 1}));
}

struct Counter {
  Counter() { ++alive; }
  ~Counter() { --alive; }
  static int alive;
};
int Counter::alive = 0;

TEST(Singleton, CreatedOnceAndDestroyedAtExit) {
  {
    AtExitManager manager;
    Counter* a = Singleton<Counter>::get();
    EXPECT_EQ(a, Singleton<Counter>::get());
    EXPECT_EQ(Counter::alive, 1);
  }
  EXPECT_EQ(Counter::alive, 0);
}

TEST(CommandLine, ReadsSwitchesAndArguments) {
  // The first entry is not returned as an argument; one or two dashes both mark a switch, its
  // value is all after the first "=", and "--" ends switches, so "--not" becomes an argument.
  const char* argv[] = {"zestrel", "--v=-2", "-vmodule=a=1", "file.mp4", "--flag", "--", "--not"};
  CommandLine cmd(7, argv);
  EXPECT_EQ(cmd.GetSwitchValueASCII("v"), "-2");
  EXPECT_EQ(cmd.GetSwitchValueASCII("vmodule"), "a=1");
  EXPECT_TRUE(cmd.HasSwitch("flag"));
  EXPECT_EQ(cmd.GetSwitchValueASCII("flag"), "");
  EXPECT_FALSE(cmd.HasSwitch("not"));
  EXPECT_EQ(cmd.GetArgs(), (std::vector<std::string>{"file.mp4", "--not"}));
}

}  // namespace
