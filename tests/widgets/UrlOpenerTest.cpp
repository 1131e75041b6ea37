#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QObject>
#include <QUrl>

#include <sched.h>

#include <vector>

#include "platform/CpuPlacement.h"
#include "widgets/UrlOpener.h"

namespace {

int CpusOfThisThread() {
  cpu_set_t set;
  CPU_ZERO(&set);
  return sched_getaffinity(0, sizeof(set), &set) == 0 ? CPU_COUNT(&set) : 0;
}

// Stands in for the desktop's browser: how many CPUs the thread starting it
// could use.
class BrowserStart : public QObject {
  Q_OBJECT

 public:
  std::vector<int> cpus;

 public slots:
  void Open(const QUrl&) { cpus.push_back(CpusOfThisThread()); }
};

TEST(UrlOpener, OnlyWebAddressesReachTheBrowser) {
  std::vector<QUrl> opened;
  UrlOpener::SetHandlerForTesting([&](const QUrl& url) {
    opened.push_back(url);
    return true;
  });
  const struct {
    const char* address;
    bool opens;
  } cases[] = {
      {"http://account.example.com/register", true},
      {"HTTPS://account.example.com/reset?x=1", true},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"ftp://example.com/a", false},
      {"mailto:someone@example.com", false},
      {"http://", false},
      {"", false},
      {"/relative/path", false},
  };
  for (const auto& c : cases) {
    opened.clear();
    EXPECT_EQ(UrlOpener::Open(QUrl(QString::fromLatin1(c.address))), c.opens) << c.address;
    EXPECT_EQ(opened.size(), c.opens ? 1u : 0u) << c.address;
  }
  UrlOpener::SetHandlerForTesting([](const QUrl&) { return false; });
}

// A browser started from the GUI thread kept on its CPU would be kept there.
TEST(UrlOpener, TheBrowserStartsOnEveryCpu) {
  const int all = CpusOfThisThread();
  if (all < 2) GTEST_SKIP() << "the tests may use one CPU only";
  BrowserStart browser;
  QDesktopServices::setUrlHandler(QStringLiteral("https"), &browser, "Open");
  UrlOpener::SetHandlerForTesting(nullptr);
  CpuPlacement::KeepGuiThreadOnItsCpu();
  const int kept = CpusOfThisThread();
  EXPECT_TRUE(UrlOpener::Open(QUrl(QStringLiteral("https://account.example.com/register"))));
  const int after = CpusOfThisThread();
  CpuPlacement::ResetForTesting();
  UrlOpener::SetHandlerForTesting([](const QUrl&) { return false; });
  QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
  EXPECT_EQ(kept, 1);
  EXPECT_EQ(browser.cpus, std::vector<int>{all});
  EXPECT_EQ(after, 1);
}

}  // namespace

#include "UrlOpenerTest.moc"
