// The submitted page: views, paging, search, and only the latest answer
// shown.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QScrollArea>

#include "PanelTestEnv.h"
#include "lists/UiUploadedVideoInfoWidget.h"
#include "lists/UiUploadedWidget.h"
#include "server/endpoints/SearchUploadedVideoTask.h"
#include "widgets/UiButtonList.h"

namespace {

// Request paths by which the gate holds replies and the site log is searched.
constexpr char kList[] = "/api/archive/all";
constexpr char kSearch[] = "/api/search/adminSubVideo";
constexpr char kView[] = "/api/archive/view";

class PagedPanelTest : public PanelTest {
 protected:
  void SetUp() override {
    PanelTest::SetUp();
    // 26 archives: three pages, the newest first.
    for (int i = 1; i <= 26; ++i) {
      char title[16];
      std::snprintf(title, sizeof(title), "a%02d", i);
      AddArchive(title, 0);
    }
  }

  // What the main window does for a search from its function bar.
  void SearchFromFunctionBar(const QString& keyword) {
    // The page size is 12 and the page 1; the request goes out before the panel enters the waiting
    // view and search mode.
    StartTask<SearchUploadedVideoTask>(keyword.toUtf8().toStdString(), 12, 1,
                                       panel_->MessageHandle());
    panel_->ShowView(UiUploadedPanel::kWaitingView);
    panel_->SetSearch(true, keyword);
  }

  // Answers the page dropped as old, by its log.
  static int DropCount(const testutil::ScopedLogFile& log) {
    const std::string text = log.Text();
    int count = 0;
    // Each search restarts one past the last hit, so every logged drop counts once.
    for (std::size_t at = text.find("drop an old"); at != std::string::npos;
         at = text.find("drop an old", at + 1))
      ++count;
    return count;
  }

