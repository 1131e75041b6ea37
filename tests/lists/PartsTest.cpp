// The parts of a submitted archive: deleting, reordering, editing and
// adding parts, the menu, and the list animations.
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QThread>

#include <algorithm>
#include <functional>

#include <nlohmann/json.hpp>

#include "PanelTestEnv.h"
#include "lists/PartRowChain.h"
#include "lists/UiUploadedVideoInfoWidget.h"
#include "lists/UiUploadedVideoItem.h"
#include "lists/UiUploadedVideoScrollWidget.h"
#include "lists/UiUploadVideoScrollWidget.h"
#include "server/tasks/Task.h"
#include "widgets/FileChooser.h"
#include "widgets/UiConfirmDialog.h"
#include "widgets/UiMenu.h"
#include "support/HostilePictures.h"

namespace {

constexpr char kView[] = "/api/archive/view";
constexpr char kPartDelete[] = "/api/archive/video/del";
constexpr char kOrder[] = "/api/archive/updateIndex";
constexpr char kPartEdit[] = "/api/archive/video/edit";

constexpr qint64 kWideAid = (qint64(1) << 40) + 7;

class PartsTest : public PanelTest {
 protected:
  void SetUp() override {
    PanelTest::SetUp();
    // The site's aids go beyond an int: every change below names such an id.
    state().SetNextAid(kWideAid);
    aid_ = AddArchive("three", 0, "", 3);
    OpenArchive(aid_);
    ASSERT_EQ(3, parts()->GetItemCount());
  }
  void TearDown() override {
    UiMenu::SetExecHandlerForTesting([](UiMenu*, const QPoint&) { return nullptr; });
    FileChooser::SetHandlerForTesting(
        [](QWidget*, const QString&, const QString&, const QString&) { return QString(); });
    PanelTest::TearDown();
  }

  UiUploadedVideoItem* Row(int n) const { return parts()->Item(n); }
  // A point in the free area of row n (y: pixels below its top).
  QPoint InRow(int n, int y) const { return Row(n)->pos() + QPoint(700, y); }

  // Chooses the menu entry with the given text when the menu runs.
  void AnswerMenuWith(const QString& text) {
    UiMenu::SetExecHandlerForTesting([text](UiMenu* menu, const QPoint&) -> QAction* {
      for (QAction* action : menu->actions())
        if (action->text() == text) {
          action->trigger();
          return action;
        }
      return nullptr;
    });
  }

  void Drag(int from_row, int to_row, int y_in_target) {
    const QPoint from = InRow(from_row, 20);
    const QPoint to = InRow(to_row, y_in_target);
    SendMouse(parts(), QEvent::MouseButtonPress, from);
    SendMouse(parts(), QEvent::MouseMove, to);
    SendMouse(parts(), QEvent::MouseButtonRelease, to);
  }

  std::vector<std::string> Indexes() const {
    std::vector<std::string> indexes;
    for (int i = 0; UiUploadedVideoItem* item = parts()->Item(i); ++i)
      indexes.push_back(item->IndexLabel()->text().toStdString());
    return indexes;
  }

  // The titles of the archive's parts in the site's order.
  std::vector<std::string> SiteTitles(qint64 aid) {
    std::vector<FakeArchiveState::Part> held = state().Find(aid)->parts;
    std::stable_sort(held.begin(), held.end(),
                     [](const FakeArchiveState::Part& l, const FakeArchiveState::Part& r) {
                       return l.index < r.index;
                     });
    std::vector<std::string> titles;
    for (const FakeArchiveState::Part& part : held) titles.push_back(part.eptitle);
    return titles;
  }

  // Hands the page the task answers that reach it until `until` holds,
  // without running its timers: a slide stays where it is meanwhile.
  static bool AnswersOnly(const std::function<bool()>& until) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 20000) {
      QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
      if (until()) return true;
      QThread::msleep(1);
    }
    return until();
  }

  qint64 aid_ = -1;
};

