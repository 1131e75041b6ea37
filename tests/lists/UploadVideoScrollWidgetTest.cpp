// The file list of a local archive: dragging to reorder, removal, the
// context menu and the add button.
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>

#include <gtest/gtest.h>

#include <functional>

#include "ListsFixture.h"
#include "lists/PartRowChain.h"
#include "lists/UiUploadVideoItem.h"
#include "lists/UiUploadVideoScrollWidget.h"
#include "lists/UiUploadingVideoWidget.h"
#include "widgets/FileChooser.h"
#include "widgets/UiConfirmDialog.h"
#include "widgets/UiMenu.h"

namespace lists_test {
namespace {

class UploadVideoScrollWidgetTest : public ListsFixture {
 protected:
  // Stores the archive before building the row so the row has its info; the four parts get index
  // orders 1 to 4, so Order() starts as P1=1 … P4=4. The window is shown so that isVisible()
  // checks on the drop line and drag label can pass.
  void SetUp() override {
    ListsFixture::SetUp();
    archive_ = StoreArchive("archive");
    row_ = new UiUploadingVideoWidget(window_.get());
    row_->SetArchiveInfo(archive_);
    list_ = row_->FileList();
    for (int i = 1; i <= 4; ++i) {
      parts_.push_back(StorePart(archive_.id, "P" + std::to_string(i), i));
      row_->AddVideoItem(parts_.back());
    }
    window_->show();
  }

  void TearDown() override {
    // Several tests install handlers that capture their locals by reference. Resetting both
    // handlers to ones that show nothing keeps a later menu or file chooser from calling a lambda
    // whose locals are gone.
    UiMenu::SetExecHandlerForTesting([](UiMenu*, const QPoint&) { return nullptr; });
    FileChooser::SetHandlerForTesting(
        [](QWidget*, const QString&, const QString&, const QString&) { return QString(); });
    ListsFixture::TearDown();
  }

  // Titles top to bottom, and the stored order index of each.
  std::vector<std::string> Order() const {
    // The index comes from the store, looked up by each item's id, so the result checks the saved
    // order and not only the on-screen one.
    std::vector<std::string> order;
    for (UiUploadVideoItem* item : list_->Items()) {
      const videoInfo part = ArchiveStore::GetInstance()->GetVideoInfo(item->GetVideoId());
      order.push_back(item->Title().toStdString() + "=" + std::to_string(part.index_order));
    }
    return order;
  }

  // position must be below the current item count; Items() is in top-to-bottom order.
  UiUploadVideoItem* Item(int position) const { return list_->Items()[position]; }

  // A point inside the row at `position`: its upper or lower half.
  QPoint In(int position, bool upper) const {
    // x + 300 lands well inside the row. Rows sit 48 px apart, so y + 10 falls in the upper half
    // and y + 35 in the lower one.
    UiUploadVideoItem* item = Item(position);
    return QPoint(item->x() + 300, item->y() + (upper ? 10 : 35));
  }

