// Shared set-up of the main-window tests: a data folder of their own, the
// stand-in site the settings point at, the demo account with a key the site
// knows, and helpers to make video files and read what the window shows.
#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include "platform/WindowMessages.h"

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "fakesite/FakeSite.h"
#include "support/FakeSiteClient.h"
#include "support/TestUtil.h"

class UiMainWindow;
class UiNoticeDialog;

// The archive store, the database and the profile go, as at the end of the
// process: their next use reads them from the data folder again.
void DestroyClientSingletons();

// The notice cards shown now (windows of their own, without a parent).
std::vector<UiNoticeDialog*> NoticeCards();

// Stops the window's uploads as a logout does, destroys the window and waits
// (up to `bound`) until its upload engine is gone too; false when it is not.
bool DestroyMainWindow(std::unique_ptr<UiMainWindow>& window,
                       std::chrono::milliseconds bound = std::chrono::seconds(20));

class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The window under test (made once per test). Its state monitor is ended
  // at once unless quit_monitor_ is cleared first.
  UiMainWindow* Window();
  // Makes the demo account current with a key the site knows (automatic
  // login on), without telling the window.
  void StoreAccount();
  // StoreAccount, clears LoggedOutFlag and runs the window's login success.
  void LogIn();
  // Adds a second account ("other", named "second user") to the site and
  // logs it in on the window as the login dialog would.
  void LogInAsOther(int mid);
  // A file of that size in the test's folder; sparse when large.
  QString MakeVideo(const QString& name, qint64 size);
  // Texts of the message boxes and notice cards the window shows now.
  QStringList ConfirmTexts() const;
  QStringList NoticeTexts() const;
  // Delivers a task's completion message as a task started for `member`
  // would: dropped (the window's DropMessage runs) unless that member's
  // login is the current one.
  LRESULT SendAsTaskOf(int member, UINT message, WPARAM wparam);
  // Closes every message box and notice card.
  void CloseDialogs();
  // Requests the site received on a path.
  int Count(const std::string& path) const { return static_cast<int>(site_->RequestsTo(path).size()); }
  // Waits until no request task is left but the window's state monitor.
  bool WaitForTasks() const;
  // Closes the dialogs, stops the uploads as a logout does, destroys the
  // window and waits until its upload engine is gone too.
  void DestroyWindow();

  std::unique_ptr<testutil::ScopedDataHome> home_;
  std::unique_ptr<FakeSite> site_;
  std::unique_ptr<testutil::ScopedSiteSettings> settings_;
  std::unique_ptr<UiMainWindow> window_;
  std::string access_key_;
  bool quit_monitor_ = true;
};