TEST_F(PartsTest, DeletionRemovesTheRowAskedForWhicheverRowIsCurrent) {
  gate().Hold(kPartDelete);
  AnswerMenuWith(QStringLiteral("delete"));
  parts()->sltMenuOpt(InRow(1, 20));
  UiConfirmDialog* dialog = OpenDialog(parts());
  ASSERT_NE(nullptr, dialog);
  EXPECT_EQ("part 2", dialog->DetailLabel()->text().toStdString());
  dialog->OkButton()->click();
  ASSERT_TRUE(WaitHeld(kPartDelete, 1));
  EXPECT_EQ(3, parts()->GetItemCount());
  // The user presses part 3 before the site answers.
  SendMouse(parts(), QEvent::MouseButtonPress, InRow(2, 20));
  SendMouse(parts(), QEvent::MouseButtonRelease, InRow(2, 20));
  EXPECT_EQ(Row(2), parts()->CurrentItem());

  gate().Open(kPartDelete);
  ASSERT_TRUE(testutil::WaitUntil([&] { return parts()->GetItemCount() == 2; }));
  EXPECT_EQ("three_file_2", site_->LastRequestTo(kPartDelete).Param("filename"));
  parts()->Chain()->Finish();
  EXPECT_EQ((std::vector<std::string>{"part 1", "part 3"}), PartTitles());
  EXPECT_EQ((std::vector<std::string>{"P1", "P2"}), Indexes());
  EXPECT_EQ(Row(0)->y() + 48, Row(1)->y());
  EXPECT_EQ(191 + 2 * 48, details()->height());
  EXPECT_EQ(53 + 2 * 48, parts()->height());
}

TEST_F(PartsTest, ARefusedDeletionKeepsTheRow) {
  state().InjectReply(kPartDelete, R"({"code":-500,"message":"busy"})");
  AnswerMenuWith(QStringLiteral("delete"));
  parts()->sltMenuOpt(InRow(0, 20));
  OpenDialog(parts())->OkButton()->click();
  ASSERT_TRUE(testutil::WaitUntil([&] {
    UiConfirmDialog* notice = OpenDialog(parts());
    return notice && notice->MessageLabel()->text() == QStringLiteral("delete failed");
  }));
  EXPECT_EQ(3, parts()->GetItemCount());
}

TEST_F(PartsTest, DraggingSendsTheNewOrder) {
  struct Case {
    int from;
    int to;
    int y;  // in the target row: 10 upper half, 35 lower half
    std::vector<std::string> order;
  } const cases[] = {
      {0, 2, 35, {"part 2", "part 3", "part 1"}},
      {2, 0, 10, {"part 3", "part 1", "part 2"}},
      {2, 1, 10, {"part 1", "part 3", "part 2"}},
  };
  for (const Case& c : cases) {
    aid_ = AddArchive("three", 0, "", 3);
    OpenArchive(aid_);
    const std::size_t sent = site_->RequestsTo(kOrder).size();
    Drag(c.from, c.to, c.y);
    // The order goes out when the rows have slid into place.
    EXPECT_EQ(sent, site_->RequestsTo(kOrder).size());
    parts()->Chain()->Finish();
    ASSERT_TRUE(testutil::WaitUntil([&] { return site_->RequestsTo(kOrder).size() == sent + 1; }));
    EXPECT_EQ(c.order, PartTitles());
    EXPECT_EQ((std::vector<std::string>{"P1", "P2", "P3"}), Indexes());
    nlohmann::json expected = nlohmann::json::array();
    for (int i = 0; i < 3; ++i)
      expected.push_back({{"fn", Row(i)->Part().upload.filename}, {"index", std::to_string(i + 1)}});
    EXPECT_EQ(expected.dump(), site_->LastRequestTo(kOrder).Param("orders"));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(5 + 48 * i, Row(i)->y()) << i;
    // The site took it: the view comes back in the new order.
    ASSERT_TRUE(WaitForTasks());
    OpenArchive(aid_);
    EXPECT_EQ(c.order, PartTitles());
    EXPECT_FALSE(parts()->DragLabel()->isVisible());
    EXPECT_FALSE(parts()->DropLine()->isVisible());
  }
}

