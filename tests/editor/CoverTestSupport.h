// A fresh data folder and profile, the client's usage reports going to a
// stand-in site, and picture files for the cover page and cutter tests.
#pragma once

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fakesite/FakeSite.h"
#include "foundation/Profile.h"
#include "foundation/ProfileImpl.h"
#include "platform/Singleton.h"
#include "server/reports/ReportService.h"
#include "widgets/FileChooser.h"
#include "widgets/UiConfirmDialog.h"
#include "support/FakeSiteClient.h"
#include "support/TestUtil.h"

namespace cover_test {

// Pixel (x, y) of a coded picture: red x % 256, green y % 256, blue the
// high bits of both.
inline QRgb CodedPixel(int x, int y) { return qRgb(x % 256, y % 256, ((x / 256) << 4) | (y / 256)); }

inline QImage CodedImage(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) image.setPixel(x, y, CodedPixel(x, y));
  return image;
}

// Counts a signal's emissions while it lives.
class Spy : public QObject {
 public:
  template <typename Sender, typename Signal>
  Spy(Sender* sender, Signal signal) {
    connect(sender, signal, this, [this] { ++count_; });
  }
  int count() const { return count_; }

 private:
  int count_ = 0;
};

// The chooser answers `path` until the object goes; then it cancels again,
// as every test program's default.
class ScopedChooser {
 public:
  explicit ScopedChooser(FileChooser::Handler handler) { FileChooser::SetHandlerForTesting(handler); }
  ~ScopedChooser() {
    FileChooser::SetHandlerForTesting(
        [](QWidget*, const QString&, const QString&, const QString&) { return QString(); });
  }
};

class CoverFixture : public ::testing::Test {
 protected:
  CoverFixture() : settings_(site_) {
    testutil::EndReportService();
    Singleton<Profile>::Destroy();
    ProfileImpl::SetKelmoFetcher(nullptr);
  }
  ~CoverFixture() override {
    // Refusal dialogs are deleted on close; none outlives its test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    testutil::EndReportService();
    Singleton<Profile>::Destroy();
  }

  static void LogIn() { Profile::GetInstance()->SetCurrentUser("cover", 77, 2000000000, "key", false); }

  // A coded PNG picture under `name` in the test's folder (whatever the
  // name's suffix).
  QString Picture(const QString& name, int width, int height) {
    const QString path = files_.filePath(name);
    EXPECT_TRUE(CodedImage(width, height).save(path, "PNG"));
    return path;
  }
  QString File(const QString& name, const QByteArray& bytes) {
    const QString path = files_.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    return path;
  }

  int ReportCount(const std::string& eid) { return testutil::ReportCount(site_, eid); }
  // Waits until the site has seen the record `at_least` times.
  bool WaitForReport(const std::string& eid, int at_least = 1) {
    return testutil::WaitUntil([&] { return ReportCount(eid) >= at_least; });
  }

  // Refusal dialogs below `root`, oldest first.
  static std::vector<UiConfirmDialog*> Dialogs(QWidget* root) {
    std::vector<UiConfirmDialog*> dialogs;
    for (UiConfirmDialog* dialog : root->findChildren<UiConfirmDialog*>()) dialogs.push_back(dialog);
    return dialogs;
  }
  static void CloseDialogs(QWidget* root) {
    for (UiConfirmDialog* dialog : Dialogs(root)) dialog->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  // A mouse event in the widget's own coordinates.
  static void Mouse(QWidget* widget, QEvent::Type type, int x, int y, Qt::MouseButton button,
                    Qt::MouseButtons held) {
    QMouseEvent event(type, QPointF(x, y), widget->mapToGlobal(QPoint(x, y)), button, held,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
  }
  static void Hover(QWidget* widget, int x, int y) {
    Mouse(widget, QEvent::MouseMove, x, y, Qt::NoButton, Qt::NoButton);
  }
  // Hovers at (x, y), presses the left button there, moves to (x, y) plus
  // each step in turn and releases.
  static void Drag(QWidget* widget, int x, int y, const std::vector<QPoint>& steps) {
    Hover(widget, x, y);
    Mouse(widget, QEvent::MouseButtonPress, x, y, Qt::LeftButton, Qt::LeftButton);
    QPoint at(x, y);
    for (const QPoint& step : steps) {
      at = QPoint(x, y) + step;
      Mouse(widget, QEvent::MouseMove, at.x(), at.y(), Qt::NoButton, Qt::LeftButton);
    }
    Mouse(widget, QEvent::MouseButtonRelease, at.x(), at.y(), Qt::LeftButton, Qt::NoButton);
  }

  testutil::ScopedDataHome home_;
  FakeSite site_;
  testutil::ScopedSiteSettings settings_;
  QTemporaryDir files_;
};

}  // namespace cover_test
