// Pictures of the submitted page: the grid of tiles with covers from the
// stand-in site, the details of an archive in review and of a returned one
// with its reason, the parts list, and the failure, waiting and empty views.
#include <QApplication>
#include <QBuffer>
#include <QDateTime>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

#include <nlohmann/json.hpp>

#include <chrono>
#include <memory>

#include "Screens.h"
#include "fakesite/FakeArchiveState.h"
#include "fakesite/FakeSite.h"
#include "foundation/Profile.h"
#include "lists/UiUploadedPanel.h"
#include "lists/UiUploadedVideoInfoWidget.h"
#include "lists/UiUploadedVideoItem.h"
#include "lists/UiUploadedVideoScrollWidget.h"
#include "server/transport/ServerSettings.h"
#include "server/tasks/Task.h"

namespace {

QString Zh(const char* utf8) { return QString::fromUtf8(utf8); }

std::string CoverPng(const QColor& top, const QColor& bottom, int n) {
  QImage image(320, 200, QImage::Format_RGB32);
  QPainter painter(&image);
  QLinearGradient gradient(0, 0, 320, 200);
  gradient.setColorAt(0, top);
  gradient.setColorAt(1, bottom);
  painter.fillRect(image.rect(), gradient);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(255, 255, 255, 90));
  painter.drawEllipse(QPointF(60 + 17 * n, 130 - 5 * n), 70, 70);
  painter.setBrush(QColor(255, 255, 255, 160));
  painter.drawPolygon(QPolygonF({QPointF(140, 70), QPointF(140, 130), QPointF(190, 100)}));
  painter.end();
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes.toStdString();
}

// A logged-in account (in the program's scratch data folder) and the
// stand-in site holding its archives, made once for all pictures of this
// file and stopped when the program ends.
struct SiteForScreens {
  std::unique_ptr<FakeSite> site;

  SiteForScreens() {
    site = std::make_unique<FakeSite>();
    const QString ini = QString::fromStdString(site->WorkDir()) + QStringLiteral("/screens.ini");
    site->WriteClientSettings(ini.toStdString());
    ServerSettings::SetCurrent(ServerSettings::FromFile(ini));
    const std::string key = "screens-key";
    Profile::GetInstance()->SetCurrentUser("demo", 1001,
                                           static_cast<int>(QDateTime::currentSecsSinceEpoch()) + 86400,
                                           key, false);
    FakeArchiveState& state = FakeArchiveState::Of(*site);
    const char* titles[] = {
        "周末骑行记录：沿着海岸线一路向南", "【手书】夏日祭", "第一次做饭就成功了？",
        "城市夜景延时摄影合集", "猫咪的一天：从清晨的第一缕阳光到深夜的最后一次巡逻", "【翻唱】晴天",
        "旧相机修复全过程", "山间小路徒步 4K", "编程入门第三课：循环",
        "我的桌面改造计划", "雨夜的电车", "自制模型：城堡",
    };
    const int states[] = {0, 1, -1, -2, -30, -20, -4, -6, -12, 0, -3, -100};
    const QColor colors[][2] = {
        {QColor("#ff9a9e"), QColor("#fad0c4")}, {QColor("#a18cd1"), QColor("#fbc2eb")},
        {QColor("#84fab0"), QColor("#8fd3f4")}, {QColor("#fccb90"), QColor("#d57eeb")},
        {QColor("#e0c3fc"), QColor("#8ec5fc")}, {QColor("#f6d365"), QColor("#fda085")},
        {QColor("#96e6a1"), QColor("#d4fc79")}, {QColor("#4facfe"), QColor("#00f2fe")},
        {QColor("#43e97b"), QColor("#38f9d7")}, {QColor("#fa709a"), QColor("#fee140")},
        {QColor("#30cfd0"), QColor("#330867")}, {QColor("#a8edea"), QColor("#fed6e3")},
    };
    // Fourteen older archives make a second page.
    for (int i = 0; i < 14; ++i) AddArchive(state, key, "older archive " + std::to_string(i), 0, "");
    for (int i = 11; i >= 0; --i) {
      // The eleventh cover is missing on the site: the tile keeps the default.
      const std::string path = "/pictures/screens/cover_" + std::to_string(i) + ".png";
      if (i != 10) state.PutPicture(path, CoverPng(colors[i][0], colors[i][1], i));
      AddArchive(state, key, titles[i], states[i], path);
    }
  }