// The site may number parts alike (a part added at the place of another
// whose file it replaces, while the old one is still there): the
// order sent numbers the rows by their places, so that the site takes the
// order the rows show.
TEST_F(PartsTest, AnOrderOfPartsTheSiteNumbersAlikeIsSentByPlace) {
  struct Case {
    std::vector<int> on_site;  // the parts' indexes at the site, parts 1..3
    int from;
    int to;
    int y;
    std::vector<std::string> order;
  } const cases[] = {
      {{1, 1, 1}, 2, 0, 10, {"part 3", "part 1", "part 2"}},
      {{1, 1, 2}, 1, 0, 10, {"part 2", "part 1", "part 3"}},
  };
  for (const Case& c : cases) {
    aid_ = AddArchive("alike", 0, "", 3);
    ASSERT_TRUE(state().ChangeArchive(aid_, [&](FakeArchiveState::Archive& archive) {
      for (std::size_t i = 0; i < archive.parts.size(); ++i) archive.parts[i].index = c.on_site[i];
    }));
    OpenArchive(aid_);
    const std::size_t sent = site_->RequestsTo(kOrder).size();
    Drag(c.from, c.to, c.y);
    parts()->Chain()->Finish();
    ASSERT_TRUE(testutil::WaitUntil([&] { return site_->RequestsTo(kOrder).size() == sent + 1; }));
    ASSERT_TRUE(WaitForTasks());
    nlohmann::json expected = nlohmann::json::array();
    for (int i = 0; i < 3; ++i)
      expected.push_back({{"fn", Row(i)->Part().upload.filename}, {"index", std::to_string(i + 1)}});
    EXPECT_EQ(expected.dump(), site_->LastRequestTo(kOrder).Param("orders"));
    EXPECT_EQ(c.order, SiteTitles(aid_));
    OpenArchive(aid_);
    EXPECT_EQ(c.order, PartTitles());
    EXPECT_EQ(nullptr, OpenDialog(parts()));
  }
}

TEST_F(PartsTest, ADropThatKeepsTheOrderSendsNothing) {
  // Part 1 onto the upper half of part 2, and onto the labels of a row.
  Drag(0, 1, 10);
  EXPECT_FALSE(parts()->Chain()->Animating());
  const QPoint on_title = Row(2)->pos() + Row(2)->TitleLabel()->geometry().center();
  SendMouse(parts(), QEvent::MouseButtonPress, InRow(0, 20));
  SendMouse(parts(), QEvent::MouseButtonRelease, on_title);
  EXPECT_TRUE(WaitForTasks());
  EXPECT_TRUE(site_->RequestsTo(kOrder).empty());
  EXPECT_EQ((std::vector<std::string>{"part 1", "part 2", "part 3"}), PartTitles());
}

TEST_F(PartsTest, ARefusedOrderReloadsTheArchive) {
  state().InjectReply(kOrder, R"({"code":-500,"message":"busy"})");
  const std::size_t views = site_->RequestsTo(kView).size();
  Drag(0, 2, 35);
  parts()->Chain()->Finish();
  ASSERT_TRUE(testutil::WaitUntil([&] { return site_->RequestsTo(kView).size() == views + 1; }));
  ASSERT_TRUE(WaitForTasks());
  EXPECT_EQ((std::vector<std::string>{"part 1", "part 2", "part 3"}), PartTitles());
  UiConfirmDialog* notice = OpenDialog(parts());
  ASSERT_NE(nullptr, notice);
  EXPECT_EQ("change the order error", notice->MessageLabel()->text().toStdString());
}

