// A stand-in site with its upload endpoint, the client pointed at it, a
// fresh data folder and profile, and local files to upload.
#pragma once

#include <QDir>
#include <QFile>
#include <QObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "fakesite/FakeAccountRoutes.h"
#include "fakesite/FakeSite.h"
#include "fakesite/FakeUploads.h"
#include "foundation/Md5.h"
#include "foundation/Profile.h"
#include "foundation/ProfileImpl.h"
#include "foundation/uploadInfo.h"
#include "platform/Singleton.h"
#include "server/reports/ReportService.h"
#include "server/upload/VideoUploadManager.h"
#include "support/FakeSiteClient.h"
#include "support/TestUtil.h"

namespace upload_test {

// What the engine signalled, in order (filled on the GUI thread).
class ProgressLog : public QObject {
 public:
  struct Event {
    uploadInfo record;
    int percent;
    QString status;
    bool failed;
    QString remaining;
  };

  void Attach(VideoUploadManager* engine) {
    connect(engine, &VideoUploadManager::sigUpdateProgress, this,
            [this](uploadInfo record, int percent, QString status, bool failed, QString remaining) {
              events.push_back(Event{record, percent, status, failed, remaining});
              if (on_event) on_event(events.back());
            });
    connect(engine, &VideoUploadManager::sigSavedToDB, this, [this] { ++saved; });
  }

  std::vector<Event> For(qint64 id) const {
    std::vector<Event> out;
    for (const Event& e : events)
      if (e.record.id == id) out.push_back(e);
    return out;
  }
  bool Finished(qint64 id) const {
    for (const Event& e : events)
      if (e.record.id == id && e.record.finished) return true;
    return false;
  }
  bool HasStatus(qint64 id, const QString& status) const {
    for (const Event& e : events)
      if (e.record.id == id && e.status == status) return true;
    return false;
  }

  std::vector<Event> events;
  int saved = 0;
  std::function<void(const Event&)> on_event;
};

class UploadFixture : public ::testing::Test {
 protected:
  UploadFixture() : settings_(site_), uploads_(FakeUploads::Of(site_)) {
    // A profile and report service of this test's data folder and site.
    testutil::EndReportService();
    Singleton<Profile>::Destroy();
    ProfileImpl::SetKelmoFetcher(nullptr);
  }
  ~UploadFixture() override {
    uploads_.Release();
    // Records still on their way go nowhere after this.
    testutil::EndReportService();
    Singleton<Profile>::Destroy();
  }

  // A local file of size pseudo-random bytes (the same bytes for the same id)
  // and its upload record pointed at the site.
  uploadInfo MakeFile(qint64 id, qint64 size, const std::string& extension = ".mp4") {
    std::string name = "f" + std::to_string(id) + extension;
    QString path = files_.filePath(QString::fromStdString(name));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    std::mt19937_64 random(static_cast<unsigned long long>(id) * 7919 + 17);
    std::string chunk;
    for (qint64 left = size; left > 0;) {
      size_t n = static_cast<size_t>(std::min<qint64>(left, 1 << 16));
      chunk.resize(n);
      for (size_t i = 0; i < n; i += 8) {
        unsigned long long word = random();
        std::memcpy(&chunk[i], &word, std::min<size_t>(8, n - i));
      }
      file.write(chunk.data(), static_cast<qint64>(n));
      left -= static_cast<qint64>(n);
    }
    file.close();
    uploadInfo record;
    record.id = id;
    record.filepath = path.toStdWString();
    record.filename = name;
    record.upload_url = FakeUploads::UrlFor(site_, name);
    record.filesize = size;
    return record;
  }

  static std::string LocalMd5(const uploadInfo& record) {
    return GetFileMd5(QString::fromStdWString(record.filepath).toStdString());
  }

  // Usage records with this event id that reached the site so far.
  int ReportCount(const std::string& eid) { return testutil::ReportCount(site_, eid); }

  // The argument texts (decoded) of the usage records with this event id
  // that reached the site so far, in order.
  std::vector<std::string> ReportArgs(const std::string& eid) {
    std::vector<std::string> bodies;
    {
      auto lock = site_.Lock();
      bodies = site_.Module<FakeAccountState>().reports;
    }
    const std::string needle = "||eid=" + eid + "&args=";
    std::vector<std::string> args;
    for (const std::string& body : bodies) {
      for (size_t at = body.find(needle); at != std::string::npos; at = body.find(needle, at + 1)) {
        const size_t start = at + needle.size();
        const std::string encoded = body.substr(start, body.find('\x02', start) - start);
        args.push_back(QByteArray::fromPercentEncoding(QByteArray::fromStdString(encoded)).toStdString());
      }
    }
    return args;
  }

  std::vector<UploadAttempt> AttemptsOf(const std::string& name) {
    std::vector<UploadAttempt> out;
    for (const UploadAttempt& a : uploads_.Attempts())
      if (a.name == name) out.push_back(a);
    return out;
  }

  testutil::ScopedDataHome home_;
  FakeSite site_;
  testutil::ScopedSiteSettings settings_;
  FakeUploads& uploads_;
  QTemporaryDir files_;
};

}  // namespace upload_test
