// The details of a submitted archive: what the archive view fills, the
// state and reject reason, statistics, and deleting the archive.
#include <gtest/gtest.h>

#include <QFile>
#include <QLabel>
#include <QPushButton>

#include <nlohmann/json.hpp>

#include "PanelTestEnv.h"
#include "foundation/ArchiveStates.h"
#include "lists/UiPicLabel.h"
#include "lists/UiUploadedVideoInfoWidget.h"
#include "lists/UiUploadedVideoScrollWidget.h"
#include "server/tasks/Task.h"
#include "server/transport/ServerSettings.h"
#include "widgets/UiConfirmDialog.h"

namespace {

using nlohmann::json;

// The two site requests that the tests hold, release or count.
constexpr char kView[] = "/api/archive/view";
constexpr char kDelete[] = "/api/archive/del";

class DetailsTest : public PanelTest {
 protected:
  // Loads a tile's info for aid 77, then feeds the view answer for that same aid, in the same
  // order as when the view request returns.
  void ShowView(const json& data, int state = 0) {
    PresentationInfo info;
    info.aid = 77;
    info.state = state;
    info.title = QStringLiteral("tile title");
    details()->LoadArchive(info);
    details()->ShowArchiveView(data, 77);
  }
  // The base URL that relative cover paths are joined to.
  std::string ImageBase() const {
    return ServerSettings::Current().BaseUrl(ServerKind::kImageCdn);
  }
};

TEST_F(DetailsTest, TheViewFillsAFreshRecord) {
  struct Case {
    json data;
    std::string cover_url;
    int copyright;
    std::string refer;
    std::string description;
    int mission_id;
  };
  const std::string base = ImageBase();
  const Case cases[] = {
      {{{"cover", "/c/1.png"}, {"copyright", 2}, {"content", "source text"}},
       base + "/c/1.png", 2, "source", "text", -1},
      {{{"cover", "http://x.test/c.png"}, {"copyright", 2}, {"content", "whole"}},
       "http://x.test/c.png", 2, "", "whole", -1},
      {{{"cover", ""}, {"copyright", 1}, {"mission_id", 0}, {"content", "a b"}}, "", 1, "", "a b", -1},
      {{{"copyright", 1}, {"mission_id", 5}}, "", 1, "", "", 5},
      {{{"copyright", 7}}, "", 0, "", "", -1},
  };
  // The archive shown before had an event, a source and a local cover.
  details()->ArchiveInfo().mission_id = 99;
  details()->ArchiveInfo().refer = "old source";
  details()->ArchiveInfo().cover_path = "/tmp/old.png";
  // Each case starts from the record left by the one before, so a field missing from the view must
  // be reset, not kept.
  for (const Case& c : cases) {
    ShowView(c.data);
    const ugcInfo& info = details()->ArchiveInfo();
    EXPECT_EQ(77, info.aid);
    EXPECT_EQ(c.cover_url, info.cover_url) << c.data.dump();
    EXPECT_EQ(c.copyright, info.copyright) << c.data.dump();
    EXPECT_EQ(c.refer, info.refer) << c.data.dump();
    EXPECT_EQ(c.description, info.description) << c.data.dump();
    EXPECT_EQ(c.mission_id, info.mission_id) << c.data.dump();
    // The local cover path of the earlier archive never carries over into a new view.
    EXPECT_TRUE(info.cover_path.empty());
  }
  // Tags are split on commas with empty items kept, so "a,b,,c" gives four tags.
  ShowView({{"title", "t"}, {"tag", "a,b,,c"}, {"typeid", 24}, {"keywords_change", 0}, {"state", -2}});
  const ugcInfo& info = details()->ArchiveInfo();
  EXPECT_EQ((std::vector<std::string>{"a", "b", "", "c"}), info.tag);
  EXPECT_EQ(24, info.type_id);
  EXPECT_EQ(0, info.keywords_change);
  EXPECT_EQ(-2, info.state);
  // A state the text table does not know is not taken.
  ShowView({{"state", -77}}, -1);
  // The state passed to ShowView, -1, is kept.
  EXPECT_EQ(-1, details()->ArchiveInfo().state);
}

TEST_F(DetailsTest, StateAndRejectReason) {
  const QString reason = QStringLiteral("<b>cover</b> & title do not match");
  // States -2 and -4 show the failed label, and the others show the reviewing label. A reason
  // shows for -2, -4 and -30 but not for 0. Only -4 locks editing and adding parts, and delete
  // stays enabled in every case.
  struct Case {
    int state;
    bool failed;
    bool reason_shown;
    bool editable;
  } const cases[] = {{-2, true, true, true}, {-4, true, true, false}, {0, false, false, true},
                     {-30, false, true, true}};
  for (const Case& c : cases) {
    ShowView({{"state", c.state}, {"reject_reason", reason.toStdString()}}, c.state);
    EXPECT_EQ(c.failed, !details()->FailedLabel()->isHidden()) << c.state;
    EXPECT_EQ(!c.failed, !details()->ReviewingLabel()->isHidden()) << c.state;
    QLabel* state_label = c.failed ? details()->FailedLabel() : details()->ReviewingLabel();
    EXPECT_EQ(QString::fromStdWString(ArchiveStateText.at(c.state)), state_label->text());
    EXPECT_EQ(c.reason_shown, !details()->RejectReasonLabel()->isHidden()) << c.state;
    EXPECT_EQ(c.editable, details()->EditButton()->isEnabled()) << c.state;
    EXPECT_EQ(c.editable, parts()->AddButton()->isEnabled()) << c.state;
    EXPECT_TRUE(details()->DeleteButton()->isEnabled());
    if (c.reason_shown) {
      EXPECT_EQ(reason, details()->RejectReasonLabel()->text());
      // The reason is set as plain text, so its markup shows literally. The tooltip wraps an
      // HTML-escaped copy in qt tags, so it renders the same characters.
      EXPECT_EQ(Qt::PlainText, details()->RejectReasonLabel()->textFormat());
      EXPECT_EQ(QStringLiteral("<qt>%1</qt>").arg(reason.toHtmlEscaped()),
                details()->RejectReasonLabel()->toolTip());
    }
  }
}

TEST_F(DetailsTest, StatisticsArriveForTheShownArchive) {
  const qint64 aid = AddArchive("counted", 0);
  state().SetStat(aid, {{"view", 1234}, {"danmaku", 5}, {"reply", 6}});
  OpenArchive(aid);
  // Statistics arrive asynchronously after opening, so the test waits for the views count. The
  // coin count, which the server did not send, shows as "--".
  ASSERT_TRUE(testutil::WaitUntil([&] { return details()->ViewsLabel()->text() == "1234"; }));
  EXPECT_EQ("5", details()->DanmakuLabel()->text().toStdString());
  EXPECT_EQ("6", details()->RepliesLabel()->text().toStdString());
  EXPECT_EQ("--", details()->CoinsLabel()->text().toStdString());
}

// What the server sends shows whole, or shortened on purpose, in the
// label's own font: a time always has 19 characters, and a count can have
// up to 19 digits.
TEST_F(DetailsTest, LabelsHoldTheLongestValueTheServerSends) {
  // A fresh details widget, never shown: its labels are not polished yet.
  UiUploadedVideoInfoWidget fresh(window_.get());
  PresentationInfo info;
  info.aid = 77;
  info.state = 0;
  info.pubtime = QStringLiteral("2026-12-15 00:03:59");
  info.title = QString(200, QLatin1Char('W'));
  fresh.LoadArchive(info);
  // Polishing first makes fontMetrics use the label's styled font instead of the default font.
  auto advance = [](QLabel* label) {
    label->ensurePolished();
    return label->fontMetrics().horizontalAdvance(label->text());
  };
  EXPECT_EQ(fresh.TimeLabel()->text(), info.pubtime);
  // All 19 characters of the time must fit in the label's width.
  EXPECT_LE(advance(fresh.TimeLabel()), fresh.TimeLabel()->width());
  // The title is cut to 495 px in its 14 px font, not in the default one.
  EXPECT_TRUE(fresh.TitleLabel()->text().endsWith(QChar(0x2026)));
  EXPECT_LE(advance(fresh.TitleLabel()), 495);
  // The cut title must still use at least 460 of its 495 px, so the test would catch a cut made
  // too early, for example one measured in a wider font.
  EXPECT_GE(advance(fresh.TitleLabel()), 460);

  struct Case {
    long long count;
    const char* shown;  // empty: in full when that fits, else in 万 or 亿 (cut if need be)
  } const cases[] = {
      {0, "0"},
      {12873, "12873"},
      {123456789LL, ""},
      {2147483647LL, ""},
      {9223372036854775807LL, ""},
  };
  // Each count is sent for all four statistics, up to the int64 maximum, which has 19 digits.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    fresh.ShowStatistics(json{{"view", c.count}, {"danmaku", c.count}, {"reply", c.count},
                              {"coin", c.count}});
    for (QLabel* label : {fresh.ViewsLabel(), fresh.DanmakuLabel(), fresh.CoinsLabel(),
                          fresh.RepliesLabel()}) {
      // 14 px of each label are its icon.
      EXPECT_LE(advance(label), label->width() - 14) << label->text().toStdString();
      const QString text = label->text();
      if (*c.shown) {
        EXPECT_EQ(text, QLatin1String(c.shown));
      } else {
        // A long count may show whole if it fits, shortened with one of the two unit characters,
        // or cut with an ellipsis. The width check above must hold in every case.
        EXPECT_TRUE(text == QString::number(c.count) || text.contains(QChar(0x4e07)) ||
                    text.contains(QChar(0x4ebf)) || text.endsWith(QChar(0x2026)))
            << text.toStdString();
      }
    }
  }
}