// A view of the archive asked before the user dragged a part (the reload
// after a part edit) and answered from the site's old order, during the
// slide or while the new order is still on its way, does not put the old
// order back: the rows end in the order the site holds, with what else
// the site holds now. A view that leaves the site after it took the order
// shows that order.
TEST_F(PartsTest, AViewAskedBeforeADragDoesNotPutTheOldOrderBack) {
  enum When { kDuringTheSlide, kBeforeTheOrdersAnswer, kAfterTheOrdersAnswer };
  const std::vector<std::string> dragged{"part 2", "part 3", "part 1"};
  const std::vector<std::string> on_site{"renamed", "part 3", "part 1"};
  for (When when : {kDuringTheSlide, kBeforeTheOrdersAnswer, kAfterTheOrdersAnswer}) {
    SCOPED_TRACE(when);
    aid_ = AddArchive("three", 0, "", 3);
    OpenArchive(aid_);
    gate().Hold(kView);
    videoInfo part = Row(1)->Part();
    part.eptitle = "renamed";
    parts()->sltEditVideo(aid_, part);
    ASSERT_TRUE(WaitHeld(kView, 1));
    if (when != kDuringTheSlide) gate().Hold(kOrder);
    Drag(0, 2, 35);
    ASSERT_TRUE(parts()->Chain()->Reordering());
    switch (when) {
      case kDuringTheSlide:
        gate().Open(kView);
        ASSERT_TRUE(AnswersOnly([] { return Task::LiveTaskCount() == 0; }));
        EXPECT_TRUE(parts()->Chain()->Reordering());
        EXPECT_EQ(dragged, PartTitles());
        parts()->Chain()->Finish();
        break;
      case kBeforeTheOrdersAnswer:
        parts()->Chain()->Finish();
        ASSERT_TRUE(WaitHeld(kOrder, 1));
        gate().Open(kView);
        ASSERT_TRUE(testutil::WaitUntil([] { return Task::LiveTaskCount() == 1; }));
        EXPECT_EQ(dragged, PartTitles());
        gate().Open(kOrder);
        break;
      case kAfterTheOrdersAnswer:
        parts()->Chain()->Finish();
        gate().Open(kOrder);
        ASSERT_TRUE(testutil::WaitUntil([&] {
          return SiteTitles(aid_) == on_site && Task::LiveTaskCount() == 1;
        }));
        gate().Open(kView);
        break;
    }
    ASSERT_TRUE(WaitForTasks());
    EXPECT_EQ(on_site, SiteTitles(aid_));
    EXPECT_EQ(on_site, PartTitles());
    EXPECT_EQ((std::vector<std::string>{"P1", "P2", "P3"}), Indexes());
    EXPECT_EQ(191 + 3 * 48, details()->height());
    EXPECT_EQ(nullptr, OpenDialog(parts()));
  }
}

// Another archive opened while a part order still slides: the order goes
// out for the archive whose rows were dragged.
TEST_F(PartsTest, AnOrderStillSlidingWhenAnotherArchiveOpensIsItsOwnArchives) {
  const qint64 other = AddArchive("other", 0, "", 2);
  Drag(0, 2, 35);
  ASSERT_TRUE(parts()->Chain()->Reordering());
  panel_->sltReturn();
  OpenArchive(other);
  ASSERT_TRUE(WaitForTasks());
  ASSERT_EQ(1u, site_->RequestsTo(kOrder).size());
  EXPECT_EQ(std::to_string(aid_), site_->LastRequestTo(kOrder).Param("aid"));
  EXPECT_EQ((std::vector<std::string>{"part 2", "part 3", "part 1"}), SiteTitles(aid_));
  EXPECT_EQ((std::vector<std::string>{"part 1", "part 2"}), PartTitles());
  EXPECT_EQ(nullptr, OpenDialog(parts()));
}

