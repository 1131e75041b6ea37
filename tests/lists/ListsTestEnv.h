// Shared set-up of the submitted-page tests: a stand-in site the client's
// settings point at, a data folder of its own and a logged-in test account.
#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QColor>

#include <memory>
#include <string>
#include <vector>

#include "fakesite/FakeArchiveState.h"
#include "fakesite/FakeReplyGate.h"
#include "fakesite/FakeSite.h"
#include "support/TestUtil.h"

class ListsSiteTest : public ::testing::Test {
 protected:
  static constexpr int kMid = 4321;
  static constexpr const char* kAccessKey = "key-for-lists-0001";

  void SetUp() override;
  void TearDown() override;

  // Makes an account current (its access key owns the archives it adds).
  void LogInAs(const std::string& name, int mid, const std::string& access_key);
  // Adds a submitted archive of the current test account; returns its aid.
  qint64 AddArchive(const std::string& title, int state, const std::string& cover = std::string(),
                 int parts = 0);
  // Waits until no request task is left.
  static bool WaitForTasks();

  FakeArchiveState& state() { return FakeArchiveState::Of(*site_); }
  FakeReplyGate& gate() { return FakeReplyGate::Of(*site_); }

  std::unique_ptr<testutil::ScopedDataHome> home_;
  std::unique_ptr<FakeSite> site_;
  std::string access_key_ = kAccessKey;
};

// A PNG picture of one colour.
QByteArray PngBytes(const QColor& color, int width = 160, int height = 100);