  bool WaitForView(int view) {
    return testutil::WaitUntil([&] { return panel_->CurrentView() == view; });
  }
};

TEST_F(PagedPanelTest, ViewsShowOneWidgetEach) {
  // A new panel starts in the waiting view.
  EXPECT_EQ(UiUploadedPanel::kWaitingView, panel_->CurrentView());
  // Views 0 to 4 are valid and only view 1 is the detail view; 5 and -1 are ignored and leave the
  // current view in place.
  for (int view = 0; view <= 4; ++view) {
    panel_->ShowView(view);
    EXPECT_EQ(view, panel_->CurrentView());
    EXPECT_EQ(view == 1, panel_->IsDetailShown());
  }
  panel_->ShowView(UiUploadedPanel::kDetailView);
  for (int other : {5, -1}) {
    panel_->ShowView(other);
    EXPECT_EQ(UiUploadedPanel::kDetailView, panel_->CurrentView());
  }
}

TEST_F(PagedPanelTest, APageFillsTheGridAndThePager) {
  // The panel waits first and shows the list once the answer arrives: 12 tiles, 3 pages, and a
  // grid 655 px high. The two-tile page 3 is 580 px high.
  panel_->sltShowPage(1);
  EXPECT_EQ(UiUploadedPanel::kWaitingView, panel_->CurrentView());
  ASSERT_TRUE(WaitForView(UiUploadedPanel::kListView));
  EXPECT_EQ(12, panel_->Grid()->GetItemCount());
  EXPECT_EQ("a26", TileTitles().front());
  EXPECT_EQ(3, panel_->Grid()->Pager()->PageCount());
  EXPECT_EQ(655, panel_->Grid()->height());

  panel_->sltShowPage(3);
  ASSERT_TRUE(testutil::WaitUntil([&] { return TileTitles() == std::vector<std::string>{"a02", "a01"}; }));
  EXPECT_EQ(580, panel_->Grid()->height());
  EXPECT_EQ("3", site_->LastRequestTo(kList).Param("pn"));
}

TEST_F(PagedPanelTest, EmptyAndRefusedResults) {
  // A search with no hits ends in the search-failed view. A list request whose key the site
  // refuses ends in the load-failed view and leaves search mode.
  SearchFromFunctionBar(QStringLiteral("nothing like this"));
  EXPECT_TRUE(panel_->IsSearching());
  ASSERT_TRUE(WaitForView(UiUploadedPanel::kSearchFailedView));
  EXPECT_EQ(0, panel_->Grid()->GetItemCount());

  state().SetKeyChecker([](const std::string&) { return false; });
  panel_->sltShowUserUgc();
  ASSERT_TRUE(WaitForView(UiUploadedPanel::kLoadFailedView));
  EXPECT_FALSE(panel_->IsSearching());
}

TEST_F(PagedPanelTest, SearchingStartsFromPageOneAndRefreshRepeatsIt) {
  panel_->sltShowPage(2);
  ASSERT_TRUE(WaitForView(UiUploadedPanel::kListView));
  // Searching from page 2 resets the page to 1. "a1" matches a19 down to a10, 10 tiles.
  SearchFromFunctionBar(QStringLiteral("a1"));
  EXPECT_EQ(1, panel_->Page());
  ASSERT_TRUE(WaitForView(UiUploadedPanel::kListView));
  EXPECT_EQ((std::vector<std::string>{"a19", "a18", "a17", "a16", "a15", "a14", "a13", "a12",
                                      "a11", "a10"}),
            TileTitles());
  // Waiting here makes the refresh the only request in flight; the refresh repeats the same
  // keyword at page 1, giving two search requests.
  ASSERT_TRUE(WaitForTasks());
  panel_->sltRefresh();
  ASSERT_TRUE(WaitForView(UiUploadedPanel::kListView));
  EXPECT_EQ(2u, site_->RequestsTo(kSearch).size());
  EXPECT_EQ("a1", site_->LastRequestTo(kSearch).Param("keyword"));
  EXPECT_EQ("1", site_->LastRequestTo(kSearch).Param("page"));
}

// Answers held at the site and let go in a chosen order: only the answer to
// the request made last fills the page.
TEST_F(PagedPanelTest, OnlyTheLatestPageIsShown) {
  // Orders in which the answers for pages 1, 2 and 3 arrive.
  const std::vector<std::vector<int>> orders = {{3, 2, 1}, {1, 2, 3}, {2, 3, 1}};
  for (const auto& order : orders) {
    // Clearing the grid makes any tiles seen in this round come only from this round's answers.
    panel_->Grid()->ClearItems();
    gate().Hold(kList);
    panel_->sltShowPage(1);
    panel_->sltShowPage(2);
    panel_->sltShowPage(3);
    ASSERT_TRUE(WaitHeld(kList, 3));
    // The log is scoped to one round, so DropCount counts only this order's drops.
    testutil::ScopedLogFile log;
    int dropped = 0;
    for (int page : order) {
      ASSERT_TRUE(gate().ReleaseWhere(kList, "pn", std::to_string(page)));
      // Page 3 was requested last, so only its answer switches to the list view.
      if (page == 3) {
        ASSERT_TRUE(WaitForView(UiUploadedPanel::kListView));
        continue;
      }
      // Every other answer is logged as dropped. Before page 3 has arrived, the panel is still
      // waiting with an empty grid; after it, the tiles remain page 3's.
      ++dropped;
      ASSERT_TRUE(testutil::WaitUntil([&] { return DropCount(log) == dropped; }));
      if (panel_->CurrentView() != UiUploadedPanel::kListView) {
        EXPECT_EQ(UiUploadedPanel::kWaitingView, panel_->CurrentView());
        EXPECT_EQ(0, panel_->Grid()->GetItemCount());
      } else {
        EXPECT_EQ((std::vector<std::string>{"a02", "a01"}), TileTitles());
      }
    }
    // Lets through whatever is still held before the final check.
    gate().Open(kList);
    ASSERT_TRUE(WaitForView(UiUploadedPanel::kListView));
    EXPECT_EQ((std::vector<std::string>{"a02", "a01"}), TileTitles());
    EXPECT_EQ(3, panel_->Page());
  }
}

TEST_F(PagedPanelTest, ShowingAllAfterASearchIsNotOverwrittenByTheSearch) {
  // The list is asked after the search, so its answer is shown and the late search answer is
  // ignored: 12 tiles from a26 to a15, with search mode off.
  gate().Hold(kSearch);
  gate().Hold(kList);
  SearchFromFunctionBar(QStringLiteral("a2"));
  ASSERT_TRUE(WaitHeld(kSearch, 1));
  panel_->sltShowUserUgc();
  ASSERT_TRUE(WaitHeld(kList, 1));
  ASSERT_TRUE(gate().Release(kList));
  ASSERT_TRUE(WaitForView(UiUploadedPanel::kListView));
  ASSERT_TRUE(gate().Release(kSearch));
  ASSERT_TRUE(WaitForTasks());
  EXPECT_EQ(12, panel_->Grid()->GetItemCount());
  EXPECT_EQ("a26", TileTitles().front());
  EXPECT_EQ("a15", TileTitles().back());
  EXPECT_FALSE(panel_->IsSearching());
}

TEST_F(PagedPanelTest, ASecondSearchReplacesTheFirst) {
  gate().Hold(kSearch);
  SearchFromFunctionBar(QStringLiteral("a2"));
  // "a0" matches a01 to a09, 9 tiles. The earlier "a2" search answers last and must not replace
  // them.
  SearchFromFunctionBar(QStringLiteral("a0"));
  ASSERT_TRUE(WaitHeld(kSearch, 2));
  // The search for "a0" answers first, then the one for "a2".
  ASSERT_TRUE(gate().ReleaseWhere(kSearch, "keyword", "a0"));
  ASSERT_TRUE(WaitForView(UiUploadedPanel::kListView));
  ASSERT_TRUE(gate().ReleaseWhere(kSearch, "keyword", "a2"));
  ASSERT_TRUE(WaitForTasks());
  EXPECT_EQ(9, panel_->Grid()->GetItemCount());
  EXPECT_EQ("a09", TileTitles().front());
}

TEST_F(PagedPanelTest, LogoutLeavesSearchModeForTheNextUser) {
  SearchFromFunctionBar(QStringLiteral("a1"));
  ASSERT_TRUE(WaitForView(UiUploadedPanel::kListView));
  ASSERT_TRUE(WaitForTasks());
  // A search of the first user is still on its way when they log out.
  gate().Hold(kSearch);
  panel_->sltRefresh();
  ASSERT_TRUE(WaitHeld(kSearch, 1));

  // Reset clears search mode, keyword and grid, goes back to page 1 and the list view, while the
  // first user's search is still held.
  panel_->Reset();
  EXPECT_FALSE(panel_->IsSearching());
  EXPECT_TRUE(panel_->Keyword().isEmpty());
  EXPECT_EQ(0, panel_->Grid()->GetItemCount());
  EXPECT_EQ(1, panel_->Page());
  EXPECT_EQ(UiUploadedPanel::kListView, panel_->CurrentView());

  LogInAs("other", 999, "key-of-the-other-user");
  AddArchive("theirs", 0);
  // The next user's refresh is a list request with their key, since the search count does not
  // grow. The first user's search, let through later, leaves their one tile in place.
  const std::size_t searches = site_->RequestsTo(kSearch).size();
  panel_->sltRefresh();
  ASSERT_TRUE(testutil::WaitUntil([&] { return TileTitles() == std::vector<std::string>{"theirs"}; }));
  EXPECT_EQ(searches, site_->RequestsTo(kSearch).size());
  EXPECT_EQ("key-of-the-other-user", site_->LastRequestTo(kList).Param("access_key"));
  gate().Open(kSearch);
  ASSERT_TRUE(WaitForTasks());
  EXPECT_EQ(std::vector<std::string>{"theirs"}, TileTitles());
}

TEST_F(PagedPanelTest, DeletingTheOnlyArchiveOfAPageGoesBackOnePage) {
  struct Case {
    int page;
    int tiles;
    int page_after;
  } const cases[] = {{3, 1, 2}, {3, 2, 3}, {1, 1, 1}};
  for (const Case& c : cases) {
    panel_->sltShowPage(c.page);
    ASSERT_TRUE(WaitForView(UiUploadedPanel::kListView));
    ASSERT_TRUE(WaitForTasks());
    panel_->Grid()->ClearItems();
    // Tiles are put in by hand after the load, so each case controls how many tiles the page holds
    // at deletion.
    for (int i = 0; i < c.tiles; ++i) panel_->Grid()->AddVideo(PresentationInfo());
    window_->switches.clear();
    panel_->ShowView(UiUploadedPanel::kDetailView);
    panel_->sltGetVideoInfoDelUgc();
    EXPECT_EQ(c.page_after, panel_->Page());
    EXPECT_EQ(UiUploadedPanel::kListView, panel_->CurrentView());
  }
}

TEST_F(PagedPanelTest, OpeningAndReturningSwitchTheFunctionBar) {
  QObject::connect(panel_, &UiUploadedPanel::sigSwitchFunction, window_.get(),
                   &StandInWindow::sltSwitchPanel);
  // State -1 with two parts. The details are 191 px plus 48 per part, here 287. Opening switches
  // the bar to 2 and returning switches it to 1.
  const qint64 aid = AddArchive("opened", -1, "", 2);
  OpenArchive(aid);
  EXPECT_TRUE(panel_->IsDetailShown());
  EXPECT_EQ(aid, panel_->GetShownUgcInfo().aid);
  EXPECT_EQ(2u, panel_->GetShownVideoInfos().size());
  EXPECT_EQ(191 + 2 * 48, details()->height());
  panel_->sltReturn();
  EXPECT_EQ(UiUploadedPanel::kListView, panel_->CurrentView());
  EXPECT_EQ((std::vector<int>{2, 1}), window_->switches);
}

TEST_F(PagedPanelTest, OnlyTheArchiveOpenedLastFillsTheDetails) {
  const qint64 a = AddArchive("archive A", 0, "", 3);
  const qint64 b = AddArchive("archive B", -1, "", 1);
  // Both archives are asked with their views held, and editing stays off meanwhile. If A answers
  // first, its answer is ignored and the details stay empty until B arrives. Either way the
  // details end as B with one part, 239 px high.
  for (bool a_first : {true, false}) {
    gate().Hold(kView);
    OpenArchive(a, false);
    panel_->sltReturn();
    OpenArchive(b, false);
    ASSERT_TRUE(WaitHeld(kView, 2));
    EXPECT_FALSE(details()->EditButton()->isEnabled());
    if (a_first) {
      ASSERT_TRUE(gate().ReleaseWhere(kView, "aid", std::to_string(a)));
      ASSERT_TRUE(testutil::WaitUntil([&] { return gate().Waiting(kView) == 1; }));
      testutil::PumpEvents();
      EXPECT_FALSE(details()->HasView());
      EXPECT_TRUE(PartTitles().empty());
    } else {
      ASSERT_TRUE(gate().ReleaseWhere(kView, "aid", std::to_string(b)));
      ASSERT_TRUE(testutil::WaitUntil([&] { return details()->HasView(); }));
    }
    gate().Open(kView);
    ASSERT_TRUE(WaitForTasks());
    EXPECT_EQ(b, details()->ArchiveInfo().aid);
    EXPECT_EQ("archive B", details()->ArchiveInfo().title);
    EXPECT_EQ(std::vector<std::string>{"part 1"}, PartTitles());
    EXPECT_EQ(191 + 48, details()->height());
  }
}

}  // namespace