TEST_F(PartsTest, PartEditsGoToTheSiteAndARefusalReloads) {
  videoInfo part = Row(1)->Part();
  part.eptitle = "renamed";
  const std::size_t views = site_->RequestsTo(kView).size();
  parts()->sltEditVideo(aid_, part);
  ASSERT_TRUE(testutil::WaitUntil([&] { return PartTitles()[1] == "renamed"; }));
  EXPECT_EQ(views + 1, site_->RequestsTo(kView).size());
  EXPECT_EQ(nullptr, OpenDialog(parts()));

  // Refused: the row shows what the site holds, and the user is told.
  Row(1)->sltSetTitle(QStringLiteral("not saved"));
  state().InjectReply(kPartEdit, R"({"code":-500,"message":"busy"})");
  part.eptitle = "not saved";
  parts()->sltEditVideo(aid_, part);
  ASSERT_TRUE(testutil::WaitUntil([&] { return PartTitles()[1] == "renamed"; }));
  UiConfirmDialog* notice = OpenDialog(parts());
  ASSERT_NE(nullptr, notice);
  EXPECT_EQ("edit failed", notice->MessageLabel()->text().toStdString());
}

TEST_F(PartsTest, TheMenuOpensOnARowsFreeAreaAbove) {
  std::vector<QStringList> menus;
  std::vector<QPoint> places;
  UiMenu::SetExecHandlerForTesting([&](UiMenu* menu, const QPoint& pos) -> QAction* {
    QStringList texts;
    for (QAction* action : menu->actions()) texts << action->text();
    menus.push_back(texts);
    places.push_back(pos);
    return nullptr;
  });
  const QPoint free_area = InRow(1, 20);
  emit parts()->customContextMenuRequested(free_area);
  const QPoint on_title = Row(1)->pos() + Row(1)->TitleLabel()->geometry().center();
  emit parts()->customContextMenuRequested(on_title);
  ASSERT_EQ(1u, menus.size());
  EXPECT_EQ((QStringList{"edit", "delete"}), menus[0]);
  EXPECT_EQ(parts()->mapToGlobal(free_area - QPoint(0, 17)), places[0]);
  EXPECT_FALSE(Row(1)->IsHovered());
}

TEST_F(PartsTest, ARowRemovedWhileItsMenuIsOpenIsNotTouched) {
  UiMenu::SetExecHandlerForTesting([&](UiMenu*, const QPoint&) -> QAction* {
    parts()->ClearItems();
    testutil::PumpEvents();
    return nullptr;
  });
  parts()->sltMenuOpt(InRow(1, 20));
  EXPECT_EQ(0, parts()->GetItemCount());
}

TEST_F(PartsTest, ALockedArchiveOffersNoChanges) {
  const qint64 locked = AddArchive("locked", -4, "", 2);
  OpenArchive(locked);
  EXPECT_FALSE(parts()->AddButton()->isEnabled());
  // The disabled button keeps the list's own 140 x 28 picture (the one the
  // uploading list's add button shows), not a picture of another size.
  UiUploadVideoScrollWidget uploading_list;
  QPushButton* uploading_add = uploading_list.AddButton();
  ASSERT_EQ(parts()->AddButton()->size(), uploading_add->size());
  auto picture = [](QWidget* button) {
    QImage image(button->size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    button->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
  };
  EXPECT_EQ(picture(parts()->AddButton()), picture(uploading_add));
  bool menu_ran = false;
  UiMenu::SetExecHandlerForTesting([&](UiMenu*, const QPoint&) -> QAction* {
    menu_ran = true;
    return nullptr;
  });
  emit parts()->customContextMenuRequested(InRow(0, 20));
  EXPECT_FALSE(menu_ran);
  Drag(0, 1, 35);
  EXPECT_FALSE(parts()->DragLabel()->isVisible());
  EXPECT_TRUE(WaitForTasks());
  EXPECT_TRUE(site_->RequestsTo(kOrder).empty());
}

TEST_F(PartsTest, AddingAPartGoesToTheMainWindow) {
  FileChooser::SetHandlerForTesting(
      [](QWidget*, const QString&, const QString&, const QString&) { return QStringLiteral("/v/new.mp4"); });
  parts()->AddButton()->click();
  FileChooser::SetHandlerForTesting(
      [](QWidget*, const QString&, const QString&, const QString&) { return QString(); });
  parts()->AddButton()->click();
  ASSERT_EQ(2u, window_->added_parts.size());
  EXPECT_EQ(aid_, window_->added_parts[0].first);
  EXPECT_EQ(QStringLiteral("/v/new.mp4"), window_->added_parts[0].second);
  EXPECT_TRUE(window_->added_parts[1].second.isEmpty());
}

// A fresh row shortens its title in the label's own 12 px font, so the
// shortened title fills the 340 px and is not cut again by the label.
TEST(UploadedVideoItemTest, ALongTitleIsShortenedInTheLabelsFont) {
  UiUploadedVideoItem row;
  videoInfo part;
  part.eptitle = std::string(80, 'W') + "end";
  row.SetVideoInfo(part);
  QLabel* title = row.TitleLabel();
  title->ensurePolished();
  const int shown = title->fontMetrics().horizontalAdvance(title->text());
  EXPECT_TRUE(title->text().endsWith(QChar(0x2026)));
  EXPECT_LE(shown, 340);
  EXPECT_GE(shown, 320);
  EXPECT_LE(shown, title->width());
}

}  // namespace