  void Drag(int from, int onto, bool upper) {
    // The press is always in the upper half of the source row. The steps must run in order: the
    // press picks the row up, the move with the left button held places the drop line, and the
    // release commits the move.
    const QPoint start = In(from, true);
    const QPoint end = In(onto, upper);
    Mouse(list_, QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    Mouse(list_, QEvent::MouseMove, end, Qt::NoButton, Qt::LeftButton);
    Mouse(list_, QEvent::MouseButtonRelease, end, Qt::LeftButton, Qt::NoButton);
  }

  // The stored archive; its id ties the parts and the add-part acknowledgements to this row.
  ugcInfo archive_;
  std::vector<videoInfo> parts_;
  // Parented to window_, which owns it. list_ belongs to this row and goes down with it.
  UiUploadingVideoWidget* row_ = nullptr;
  UiUploadVideoScrollWidget* list_ = nullptr;
};

// from and onto are list positions, and upper picks the half of the onto row. order is what
// Order() must read once the move has finished.
struct DragCase {
  const char* name;
  int from;
  int onto;
  bool upper;
  std::vector<std::string> order;
};

class ReorderTable : public UploadVideoScrollWidgetTest,
                     public ::testing::WithParamInterface<DragCase> {};

TEST_P(ReorderTable, NewOrderIsStored) {
  const DragCase& c = GetParam();
  Drag(c.from, c.onto, c.upper);
  // Finish runs the reorder animation to its end, so the stored order and the positions below are
  // final. For example, position 2 ends at (3, 101).
  list_->Chain()->Finish();
  EXPECT_EQ(Order(), c.order);
  EXPECT_FALSE(list_->DropLine()->isVisible());
  EXPECT_FALSE(list_->DragLabel()->isVisible());
  for (int i = 0; i < 4; ++i) EXPECT_EQ(Item(i)->pos(), QPoint(3, 5 + 48 * i));
}

// A drop on the lower half of a row goes after it, and one on the upper half goes before it. For
// example, P1 on the lower half of P3 takes P1 out, so P2 and P3 move up and P1 lands after P3.
// Dropping on the upper half of the next row, the lower half of the previous row, or the row
// itself leaves the order unchanged.
INSTANTIATE_TEST_SUITE_P(
    Drags, ReorderTable,
    ::testing::Values(
        DragCase{"P1_lower_P3", 0, 2, false, {"P2=1", "P3=2", "P1=3", "P4=4"}},
        DragCase{"P1_upper_P3", 0, 2, true, {"P2=1", "P1=2", "P3=3", "P4=4"}},
        DragCase{"P4_upper_P2", 3, 1, true, {"P1=1", "P4=2", "P2=3", "P3=4"}},
        DragCase{"P4_lower_P2", 3, 1, false, {"P1=1", "P2=2", "P4=3", "P3=4"}},
        DragCase{"P1_upper_P2", 0, 1, true, {"P1=1", "P2=2", "P3=3", "P4=4"}},
        DragCase{"P3_lower_P2", 2, 1, false, {"P1=1", "P2=2", "P3=3", "P4=4"}},
        DragCase{"P1_lower_P4", 0, 3, false, {"P2=1", "P3=2", "P4=3", "P1=4"}},
        DragCase{"P2_onto_itself", 1, 1, false, {"P1=1", "P2=2", "P3=3", "P4=4"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UploadVideoScrollWidgetTest, DropLineShowsWhereTheRowWouldGo) {
  // The press alone picks the row up: the label appears at once, showing the dragged title.
  Mouse(list_, QEvent::MouseButtonPress, In(0, true), Qt::LeftButton, Qt::LeftButton);
  EXPECT_TRUE(list_->DragLabel()->isVisible());
  EXPECT_EQ(list_->DragLabel()->text(), "P1");
  Mouse(list_, QEvent::MouseMove, In(2, true), Qt::NoButton, Qt::LeftButton);
  EXPECT_TRUE(list_->DropLine()->isVisible());
  EXPECT_EQ(list_->DropLine()->y(), Item(2)->y() - 2);
  Mouse(list_, QEvent::MouseMove, In(2, false), Qt::NoButton, Qt::LeftButton);
  EXPECT_EQ(list_->DropLine()->y(), Item(2)->y() + 46);
  // Released at (400, 400), outside every row, so no reorder animation starts.
  Mouse(list_, QEvent::MouseButtonRelease, QPoint(400, 400), Qt::LeftButton, Qt::NoButton);
  EXPECT_FALSE(list_->Chain()->Animating());
}

TEST_F(UploadVideoScrollWidgetTest, RemovalRenumbersAndShrinksTheRowAtTheEnd) {
  const int row_height = row_->height();
  // 139 for the row itself, 53 for the list frame and 48 per part: 384 with four parts.
  EXPECT_EQ(row_height, 139 + 53 + 4 * 48);
  emit window_->sigDelItem(parts_[1].upload.id);
  ASSERT_EQ(window_->deleted_items, std::vector<qint64>{parts_[1].upload.id});
  // The store is renumbered at once, before any animation tick: P3 becomes 2 and P4 becomes 3.
  EXPECT_EQ(Order(), (std::vector<std::string>{"P1=1", "P3=2", "P4=3"}));
  for (int tick = 1; tick <= 4; ++tick) {
    list_->Chain()->Tick();
    // P3, now at position 1, climbs 12 px per tick from 101: 89, 77, 65 and 53, the last being 5 +
    // 48. The list shrinks from 245 by the same steps. The outer row keeps its height until the
    // fifth tick, when it drops by one row pitch of 48.
    EXPECT_EQ(Item(1)->y(), 101 - 12 * tick);
    EXPECT_EQ(list_->height(), 53 + 4 * 48 - 12 * tick);
    EXPECT_EQ(row_->height(), row_height);
  }
  list_->Chain()->Tick();
  EXPECT_EQ(row_->height(), row_height - 48);
  // Item(2) holds P4, yet its label reads "P3": the label follows the new position, not the title.
  EXPECT_EQ(Item(2)->IndexLabel()->text(), "P3");
}

TEST_F(UploadVideoScrollWidgetTest, RemovalDuringAReorder) {
  // One tick leaves the reorder mid-way when P3 is deleted, so both changes must merge.
  Drag(0, 3, false);  // P1 to the end; the animation runs
  ASSERT_TRUE(list_->Chain()->Reordering());
  list_->Chain()->Tick();
  emit window_->sigDelItem(parts_[2].upload.id);  // P3 leaves meanwhile
  list_->Chain()->Finish();
  Flush();
  EXPECT_EQ(Order(), (std::vector<std::string>{"P2=1", "P4=2", "P1=3"}));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Item(i)->pos(), QPoint(3, 5 + 48 * i));
  // 139 + 53 + 3 × 48 = 336: the row lost one part.
  EXPECT_EQ(row_->height(), 139 + 53 + 3 * 48);
}

TEST_F(UploadVideoScrollWidgetTest, RowRemovedWhileItsMenuIsOpen) {
  const qint64 id = parts_[1].upload.id;
  // The handler runs while the menu is "open". The part is deleted first, then the menu's first
  // entry, which is "pause" for a running part, is triggered.
  UiMenu::SetExecHandlerForTesting([&](UiMenu* menu, const QPoint&) -> QAction* {
    emit window_->sigDelItem(id);  // the main window takes the part away
    Flush();
    QAction* pause = menu->actions().first();
    pause->trigger();
    return pause;
  });
  emit list_->customContextMenuRequested(In(1, true));
  list_->Chain()->Finish();
  // Nothing is paused, because the part behind the menu is gone by the time its entry fires.
  EXPECT_TRUE(window_->paused.empty());
  EXPECT_EQ(Order(), (std::vector<std::string>{"P1=1", "P3=2", "P4=3"}));
}

TEST_F(UploadVideoScrollWidgetTest, ArchiveRowRemovedWhileTheMenuIsOpen) {
  // QPointer turns null once the list is destroyed as a child of row_.
  QPointer<UiUploadVideoScrollWidget> list = list_;
  UiMenu::SetExecHandlerForTesting([&](UiMenu*, const QPoint&) -> QAction* {
    delete row_;
    return nullptr;
  });
  // The test passes only if the call returns without a crash and the list went down with row_
  // during exec.
  emit list_->customContextMenuRequested(In(0, true));
  EXPECT_TRUE(list.isNull());
}

// paused and finished set P1's stored upload state. entries are the expected action texts in
// order. lift is how far above the click the menu is placed: 68 with three entries, 34 with two.
struct MenuCase {
  const char* name;
  bool paused;
  bool finished;
  std::vector<QString> entries;
  int lift;
};

class MenuTable : public UploadVideoScrollWidgetTest,
                  public ::testing::WithParamInterface<MenuCase> {};

TEST_P(MenuTable, EntriesAndPlace) {
  const MenuCase& c = GetParam();
  videoInfo part = ArchiveStore::GetInstance()->GetVideoInfo(parts_[0].upload.id);
  part.upload.paused = c.paused;
  part.upload.finished = c.finished;
  // Written to the store before the menu opens, so the menu is built from this state.
  ArchiveStore::GetInstance()->SetUploadState(part.upload.id, part.upload);
  std::vector<QString> entries;
  QPoint shown_at;
  bool pinned = false;
  UiMenu::SetExecHandlerForTesting([&](UiMenu* menu, const QPoint& pos) -> QAction* {
    for (QAction* action : menu->actions()) entries.push_back(action->text());
    shown_at = pos;
    // P1 stays marked hovered while its menu is open; the check after the call shows the mark is
    // cleared on return.
    pinned = Item(0)->IsHovered();
    return nullptr;
  });
  const QPoint click = In(0, true);
  emit list_->customContextMenuRequested(click);
  EXPECT_EQ(entries, c.entries);
  // The position is mapped to global from the click moved up by lift, e.g. In(0, true) minus (0,
  // 68) for a running part.
  EXPECT_EQ(shown_at, list_->mapToGlobal(click - QPoint(0, c.lift)));
  EXPECT_TRUE(pinned);
  EXPECT_FALSE(Item(0)->IsHovered());
}

INSTANTIATE_TEST_SUITE_P(States, MenuTable,
                         ::testing::Values(MenuCase{"running", false, false,
                                                    {"pause", "edit", "delete"}, 68},
                                           MenuCase{"paused", true, false,
                                                    {"start", "edit", "delete"}, 68},
                                           MenuCase{"finished", false, true,
                                                    {"edit", "delete"}, 34}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(UploadVideoScrollWidgetTest, MenuPauseStartAndDelete) {
  QString wanted = "pause";
  // wanted picks an entry by its text. Changing it between calls reuses one handler for both
  // menus.
  UiMenu::SetExecHandlerForTesting([&](UiMenu* menu, const QPoint&) -> QAction* {
    for (QAction* action : menu->actions()) {
      if (action->text() == wanted) {
        action->trigger();
        return action;
      }
    }
    return nullptr;
  });
  emit list_->customContextMenuRequested(In(2, true));
  // Parts start running, so P3's menu offers "pause", and the pause is reported with P3's id.
  EXPECT_EQ(window_->paused, std::vector<qint64>{parts_[2].upload.id});
  wanted = "delete";
  emit list_->customContextMenuRequested(In(3, true));
  // The delete entry opens a confirmation dialog under the list. Only its sigOk reports the
  // deletion.
  auto* dialog = list_->findChild<UiConfirmDialog*>();
  ASSERT_NE(dialog, nullptr);
  emit dialog->sigOk();
  EXPECT_EQ(window_->deleted_items, std::vector<qint64>{parts_[3].upload.id});
  list_->Chain()->Finish();
  EXPECT_EQ(list_->GetItemCount(), 3);
}

TEST_F(UploadVideoScrollWidgetTest, ClickOutsideEveryRowDoesNothing) {
  bool shown = false;
  UiMenu::SetExecHandlerForTesting([&](UiMenu*, const QPoint&) -> QAction* {
    shown = true;
    return nullptr;
  });
  // 2 px above the list's bottom edge lies below the last row, so no row is under the point.
  emit list_->customContextMenuRequested(QPoint(400, list_->height() - 2));
  EXPECT_FALSE(shown);
  Mouse(list_, QEvent::MouseButtonPress, QPoint(400, list_->height() - 2), Qt::LeftButton,
        Qt::LeftButton);
  EXPECT_FALSE(list_->DragLabel()->isVisible());
}

// A release on a row moves only a row that this press picked up: a press
// outside every row, before or after one that did pick a row up (a drag
// ended, a menu opened on it), drags nothing.
TEST_F(UploadVideoScrollWidgetTest, ReleaseWithoutADraggedRowMovesNothing) {
  const std::vector<std::string> unchanged = {"P1=1", "P2=2", "P3=3", "P4=4"};
  // The press point lies below every row, so no press there can pick a row up.
  const QPoint outside(400, list_->height() - 2);
  struct Case {
    const char* name;
    std::function<void()> before;
  } const cases[] = {
      {"nothing before", [] {}},
      {"after a drag that moved nothing", [&] { Drag(0, 0, true); }},
      {"after a menu on P1", [&] {
         UiMenu::SetExecHandlerForTesting([](UiMenu*, const QPoint&) { return nullptr; });
         emit list_->customContextMenuRequested(In(0, true));
       }},
      {"after a right button press on P1", [&] {
         // A right-button press and release must not pick P1 up for a later left release.
         Mouse(list_, QEvent::MouseButtonPress, In(0, true), Qt::RightButton, Qt::RightButton);
         Mouse(list_, QEvent::MouseButtonRelease, In(0, true), Qt::RightButton, Qt::NoButton);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.before();
    // Each case starts with no animation left over from the step before.
    list_->Chain()->Finish();
    Mouse(list_, QEvent::MouseButtonPress, outside, Qt::LeftButton, Qt::LeftButton);
    Mouse(list_, QEvent::MouseMove, In(2, false), Qt::NoButton, Qt::LeftButton);
    Mouse(list_, QEvent::MouseButtonRelease, In(2, false), Qt::LeftButton, Qt::NoButton);
    // The release over row 2 starts no animation, because the press outside picked nothing up.
    EXPECT_FALSE(list_->Chain()->Animating());
    list_->Chain()->Finish();
    EXPECT_EQ(Order(), unchanged);
  }
  // A menu opened on P2 in the middle of dragging P1 ends the drag.
  Mouse(list_, QEvent::MouseButtonPress, In(0, true), Qt::LeftButton, Qt::LeftButton);
  // The menu on P2 opens while P1 is held; the drag label hides at once.
  emit list_->customContextMenuRequested(In(1, true));
  EXPECT_FALSE(list_->DragLabel()->isVisible());
  Mouse(list_, QEvent::MouseButtonRelease, In(3, false), Qt::LeftButton, Qt::NoButton);
  EXPECT_FALSE(list_->Chain()->Animating());
  list_->Chain()->Finish();
  EXPECT_EQ(Order(), unchanged);
  // A release after a menu, with no press of its own, moves nothing either.
  emit list_->customContextMenuRequested(In(0, true));
  Mouse(list_, QEvent::MouseButtonRelease, In(2, false), Qt::LeftButton, Qt::NoButton);
  list_->Chain()->Finish();
  EXPECT_EQ(Order(), unchanged);
}

TEST_F(UploadVideoScrollWidgetTest, AddButtonAsksTheWindowEvenWhenCancelled) {
  // By the time this test runs, earlier TearDowns have left the file chooser returning an empty
  // string, as a cancelled dialog would. The window is still asked, with that empty path.
  list_->AddButton()->click();
  ASSERT_EQ(window_->parts_added.size(), 1u);
  EXPECT_EQ(window_->parts_added[0].first, archive_.id);
  EXPECT_TRUE(window_->parts_added[0].second.isEmpty());
}

TEST_F(UploadVideoScrollWidgetTest, AddedPartGoesToItsOwnArchiveOnly) {
  videoInfo other = Part(archive_.id + 1, "elsewhere", 1);
  // The acknowledgement carries another archive id, so this list adds nothing.
  emit window_->sigAddPartACK(archive_.id + 1, other);
  EXPECT_EQ(list_->GetItemCount(), 4);
  videoInfo mine = StorePart(archive_.id, "P5", 5);
  emit window_->sigAddPartACK(archive_.id, mine);
  EXPECT_EQ(list_->GetItemCount(), 5);
  // The fifth part takes the next slot at 5 + 4 × 48 = 197.
  EXPECT_EQ(Item(4)->pos(), QPoint(3, 5 + 4 * 48));
  // The add button sits 6 px right of and 10 px below the next free slot: (9, 15 + 5 × 48) = (9,
  // 255).
  EXPECT_EQ(list_->AddButton()->pos(), QPoint(9, 15 + 5 * 48));
  std::vector<qint64> ids;
  list_->CollectVideoIds(ids);
  // CollectVideoIds appends in list order, so the new part's id comes last.
  EXPECT_EQ(ids.back(), mine.upload.id);
}

}  // namespace
}  // namespace lists_test
