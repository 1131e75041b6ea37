// The archive editor window and its first two pages: steps, checks, what
// is written back, templates and submission.
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <memory>

#include "EditorTestEnv.h"
#include "SubmitReceiver.h"
#include "editor/UiEditArchive.h"
#include "editor/UiEditBaseInfo.h"
#include "editor/UiEditCoverInfo.h"
#include "editor/UiEditDetailInfo.h"
#include "editor/UiLabelInputLayout.h"
#include "editor/UiLabelItem.h"
#include "editor/UiLabelWidget.h"
#include "editor/UiPartionDialog.h"
#include "editor/UiTemplateDialog.h"
#include "foundation/EditorOpenFlag.h"
#include "foundation/TagText.h"
#include "widgets/UiConfirmDialog.h"
#include "widgets/UiErrorLabel.h"
#include "widgets/UiExtendLineEdit.h"
#include "widgets/UiExtendTextEdit.h"

namespace {

using editor_test::EditorTest;

// Translates a source text in the given context, so expectations match the translation the
// application has loaded.
QString Zh(const char* context, const char* source) {
  return QApplication::translate(context, source);
}

// Every field of the record as one text, to compare records whole.
std::string Dump(const ugcInfo& u) {
  // The tag list is joined, and its size is appended after '#', so two lists whose joined text
  // matches but whose counts differ still compare unequal.
  return std::to_string(u.id) + "|" + std::to_string(u.state) + "|" + u.title + "|" +
         std::to_string(u.type_id) + "|" + std::to_string(u.copyright) + "|" +
         std::to_string(u.mission_id) + "|" + u.refer + "|" + u.cover_url + "|" + u.cover_path +
         "|" + tag_text::Join(u.tag) + "#" + std::to_string(u.tag.size()) + "|" + u.description +
         "|" + std::to_string(u.keywords_change) + "|" + u.reject_reason + "|" +
         std::to_string(u.aid) + "|" + (u.is_conform_autoSubmit ? "1" : "0");
}

// Each test gets two top-level partitions: Music (3), with types 20 and 33, and Talk (4), with
// type 40. Editors are parented to the SubmitReceiver, which records what they hand on.
class EditorWindowTest : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    partionInfo music{3, "Music", "", {}};
    music.children = {{20, "Cover", "covers of songs"}, {33, "Reprint", ""}};
    partionInfo talk{4, "Talk", "", {}};
    talk.children = {{40, "Chat", ""}};
    store()->SetPartionList({music, talk});
    receiver_ = std::make_unique<SubmitReceiver>();
  }
  // An editor for a stored archive without a type, with these partitions.
  UiEditBaseInfo* OpenWithoutType(const std::vector<partionInfo>& partitions) {
    // Replaces SetUp's partitions and opens a stored archive whose type_id is -1, which means no
    // type chosen. Returns that editor's base page.
    store()->SetPartionList(partitions);
    ugcInfo u;
    u.type_id = -1;
    return OpenStored(AddArchive(u))->BasePage();
  }
  void TearDown() override {
    // The receiver owns the editors, so resetting it first deletes any still open before the base
    // TearDown destroys the store.
    receiver_.reset();
    EditorTest::TearDown();
  }

  UiEditArchive* OpenStored(qint64 id) {
    auto* editor = new UiEditArchive(receiver_.get());
    editor->LoadArchiveById(id);
    editor->ShowWithMask();
    return editor;
  }

  static ugcInfo Filled() {
    ugcInfo u;
    u.title = "  a title  ";
    u.type_id = 20;
    u.copyright = 2;
    u.refer = "sm 123 ";
    u.tag = {"one", "two"};
    u.description = "line one\nline two";
    u.cover_path = "/nowhere/cover.png";
    return u;
  }

  std::unique_ptr<SubmitReceiver> receiver_;
};

