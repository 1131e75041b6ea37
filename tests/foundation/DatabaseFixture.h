// A logged-in user with a fresh data folder, profile, database and store.
#pragma once

#include <SQLiteCpp/SQLiteCpp.h>

#include <memory>
#include <string>

#include "foundation/ArchiveStore.h"
#include "foundation/DBHelper.h"
#include "foundation/FoundationTestUtil.h"
#include "foundation/LoggedOutFlag.h"
#include "foundation/ProfileFixture.h"

namespace foundation_test {

// Each test starts with the profile fixture's clean home and a logged-in user whose member id
// names the database folder.
class DatabaseFixture : public ProfileFixture {
 protected:
  // Used both as the current user's id and as the folder name in DbPath.
  static constexpr int kMid = 5150;

  // The log capture begins before any helper code runs, and clearing LoggedOutFlag lets GetDBPath
  // return the user's path.
  void SetUp() override {
    ProfileFixture::SetUp();
    log_ = std::make_unique<LogCapture>();
    Profile::GetInstance()->SetCurrentUser("tester", kMid, 100, "key", true);
    LoggedOutFlag = false;
  }

  // Destroys both singletons so the next test opens its own files, and sets the flag back to
  // logged out before the profile is torn down.
  void TearDown() override {
    Singleton<ArchiveStore>::Destroy();
    Singleton<DBHelper>::Destroy();
    LoggedOutFlag = true;
    log_.reset();
    ProfileFixture::TearDown();
  }

  // For example, <data dir>/5150/ugc_info.db.
  QString DbPath() const { return home_.DataDir() + "/" + QString::number(kMid) + "/ugc_info.db"; }

  // A second connection to the user's database, as another program sees it.
  std::unique_ptr<SQLite::Database> Inspect() const {
    return std::make_unique<SQLite::Database>(DbPath().toStdString(), SQLite::OPEN_READWRITE);
  }

  // Opens a new connection on each call and returns the first column of the first row as an int,
  // so it serves both for counts and for single values such as an offset.
  int Count(const std::string& sql) const {
    auto db = Inspect();
    return db->execAndGet(sql).getInt();
  }

  static ugcInfo Archive(const std::string& title) {
    ugcInfo info;
    info.title = title;
    return info;
  }

  // The server filename is derived from the title, so "p1" gets "srv_p1".
  static videoInfo Part(qint64 tree_id, const std::string& title, int index_order = 1) {
    videoInfo info;
    info.tree_id = tree_id;
    info.eptitle = title;
    info.index_order = index_order;
    info.upload.filename = "srv_" + title;
    return info;
  }

  // Tests may replace this to start a fresh capture.
  std::unique_ptr<LogCapture> log_;
};

}  // namespace foundation_test