// While the view of b is held, the details must not allow delete, edit or adding parts, and a
// delete attempt must not act on a.
TEST_F(DetailsTest, DeleteWaitsForTheViewOfTheArchiveOpened) {
  const qint64 a = AddArchive("first", 0, "", 1);
  const qint64 b = AddArchive("second", 0, "", 1);
  OpenArchive(a);
  gate().Hold(kView);
  // Goes back to the list before the second archive is opened.
  panel_->sltReturn();
  OpenArchive(b, false);
  ASSERT_TRUE(WaitHeld(kView, 1));
  EXPECT_FALSE(details()->DeleteButton()->isEnabled());
  EXPECT_FALSE(details()->EditButton()->isEnabled());
  EXPECT_FALSE(parts()->AddButton()->isEnabled());
  // Both slots are called directly, so the guard must live in the slots and not only in the
  // disabled buttons.
  details()->sltDeleteArchiveConfirm();
  details()->sltDoDeleteArchive();
  EXPECT_EQ(nullptr, OpenDialog(details()));
  EXPECT_EQ(b, details()->ArchiveInfo().aid);
  // Only b's aid is set so far; its title waits for the held view.
  EXPECT_TRUE(details()->ArchiveInfo().title.empty());

  gate().Open(kView);
  ASSERT_TRUE(testutil::WaitUntil([&] { return details()->DeleteButton()->isEnabled(); }));
  details()->DeleteButton()->click();
  UiConfirmDialog* dialog = OpenDialog(details());
  ASSERT_NE(nullptr, dialog);
  dialog->OkButton()->click();
  // After confirming, the details close, and exactly one delete request names b, while a stays in
  // the site state.
  ASSERT_TRUE(testutil::WaitUntil([&] { return !panel_->IsDetailShown(); }));
  ASSERT_EQ(1u, site_->RequestsTo(kDelete).size());
  EXPECT_EQ(std::to_string(b), site_->LastRequestTo(kDelete).Param("aid"));
  EXPECT_TRUE(state().Find(a).has_value());
  EXPECT_FALSE(state().Find(b).has_value());
}