TEST_F(EditorWindowTest, OpenFlagLivesWithTheEditor) {
  const qint64 id = AddArchive(ugcInfo());
  QPointer<UiEditArchive> editor = OpenStored(id);
  EXPECT_TRUE(EditorOpenFlag);
  // The editor is a child of the receiver and opens at a fixed 630 by 615.
  EXPECT_EQ(editor->parentWidget(), receiver_.get());
  EXPECT_EQ(editor->size(), QSize(630, 615));
  // Closing through the button clears the flag at once, while the widget is deleted only when
  // deferred deletes run. The receiver is given the archive id on close.
  editor->CloseButton()->click();
  EXPECT_FALSE(EditorOpenFlag);
  editor_test::FlushDeletes();
  EXPECT_TRUE(editor.isNull());
  EXPECT_EQ(receiver_->ids, std::vector<qint64>{id});

  // A closed editor deleted after the next one opened leaves its flag.
  QPointer<UiEditArchive> first = OpenStored(id);
  // The first editor is closed but not yet deleted when a second one opens. Its later deletion
  // must not clear the flag that the second editor set.
  first->sltClose();
  auto* second = OpenStored(id);
  EXPECT_TRUE(EditorOpenFlag);
  editor_test::FlushDeletes();
  EXPECT_TRUE(first.isNull());
  EXPECT_TRUE(EditorOpenFlag);
  second->sltClose();
  EXPECT_FALSE(EditorOpenFlag);
}

// The editor opens over the middle of its main window, where the template
// popup is placed, wherever that window stands.
TEST_F(EditorWindowTest, OpensOverTheMiddleOfTheMainWindow) {
  receiver_->setGeometry(140, 90, 1030, 706);
  QPointer<UiEditArchive> editor = OpenStored(AddArchive(ugcInfo()));
  // The expected position is a fixed offset from the receiver's origin, so moving the main window
  // moves where the editor opens.
  EXPECT_EQ(editor->pos(), QPoint(140 + 195, 90 + 46));
  editor->sltClose();
  editor_test::FlushDeletes();
}