  static void AddArchive(FakeArchiveState& state, const std::string& key, const std::string& title,
                         int archive_state, const std::string& cover) {
    FakeArchiveState::Archive archive;
    archive.owner_key = key;
    archive.title = title;
    archive.state = archive_state;
    archive.cover = cover;
    archive.pubtime = "2026-12-01 20:30:00";
    state.AddArchive(archive);
  }
};

SiteForScreens& Site() {
  static SiteForScreens site;
  return site;
}

// Runs the GUI loop until the page's requests and cover downloads are done.
void Settle() {
  QElapsedTimer timer;
  timer.start();
  while (!Task::WaitForAllTasks(std::chrono::milliseconds(0)) && timer.elapsed() < 20000)
    QApplication::processEvents(QEventLoop::AllEvents, 20);
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

UiUploadedPanel* Panel() {
  Site();
  auto* panel = new UiUploadedPanel;
  panel->setFixedSize(850, 590);
  return panel;
}

UiUploadedPanel* GridPanel(bool scrolled) {
  UiUploadedPanel* panel = Panel();
  panel->sltShowPage(1);
  Settle();
  // The tiles fetched their covers after the page arrived: show them.
  panel->sltShowPage(1);
  Settle();
  if (scrolled) {
    panel->show();
    QApplication::processEvents();
    panel->ListArea()->verticalScrollBar()->setValue(panel->ListArea()->verticalScrollBar()->maximum());
  }
  return panel;
}

nlohmann::json View(const char* title, int state, const char* reason, int parts) {
  nlohmann::json videos = nlohmann::json::array();
  const char* part_titles[] = {"第一部分：出发", "第二部分：海边的小镇", "第三部分：日落",
                               "第四部分：回程，沿着来时的海岸线一路向北，经过那些熟悉的小镇和灯塔，直到城市的灯光重新亮起",
                               "花絮"};
  for (int i = 0; i < parts; ++i)
    videos.push_back({{"eptitle", part_titles[i]}, {"index_order", i + 1},
                      {"filename", "file_" + std::to_string(i)}, {"filesize", 1048576}});
  return {{"title", title}, {"state", state}, {"reject_reason", reason}, {"copyright", 1},
          {"content", "简介"}, {"tag", "骑行,海边"}, {"typeid", 24}, {"videos", videos}};
}

UiUploadedPanel* DetailsPanel(const char* title, int state, const char* reason, int parts) {
  UiUploadedPanel* panel = Panel();
  PresentationInfo info;
  // Not on the site: only the view given here fills the details.
  info.aid = 990001 + state * -1;
  info.title = Zh(title);
  info.state = state;
  info.pubtime = QStringLiteral("2026-12-15 00:03:59");  // a whole time, 19 characters
  info.cover = QStringLiteral("/pictures/screens/cover_0.png");
  panel->sltEditInfo(info);
  panel->Details()->ShowArchiveView(View(title, state, reason, parts), info.aid);
  // Large counts: a danmaku count too long for its label shows in 万.
  panel->Details()->ShowStatistics(
      {{"view", 12873456}, {"danmaku", 12345678}, {"reply", 56}, {"coin", 1024}});
  Settle();
  return panel;
}

Screen grid("uploaded_grid", [] { return GridPanel(false); });
Screen grid_pager("uploaded_grid_pager", [] { return GridPanel(true); });

Screen details_review("uploaded_details_review", [] {
  return DetailsPanel("周末骑行记录：沿着海岸线一路向南", -1, "", 3);
});

Screen details_rejected("uploaded_details_rejected", [] {
  return DetailsPanel("【翻唱】晴天", -2, "封面与内容不符，请修改后重新提交 <b>标签</b>", 1);
});

Screen parts_list("uploaded_parts_list", [] {
  UiUploadedPanel* panel = DetailsPanel("旧相机修复全过程", 0, "", 5);
  panel->Details()->PartList()->Item(1)->SetHighlighted(true);
  return panel;
});

Screen load_failed("uploaded_load_failed", [] {
  UiUploadedPanel* panel = Panel();
  panel->ShowView(UiUploadedPanel::kLoadFailedView);
  return panel;
});

Screen waiting("uploaded_waiting", [] {
  UiUploadedPanel* panel = Panel();
  panel->ShowView(UiUploadedPanel::kWaitingView);
  return panel;
});

Screen search_empty("uploaded_search_empty", [] {
  UiUploadedPanel* panel = Panel();
  panel->SetSearch(true, Zh("不存在的稿件"));
  panel->sltRefresh();
  Settle();
  return panel;
});

}  // namespace