namespace {

// A view of 10,000 parts (the site allows far fewer): the first rows are
// there as soon as the view is, the others follow between events, up to
// the list's cap, which the log states; memory stays bounded.
TEST_F(PartsTest, AHugeViewListsItsFirstPartsAtOnceAndTheRestInSlices) {
  const qint64 big = AddArchive("big", 0, "", 10000);
  testutil::ScopedLogFile log;
  testutil::PeakMemory memory;
  int rows_with_view = -1;
  QObject::connect(details(), &UiUploadedVideoInfoWidget::sigAbleToEdit, [&] {
    if (details()->HasView() && rows_with_view < 0) rows_with_view = parts()->GetItemCount();
  });
  OpenArchive(big);
  EXPECT_EQ(UiUploadedVideoScrollWidget::kRowsAtOnce, rows_with_view);
  EXPECT_EQ("part 1", parts()->Item(0)->FullTitle().toStdString());
  ASSERT_TRUE(testutil::WaitUntil([&] { return parts()->PendingCount() == 0; }));
  const int cap = static_cast<int>(UiUploadedVideoInfoWidget::kMaxParts);
  EXPECT_EQ(cap, parts()->GetItemCount());
  EXPECT_EQ(std::size_t(cap), parts()->CollectVideoInfos().size());
  EXPECT_EQ("part 1000", parts()->Item(cap - 1)->FullTitle().toStdString());
  EXPECT_EQ(191 + 48 * cap, details()->height());
  EXPECT_TRUE(log.Contains("archive view has 10000 parts, the first 1000 are shown"));
  EXPECT_LT(memory.RiseKb(), 300 * 1024) << memory.RiseKb();
}

// While a long list fills, its parts are all there for whoever asks, a
// reorder or a deletion has every row first, and another archive opened
// drops the rows still to come.
TEST_F(PartsTest, AListThatIsStillFillingHasAllItsParts) {
  const qint64 big = AddArchive("big", 0, "", 600);
  OpenArchive(big);
  ASSERT_GT(parts()->PendingCount(), 0);
  EXPECT_EQ(600u, parts()->CollectVideoInfos().size());
  EXPECT_EQ("part 600", parts()->CollectVideoInfos().back().eptitle);
  SendMouse(parts(), QEvent::MouseButtonPress, InRow(0, 20));
  EXPECT_EQ(0, parts()->PendingCount());
  EXPECT_EQ(600, parts()->GetItemCount());
  SendMouse(parts(), QEvent::MouseButtonRelease, InRow(0, 20));

  OpenArchive(big);
  ASSERT_GT(parts()->PendingCount(), 0);
  OpenArchive(aid_);
  EXPECT_EQ(0, parts()->PendingCount());
  EXPECT_EQ(3, parts()->GetItemCount());
  testutil::PumpEvents();
  EXPECT_EQ(3, parts()->GetItemCount());
}

}  // namespace