TEST_F(DetailsTest, ARefusedDeletionKeepsTheDetails) {
  const qint64 aid = AddArchive("kept", 0);
  OpenArchive(aid);
  // The site answers the next delete with code -500, so the error dialog appears and the details
  // stay open.
  state().InjectReply(kDelete, R"({"code":-500,"message":"busy"})");
  details()->sltDoDeleteArchive();
  ASSERT_TRUE(testutil::WaitUntil([&] { return OpenDialog(details()) != nullptr; }));
  EXPECT_EQ("delete failed", OpenDialog(details())->MessageLabel()->text().toStdString());
  EXPECT_TRUE(panel_->IsDetailShown());
}

TEST_F(DetailsTest, AnEditKeepsThePictureUnlessANewCoverWasChosen) {
  const qint64 aid = AddArchive("pictured", 0, "/pictures/p.png");
  OpenArchive(aid);
  // cacheKey identifies the pixmap, so an unchanged key shows that the edit did not reload the
  // cover.
  const qint64 shown = details()->CoverLabel()->pixmap(Qt::ReturnByValue).cacheKey();
  ugcInfo edited = details()->ArchiveInfo();
  edited.title = "new title";
  details()->sltUpdateInfo(edited);
  EXPECT_EQ(shown, details()->CoverLabel()->pixmap(Qt::ReturnByValue).cacheKey());
  EXPECT_EQ("new title", details()->TitleLabel()->text().toStdString());
  EXPECT_EQ(details()->ArchiveInfo().cover_url, edited.cover_url);

  // A newly chosen local cover replaces the picture. The label then shows the green image, checked
  // at point (80, 50).
  const QString chosen = home_->Home() + "/chosen.png";
  {
    QFile file(chosen);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(PngBytes(Qt::green));
  }
  edited.cover_path = chosen.toStdString();
  details()->sltUpdateInfo(edited);
  EXPECT_EQ(chosen, details()->LocalCoverPath());
  EXPECT_EQ(QColor(Qt::green),
            details()->CoverLabel()->pixmap(Qt::ReturnByValue).toImage().pixelColor(80, 50));
}