TEST_F(EditorWindowTest, StepsByState) {
  // For each state, the case says whether steps 2 and 3 count as reached, whether the editor opens
  // on the detail page, and whether the template button is enabled. Only kLocalArchiveState leaves
  // the later steps unreached and the template usable. State -2 opens on the base page; 0 and -30
  // open on the detail page.
  struct Case {
    int state;
    bool reached;
    bool on_detail;
    bool template_enabled;
  } const cases[] = {
      {kLocalArchiveState, false, false, true},
      {-2, true, false, false},
      {0, true, true, false},
      {-30, true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    ugcInfo u = Filled();
    u.state = c.state;
    QPointer<UiEditArchive> editor = OpenStored(AddArchive(u));
    EXPECT_EQ(editor->Step2Reached(), c.reached);
    EXPECT_EQ(editor->Step3Reached(), c.reached);
    EXPECT_EQ(editor->TemplateButton()->isEnabled(), c.template_enabled);
    EXPECT_EQ(editor->CurrentPage(),
              c.on_detail ? static_cast<QWidget*>(editor->DetailPage()) : editor->BasePage());
    if (!c.reached) {
      // Unreached steps: their buttons do nothing.
      editor->StepButton(2)->click();
      editor->StepButton(3)->click();
      EXPECT_EQ(editor->CurrentPage(), editor->BasePage());
      EXPECT_TRUE(editor->StepLabel(2)->styleSheet().contains("ID_STEP2_3"));
    }
    if (c.on_detail) {
      // Going back from the detail page shows the base page with the reprint radio and the first
      // partition button disabled.
      editor->StepButton(1)->click();
      EXPECT_EQ(editor->CurrentPage(), editor->BasePage());
      EXPECT_FALSE(editor->BasePage()->ReprintRadio()->isEnabled());
      EXPECT_FALSE(editor->BasePage()->PartionButtons()[0]->isEnabled());
    }
    editor->sltClose();
    editor_test::FlushDeletes();
  }
}

TEST_F(EditorWindowTest, BasePageChecks) {
  // Each case sets type, kind and source, presses Next, and expects either the detail page or the
  // base page with the named error. A source of blanks counts as empty; 80 characters pass while
  // 81 fail.
  struct Case {
    const char* name;
    int type_id;
    int copyright;
    QString refer;
    const char* kind_error;    // nullptr: none
    bool partion_error;
  } const cases[] = {
      {"complete self-made", 20, 1, "", nullptr, false},
      {"no partition", -1, 1, "", nullptr, true},
      {"no kind", 20, 0, "", "please select a type", false},
      {"reprint without source", 20, 2, "", "refer can't be empty", false},
      {"source of blanks", 20, 2, "   ", "refer can't be empty", false},
      {"source of 80", 20, 2, QString(80, 'r'), nullptr, false},
      {"source of 81", 20, 2, QString(81, 'r'), "the refer can't be longer than 80", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ugcInfo u;
    u.type_id = c.type_id;
    u.copyright = c.copyright;
    u.refer = c.refer.toStdString();
    auto* editor = OpenStored(AddArchive(u));
    UiEditBaseInfo* base = editor->BasePage();
    base->NextButton()->click();
    const bool passes = !c.kind_error && !c.partion_error;
    EXPECT_EQ(editor->CurrentPage(),
              passes ? static_cast<QWidget*>(editor->DetailPage()) : editor->BasePage());
    EXPECT_EQ(!base->KindError()->isHidden(), c.kind_error != nullptr);
    if (c.kind_error) {
      EXPECT_EQ(base->KindError()->text(), Zh("UiEditBaseInfo", c.kind_error));
    }
    EXPECT_EQ(!base->PartionError()->isHidden(), c.partion_error);
    if (c.partion_error) {
      EXPECT_EQ(base->PartionError()->text(), Zh("UiEditBaseInfo", "the partion can't be empty"));
      // Without a partition, nothing is chosen, so the label naming the chosen type stays empty.
      EXPECT_TRUE(base->ChosenLabel()->text().isEmpty());
    }
    editor->sltClose();
    editor_test::FlushDeletes();
  }
}

TEST_F(EditorWindowTest, PartitionPickerChoosesTheType) {
  auto* editor = OpenStored(AddArchive(ugcInfo()));
  UiEditBaseInfo* base = editor->BasePage();
  ASSERT_EQ(base->PartionButtons().size(), 2);
  // Emitting released() directly opens the picker for the first top-level partition, Music, which
  // lists its two types.
  base->PartionButtons()[0]->released();
  UiPartionDialog* popup = base->PartionPopup();
  ASSERT_NE(popup, nullptr);
  ASSERT_EQ(popup->Items().size(), 2);
  // The picker opens over the middle of the editor.
  EXPECT_TRUE(popup->isVisible());
  EXPECT_EQ(popup->pos(), QPoint(editor->x() + (editor->width() - popup->width()) / 2,
                                 editor->y() + (editor->height() - popup->height()) / 2));
  // Choosing type 33 closes the picker, records the type and labels it as "parent 〉child". The
  // chosen partition's button switches to the borderless style sheet.
  emit popup->sigPartionSelected(33);
  EXPECT_EQ(base->PartionPopup(), nullptr);
  EXPECT_EQ(base->TypeId(), 33);
  EXPECT_EQ(base->ChosenLabel()->text(), QStringLiteral("Music \u3009Reprint"));
  EXPECT_TRUE(base->PartionButtons()[0]->styleSheet().startsWith("QPushButton{border:none"));
  // A reprint-only type: "reprint" is forced and "make by self" disabled ...
  EXPECT_TRUE(base->ReprintRadio()->isChecked());
  EXPECT_FALSE(base->DiyRadio()->isEnabled());
  EXPECT_FALSE(base->SourceRow()->isHidden());
  // ... until a type outside the set is chosen; "reprint" stays checked.
  base->sltPartionSelected(40);
  EXPECT_TRUE(base->DiyRadio()->isEnabled());
  EXPECT_TRUE(base->ReprintRadio()->isChecked());
  EXPECT_EQ(base->ChosenLabel()->text(), QStringLiteral("Talk \u3009Chat"));
}

// A reprint-only type never ends up self-made, whatever kind the record
// held; other types keep their kind.
TEST_F(EditorWindowTest, ReprintOnlyTypes) {
  struct Case {
    int type_id;
    int copyright;
    const char* refer;
    int collected;  // copyright after collecting
    bool passes;
  } const cases[] = {
      {33, 1, "", 2, false},  {33, 2, "src", 2, true}, {33, 0, "", 2, false},
      {20, 1, "", 1, true},   {20, 2, "src", 2, true}, {147, 1, "src", 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.type_id) + "/" + std::to_string(c.copyright));
    ugcInfo u;
    u.type_id = c.type_id;
    u.copyright = c.copyright;
    u.refer = c.refer;
    const qint64 id = AddArchive(u);
    auto* editor = OpenStored(id);
    EXPECT_EQ(editor->BasePage()->CheckInfo(), c.passes);
    // CollectInfo(false) writes the pages back into the stored record, which is then read again by
    // id.
    editor->CollectInfo(false);
    EXPECT_EQ(store()->GetUgcInfo(id).copyright, c.collected);
    editor->sltClose();
    editor_test::FlushDeletes();
  }
}

TEST_F(EditorWindowTest, DetailPageChecksAndTheTallerEditor) {
  // Both sides of each limit are checked: a title of 80 and a description of 250 pass, while 81
  // and 251 fail. A title or description of blanks (" \n ") counts as empty. Each case has at most
  // one error, and the editor stays 615 tall.
  struct Case {
    const char* name;
    QString title;
    std::vector<std::string> tags;
    QString desc;
    const char* title_error;
    const char* desc_error;
    bool tag_error;
  } const cases[] = {
      {"complete", "t", {"a"}, "d", nullptr, nullptr, false},
      {"title of 80, desc of 250", QString(80, 't'), {"a"}, QString(250, 'd'), nullptr, nullptr,
       false},
      {"empty title", "", {"a"}, "d", "title can't be empty", nullptr, false},
      {"title of blanks", "   ", {"a"}, "d", "title can't be empty", nullptr, false},
      {"title of 81", QString(81, 't'), {"a"}, "d", "title lenth can't be longer than 80", nullptr,
       false},
      {"no tag", "t", {}, "d", nullptr, nullptr, true},
      {"empty desc", "t", {"a"}, " \n ", nullptr, "desc can't be empty", false},
      {"desc of 251", "t", {"a"}, QString(251, 'd'), nullptr,
       "desc lenth can't be longer than 250", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ugcInfo u;
    u.state = 0;  // opens on the detail page
    u.title = c.title.toStdString();
    u.tag = c.tags;
    u.description = c.desc.toStdString();
    auto* editor = OpenStored(AddArchive(u));
    UiEditDetailInfo* detail = editor->DetailPage();
    ASSERT_EQ(editor->CurrentPage(), detail);
    const bool passes = !c.title_error && !c.desc_error && !c.tag_error;
    EXPECT_EQ(detail->CheckInfo(), passes);
    EXPECT_EQ(!detail->TitleError()->isHidden(), c.title_error != nullptr);
    if (c.title_error) {
      EXPECT_EQ(detail->TitleError()->text(), Zh("UiEditDetailInfo", c.title_error));
    }
    EXPECT_EQ(!detail->DescError()->isHidden(), c.desc_error != nullptr);
    if (c.desc_error) {
      EXPECT_EQ(detail->DescError()->text(), Zh("UiEditDetailInfo", c.desc_error));
    }
    UiErrorLabel* tag_error = detail->TagBox()->ErrorLine();
    EXPECT_EQ(!tag_error->isHidden(), c.tag_error);
    if (c.tag_error) {
      EXPECT_EQ(tag_error->text(), Zh("UiLabelWidget", "the label can't be empty"));
    }
    EXPECT_EQ(editor->height(), 615);
    editor->sltClose();
    editor_test::FlushDeletes();
  }

  // All three errors at once: the editor grows; one fixed: back again.
  ugcInfo u;
  // An empty record has an empty title, no tags and an empty description. Pressing Next shows all
  // three errors and the editor grows from 615 to 653. Typing a title clears one error and the
  // height returns to 615.
  u.state = 0;
  auto* editor = OpenStored(AddArchive(u));
  editor->DetailPage()->NextButton()->click();
  EXPECT_EQ(editor->height(), 653);
  EXPECT_EQ(editor->CurrentPage(), editor->DetailPage());
  editor->DetailPage()->TitleEdit()->SetText(QStringLiteral("typed"));
  EXPECT_EQ(editor->height(), 615);
  // The tag hint counts down.
  EXPECT_TRUE(editor->DetailPage()->TagHint()->text().contains(QLatin1String(">10<")) ||
              editor->DetailPage()->TagHint()->text().contains(QLatin1String("10")));
}

TEST_F(EditorWindowTest, TenTagsFitInATallerEditor) {
  ugcInfo u = Filled();
  u.state = 0;
  u.tag.clear();
  // Ten 20-character tags, from "aaa…" to "jjj…", leave the hint showing 0. Every chip lies inside
  // the input, and the editor grows past 615.
  for (int i = 0; i < 10; ++i) u.tag.push_back(std::string(20, static_cast<char>('a' + i)));
  auto* editor = OpenStored(AddArchive(u));
  UiEditDetailInfo* detail = editor->DetailPage();
  UiLabelInputLayout* input = detail->TagBox()->Input();
  ASSERT_EQ(input->Items().size(), 10);
  EXPECT_TRUE(detail->TagHint()->text().contains(QLatin1String("0")));
  for (auto* chip : input->Items()) EXPECT_TRUE(input->rect().contains(chip->geometry()));
  // The buttons under the tags stay inside the editor.
  const QPoint next = detail->NextButton()->mapTo(editor, QPoint(0, 0));
  EXPECT_LE(next.y() + detail->NextButton()->height(), editor->height());
  EXPECT_GT(editor->height(), 615);
}

// Opening and closing changes nothing of a stored archive the user did not
// touch, even when the event list is empty or lacks the archive's event.
TEST_F(EditorWindowTest, OpenAndCloseLeavesTheRecordAsItWas) {
  // Five records: a filled reprint; a self-made one in event 7; the same in event 99, which no
  // list names; an empty record; and a submitted one with an aid and the auto-submit mark. Each is
  // checked once with an empty event list and once with a list naming only event 7.
  std::vector<ugcInfo> records;
  ugcInfo reprint = Filled();
  records.push_back(reprint);
  ugcInfo own = Filled();
  own.copyright = 1;
  own.mission_id = 7;
  own.refer = "";
  records.push_back(own);
  ugcInfo unknown_event = own;
  unknown_event.mission_id = 99;
  records.push_back(unknown_event);
  records.push_back(ugcInfo());
  ugcInfo submitted = Filled();
  submitted.state = -30;
  submitted.aid = 777;
  submitted.is_conform_autoSubmit = true;
  records.push_back(submitted);

  for (bool with_events : {false, true}) {
    store()->SetMissionList(with_events ? std::vector<missionInfo>{{7, "event seven"}}
                                        : std::vector<missionInfo>{});
    for (const ugcInfo& record : records) {
      const qint64 id = AddArchive(record);
      // The stored record is dumped before opening. After closing by button and deletion, it must
      // dump to the same text.
      const std::string before = Dump(store()->GetUgcInfo(id));
      auto* editor = OpenStored(id);
      editor->CloseButton()->click();
      editor_test::FlushDeletes();
      EXPECT_EQ(Dump(store()->GetUgcInfo(id)), before) << with_events;
    }
  }
}

TEST_F(EditorWindowTest, TemplateFillsThePagesAndTheStoreOnCollect) {
  templateInfo t;
  // The template names type 40 under Talk, with arctype 1. The archive is self-made and belongs to
  // event 7.
  t.tid = 9;
  t.name = "mine";
  t.title = "template title";
  t.tags = {"x", "y"};
  t.description = "template desc";
  t.arctype = 1;
  t.type_id = 40;
  store()->SetTemplateList({t});
  store()->SetMissionList({{7, "event seven"}});
  ugcInfo u = Filled();
  u.copyright = 1;
  u.mission_id = 7;
  const qint64 id = AddArchive(u);
  auto* editor = OpenStored(id);
  editor->BasePage()->NextButton()->click();
  ASSERT_EQ(editor->CurrentPage(), editor->DetailPage());

  editor->TemplateButton()->click();
  ASSERT_NE(editor->TemplatePopup(), nullptr);
  EXPECT_EQ(editor->TemplatePopup()->size(), QSize(100, 115));
  // Applying the first tile closes the popup and switches to the base page. It fills the title,
  // tags and type, while the event choice becomes -1.
  editor->TemplatePopup()->TileButtons()[0]->click();
  EXPECT_EQ(editor->TemplatePopup(), nullptr);
  EXPECT_EQ(editor->CurrentPage(), editor->BasePage());
  EXPECT_EQ(editor->DetailPage()->TitleEdit()->Text(), QStringLiteral("template title"));
  EXPECT_EQ(editor->DetailPage()->TagBox()->GetTags(), t.tags);
  EXPECT_EQ(editor->BasePage()->TypeId(), 40);
  EXPECT_EQ(editor->BasePage()->EventCombo()->currentData().toInt(), -1);
  // The store changes only when the editor collects.
  EXPECT_EQ(store()->GetUgcInfo(id).title, u.title);
  // Only now is the record rewritten: title, tags, description, type and event come from the
  // template, while the cover path stays as stored.
  editor->CollectInfo(false);
  const ugcInfo stored = store()->GetUgcInfo(id);
  EXPECT_EQ(stored.title, "template title");
  EXPECT_EQ(stored.tag, t.tags);
  EXPECT_EQ(stored.description, "template desc");
  EXPECT_EQ(stored.copyright, 1);
  EXPECT_EQ(stored.type_id, 40);
  EXPECT_EQ(stored.mission_id, -1);
  EXPECT_EQ(stored.cover_path, u.cover_path);

  // The button toggles the popup.
  editor->TemplateButton()->click();
  EXPECT_NE(editor->TemplatePopup(), nullptr);
  editor->TemplateButton()->click();
  EXPECT_EQ(editor->TemplatePopup(), nullptr);
}

TEST_F(EditorWindowTest, SubmittingACompleteStoredArchive) {
  ugcInfo u = Filled();
  const qint64 id = AddArchive(u);
  QPointer<UiEditArchive> editor = OpenStored(id);
  // On a record that passes every check, sltSubmit hands the id to the receiver, sets
  // is_conform_autoSubmit in the store, clears the editor flag and schedules the editor's
  // deletion.
  editor->sltSubmit();
  EXPECT_EQ(receiver_->ids, std::vector<qint64>{id});
  EXPECT_TRUE(store()->GetUgcInfo(id).is_conform_autoSubmit);
  EXPECT_FALSE(EditorOpenFlag);
  editor_test::FlushDeletes();
  EXPECT_TRUE(editor.isNull());
}

TEST_F(EditorWindowTest, SubmittingAnIncompleteArchiveShowsItsFirstError) {
  ugcInfo u = Filled();
  u.description = "";
  const qint64 id = AddArchive(u);
  QPointer<UiEditArchive> editor = OpenStored(id);
  // The empty description fails the detail check, so nothing reaches the receiver. One confirm
  // dialog under the editor shows the incomplete-archive message, and the editor stays open on the
  // detail page with the description error shown.
  editor->sltSubmit();
  EXPECT_TRUE(receiver_->ids.empty());
  EXPECT_TRUE(receiver_->records.empty());
  ASSERT_FALSE(editor.isNull());
  EXPECT_TRUE(editor->isVisible());
  const auto dialogs = editor->findChildren<UiConfirmDialog*>();
  ASSERT_EQ(dialogs.size(), 1);
  EXPECT_EQ(dialogs[0]->MessageLabel()->text(),
            Zh("UiEditArchive", "the archive info is not complete"));
  EXPECT_EQ(editor->CurrentPage(), editor->DetailPage());
  EXPECT_FALSE(editor->DetailPage()->DescError()->isHidden());
  // The mark stays set in the store.
  EXPECT_TRUE(store()->GetUgcInfo(id).is_conform_autoSubmit);
}

TEST_F(EditorWindowTest, ServerOnlyArchiveTravelsAsARecord) {
  ugcInfo u = Filled();
  u.state = -2;
  u.aid = 4242;
  u.description = "";  // no completeness test for these
  std::vector<ugcInfo> updates;
  // Each call builds a fresh editor from the in-memory record u, not from the store, and collects
  // every sigUpdateInfo it emits.
  auto open = [&] {
    auto* editor = new UiEditArchive(receiver_.get());
    editor->LoadArchiveInfo(u);
    QObject::connect(editor, qOverload<ugcInfo>(&UiEditArchive::sigUpdateInfo),
                     [&](const ugcInfo& info) { updates.push_back(info); });
    editor->ShowWithMask();
    return editor;
  };
  UiEditArchive* editor = open();
  editor->DetailPage()->TitleEdit()->SetText(QStringLiteral("changed"));
  // Closed without submitting: nothing goes to the site, and the details
  // keep showing the archive as the site has it (no typed title).
  editor->sltClose();
  EXPECT_TRUE(receiver_->ids.empty());
  EXPECT_TRUE(receiver_->records.empty());
  EXPECT_TRUE(updates.empty());
  editor_test::FlushDeletes();

  // The second editor starts again from u, so the submitted record carries the original title and
  // aid 4242. It reaches the receiver as a whole record rather than as an id.
  editor = open();
  editor->sltSubmit();
  ASSERT_EQ(receiver_->records.size(), 1u);
  EXPECT_EQ(receiver_->records[0].aid, 4242);
  EXPECT_EQ(receiver_->records[0].title, u.title);
}

TEST_F(EditorWindowTest, ThirdStepHoldsTheCoverAndSubmits) {
  ugcInfo u = Filled();
  const qint64 id = AddArchive(u);
  QPointer<UiEditArchive> editor = OpenStored(id);
  UiEditCoverInfo* cover = editor->CoverPage();
  ASSERT_NE(cover, nullptr);
  // Next on both pages reaches the cover page and marks step 3 as reached.
  editor->BasePage()->NextButton()->click();
  editor->DetailPage()->NextButton()->click();
  EXPECT_EQ(editor->CurrentPage(), cover);
  EXPECT_TRUE(editor->Step3Reached());
  EXPECT_TRUE(editor->StepLabel(3)->styleSheet().contains("ID_STEP3_1"));
  cover->LastStepButton()->click();
  EXPECT_EQ(editor->CurrentPage(), editor->DetailPage());

  // The step-3 button runs the detail check first.
  editor->DetailPage()->TitleEdit()->SetText(QString());
  editor->StepButton(3)->click();
  EXPECT_EQ(editor->CurrentPage(), editor->DetailPage());
  EXPECT_FALSE(editor->DetailPage()->TitleError()->isHidden());
  editor->DetailPage()->TitleEdit()->SetText(QStringLiteral("back"));
  editor->StepButton(3)->click();
  EXPECT_EQ(editor->CurrentPage(), cover);

  // No picture cut: the stored cover stays; submit goes to the main window.
  cover->SubmitButton()->click();
  EXPECT_EQ(receiver_->ids, std::vector<qint64>{id});
  EXPECT_EQ(store()->GetUgcInfo(id).cover_path, u.cover_path);
  EXPECT_EQ(store()->GetUgcInfo(id).title, "back");
}

TEST_F(EditorWindowTest, PartitionButtonsMakeRowsOfSevenAndHighlightByName) {
  std::vector<partionInfo> list;
  // Eight partitions, each with one child (ids 100 to 107); the eighth is named "P0", like the
  // first. Buttons run seven to a row, so button 6 shares the first row and button 7 starts the
  // second row under button 0.
  for (int i = 0; i < 8; ++i) {
    partionInfo p{i + 1, i == 7 ? "P0" : "P" + std::to_string(i), "", {}};
    p.children = {{100 + i, "child", ""}};
    list.push_back(p);
  }
  UiEditBaseInfo* base = OpenWithoutType(list);
  ASSERT_EQ(base->PartionButtons().size(), 8);
  EXPECT_EQ(base->PartionButtons()[6]->y(), base->PartionButtons()[0]->y());
  EXPECT_GT(base->PartionButtons()[7]->y(), base->PartionButtons()[0]->y());
  EXPECT_EQ(base->PartionButtons()[7]->x(), base->PartionButtons()[0]->x());
  // No type: the hint shows and the check asks for a partition.
  EXPECT_FALSE(base->PartionHint()->isHidden());
  EXPECT_TRUE(base->SelectedRow()->isHidden());
  // Two top-level partitions of the same name are highlighted together.
  base->sltPartionSelected(100);
  EXPECT_TRUE(base->PartionButtons()[0]->styleSheet().startsWith("QPushButton{border:none"));
  EXPECT_TRUE(base->PartionButtons()[7]->styleSheet().startsWith("QPushButton{border:none"));
  EXPECT_FALSE(base->PartionButtons()[1]->styleSheet().startsWith("QPushButton{border:none"));
}

// A partition name from the site with "&" shows the "&" (no shortcut letter)
// and still opens its own children and lights up when one is chosen.
TEST_F(EditorWindowTest, PartitionNamesWithAnAmpersandShowAsTheyAre) {
  std::vector<partionInfo> list = {{1, "Film & TV", "", {{101, "Trailers", ""}}},
                                   {2, "R&B", "", {{102, "Soul", ""}}}};
  UiEditBaseInfo* base = OpenWithoutType(list);
  ASSERT_EQ(base->PartionButtons().size(), 2);
  // Each "&" is doubled in the button text, so Qt shows it literally and sets no shortcut. The
  // popup title and the chosen label show a single "&".
  for (QPushButton* button : base->PartionButtons()) {
    EXPECT_TRUE(button->shortcut().isEmpty()) << button->text().toStdString();
    EXPECT_TRUE(button->text().contains(QLatin1String("&&"))) << button->text().toStdString();
  }
  base->PartionButtons()[1]->released();
  UiPartionDialog* popup = base->PartionPopup();
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->TitleLabel()->text(), QStringLiteral("R&B"));
  ASSERT_EQ(popup->Items().size(), 1);
  emit popup->sigPartionSelected(102);
  EXPECT_EQ(base->TypeId(), 102);
  EXPECT_EQ(base->ChosenLabel()->text(), QStringLiteral("R&B \u3009Soul"));
  EXPECT_TRUE(base->PartionButtons()[1]->styleSheet().startsWith("QPushButton{border:none"));
  EXPECT_FALSE(base->PartionButtons()[0]->styleSheet().startsWith("QPushButton{border:none"));
}

TEST_F(EditorWindowTest, PressesOutsideTheTemplatePopupCloseIt) {
  // One template exists, so the popup has something to list and can open.
  store()->SetTemplateList({templateInfo{1, "t", "", {}, "", 1, 20}});
  auto* editor = OpenStored(AddArchive(ugcInfo()));
  editor->TemplateButton()->click();
  ASSERT_NE(editor->TemplatePopup(), nullptr);
  // A press on the base page.
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(-5000, -5000),
                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(editor->BasePage(), &press);
  EXPECT_EQ(editor->TemplatePopup(), nullptr);
  // A left press on the editor's own background outside the popup.
  editor->TemplateButton()->click();
  ASSERT_NE(editor->TemplatePopup(), nullptr);
  QApplication::sendEvent(editor, &press);
  EXPECT_EQ(editor->TemplatePopup(), nullptr);
}

}  // namespace