// An aid beyond the int range: the view and the statistics of that archive
// fill the details, and deleting it names it.
TEST_F(DetailsTest, AWideAidIsShownViewedAndDeleted) {
  // 2^40 + 5 is 1099511627781, beyond the 32-bit range, so a cut to int would show in the button
  // text, the view or the delete parameter.
  const qint64 wide = (qint64(1) << 40) + 5;
  state().SetNextAid(wide);
  ASSERT_EQ(wide, AddArchive("wide", 0, "", 2));
  state().SetStat(wide, {{"view", 42}});
  OpenArchive(wide);
  EXPECT_EQ(QStringLiteral("av1099511627781"), details()->AvidButton()->text());
  EXPECT_EQ(wide, details()->ArchiveInfo().aid);
  EXPECT_EQ("wide", details()->ArchiveInfo().title);
  EXPECT_EQ((std::vector<std::string>{"part 1", "part 2"}), PartTitles());
  ASSERT_TRUE(testutil::WaitUntil([&] { return details()->ViewsLabel()->text() == "42"; }));

  details()->sltDoDeleteArchive();
  ASSERT_TRUE(testutil::WaitUntil([&] { return !panel_->IsDetailShown(); }));
  EXPECT_EQ(std::to_string(wide), site_->LastRequestTo(kDelete).Param("aid"));
  EXPECT_FALSE(state().Find(wide).has_value());
}

TEST_F(DetailsTest, TheMainWindowsReloadFetchesTheViewAgain) {
  const qint64 aid = AddArchive("reloaded", 0, "", 1);
  OpenArchive(aid);
  // View requests are counted before the reload, so exactly one new request is required.
  const std::size_t before = site_->RequestsTo(kView).size();
  emit window_->sigReload();
  ASSERT_TRUE(testutil::WaitUntil([&] { return site_->RequestsTo(kView).size() == before + 1; }));
  ASSERT_TRUE(WaitForTasks());
  // The part list is rebuilt from the new view, which has one part.
  EXPECT_EQ(std::vector<std::string>{"part 1"}, PartTitles());
}

// A reload is asked because the site's archive changed: until the view it
// asked has come, the details show the archive as it was, and its texts are
// not acted on there (a file added would make a local copy of the old
// texts, an edit would send them back). A view asked earlier says nothing
// newer, whichever order the answers come in.
TEST_F(DetailsTest, WhileAReloadIsOnItsWayTheOldDetailsAreNotActedOn) {
  const qint64 aid = AddArchive("before", 0, "", 1);
  OpenArchive(aid);
  ASSERT_TRUE(details()->EditButton()->isEnabled());
  const auto retitle = [&](const std::string& title) {
    ASSERT_TRUE(state().ChangeArchive(aid, [&](FakeArchiveState::Archive& a) { a.title = title; }));
  };
  // What takes the archive's texts: its edit, a file added (a local copy).
  const auto actions = [&] {
    return std::vector<bool>{details()->EditButton()->isEnabled(),
                             parts()->AddButton()->isEnabled(), !details()->TextsStale()};
  };
  // none means editing, adding and using the texts are all blocked; all means all three are
  // allowed.
  const std::vector<bool> none{false, false, false};
  const std::vector<bool> all{true, true, true};

  for (const bool newer_first : {false, true}) {
    SCOPED_TRACE(newer_first ? "the newer view answers first" : "the older view answers first");
    retitle("before");
    gate().Hold(kView);
    emit window_->sigReload();
    ASSERT_TRUE(WaitHeld(kView, 1));
    // While the first reload's view is held, the old details must not be acted on.
    EXPECT_EQ(none, actions());
    emit window_->sigReload();
    ASSERT_TRUE(WaitHeld(kView, 2));
    // Unhold stops holding new requests; the two already held are then released one at a time by
    // their index with Release.
    gate().Unhold(kView);
    if (newer_first) {
      retitle("after");
      // Index 1, the newer request, is released while the site says "after". Then index 0, the
      // older request, answers "before" and must not overwrite it.
      ASSERT_TRUE(gate().Release(kView, 1));
      ASSERT_TRUE(testutil::WaitUntil([&] { return actions() == all; }));
      EXPECT_EQ("after", details()->ArchiveInfo().title);
      retitle("before");
      ASSERT_TRUE(gate().Release(kView, 0));
      ASSERT_TRUE(WaitForTasks());
    } else {
      ASSERT_TRUE(gate().Release(kView, 0));
      // After the older view arrives, one task, the newer view, is still running, so nothing may
      // be enabled and the old title stays.
      ASSERT_TRUE(testutil::WaitUntil([] { return Task::LiveTaskCount() == 1; }));
      EXPECT_EQ(none, actions());
      EXPECT_EQ("before", details()->TitleLabel()->text().toStdString());
      retitle("after");
      ASSERT_TRUE(gate().Release(kView, 0));
      ASSERT_TRUE(testutil::WaitUntil([&] { return actions() == all; }));
    }
    // In either order, the newer view's title ends up in both the record and the label.
    EXPECT_EQ("after", details()->ArchiveInfo().title);
    EXPECT_EQ("after", details()->TitleLabel()->text().toStdString());
  }
}

}  // namespace
