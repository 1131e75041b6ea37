// Pictures of the archive editor: its steps filled and with their errors,
// the partition and template pickers, the tag input and the part editor.
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

#include "Screens.h"
#include "editor/UiEditArchive.h"
#include "editor/UiEditBaseInfo.h"
#include "editor/UiEditDetailInfo.h"
#include "editor/UiEditVideoDialog.h"
#include "editor/UiLabelWidget.h"
#include "editor/UiPartionDialog.h"
#include "editor/UiTemplateDialog.h"
#include "foundation/ArchiveStore.h"
#include "widgets/UiConfirmDialog.h"
#include "widgets/UiExtendLineEdit.h"
#include "widgets/UiExtendTextEdit.h"

namespace {

// Returns the UTF-8 bytes as they are, for the archive fields that are std::string rather than
// QString.
std::string U8(const char* utf8) { return utf8; }

// The server lists an editor is built from.
void FillStore(int templates) {
  // Each call hands the store a fresh partition list, mission list and template list, so a screen
  // that calls it with another count sees that count.
  ArchiveStore* store = ArchiveStore::GetInstance();
  const char* const names[] = {"动画", "番剧", "音乐", "舞蹈", "游戏", "科技", "生活", "鬼畜",
                               "时尚", "娱乐", "影视"};
  // Builds eleven partitions with ids 1 to 11, each with four children; a child's id is the
  // parent's id times ten plus its place, so partition 3 gets children 30, 31, 32 and 33.
  std::vector<partionInfo> partitions;
  int id = 1;
  for (const char* name : names) {
    partionInfo p;
    p.id = id++;
    p.name = name;
    for (int i = 0; i < 4; ++i) {
      subPartionInfo child;
      child.id = p.id * 10 + i;
      child.name = std::string(name) + "·" + std::to_string(i + 1);
      // Only the second child of each partition (i == 1) has no description, so the pictures show
      // a child without one.
      child.description = i == 1 ? "" : "与" + std::string(name) + "相关的原创或转载视频，包括剪辑、翻唱与现场记录";
      p.children.push_back(child);
    }
    partitions.push_back(p);
  }
  partitions[2].children[0].id = 31;
  store->SetPartionList(partitions);
  store->SetMissionList({{7, U8("夏日摄影大赛")}, {8, U8("新人投稿计划")}});
  std::vector<templateInfo> list;
  const char* const template_names[] = {"weekly", "翻唱模板（带伴奏出处）", "<i>游戏实况</i>"};
  // The count may be zero. Names repeat every three through i % 3 and tids count from 100, so
  // seven templates run from 100 to 106, and the seventh (i = 6) is named "weekly" again.
  for (int i = 0; i < templates; ++i) {
    templateInfo t;
    t.tid = 100 + i;
    t.name = template_names[i % 3];
    list.push_back(t);
  }
  store->SetTemplateList(list);
}

ugcInfo FilledArchive() {
  ugcInfo u;
  u.title = U8("周末骑行记录：沿着海岸线一路向南");
  u.type_id = 31;
  u.copyright = 2;
  u.refer = U8("https://example.com/video/sm123456");
  u.tag = {U8("骑行"), U8("海岸线"), U8("Vlog"), U8("a<b>")};
  u.description = U8("第十二期，从城北出发，沿着海岸线骑行六十公里。\n背景音乐见视频末尾。");
  return u;
}

// The store is filled before the editor is built, so the editor is made against three templates
// and the partitions above. It has no parent and is shown as its own window.
UiEditArchive* Editor(const ugcInfo& info) {
  FillStore(3);
  auto* editor = new UiEditArchive(nullptr);
  editor->LoadArchiveInfo(info);
  return editor;
}

Screen step1("editor_step1_base", [] { return Editor(FilledArchive()); });

// A default ugcInfo leaves the base fields empty, so clicking Next makes the base page check them.
Screen step1_errors("editor_step1_base_errors", [] {
  ugcInfo empty;
  auto* editor = Editor(empty);
  editor->BasePage()->NextButton()->click();
  return editor;
});

Screen step1_reprint_error("editor_step1_base_source_error", [] {
  ugcInfo u = FilledArchive();
  u.refer = "";
  auto* editor = Editor(u);
  editor->BasePage()->NextButton()->click();
  return editor;
});

Screen step2("editor_step2_detail", [] {
  auto* editor = Editor(FilledArchive());
  editor->sltToDetailInfo();
  return editor;
});

Screen step2_errors("editor_step2_detail_errors", [] {
  ugcInfo u;
  u.type_id = 31;
  u.copyright = 1;
  auto* editor = Editor(u);
  editor->sltToDetailInfo();
  editor->DetailPage()->NextButton()->click();
  return editor;
});

Screen step2_ten_tags("editor_step2_ten_tags", [] {
  ugcInfo u = FilledArchive();
  u.tag = {U8("骑行"), U8("海岸线"), U8("周末"), U8("Vlog"), U8("风景"),
           U8("公路车装备与保养经验分享"), U8("长途骑行"), U8("日落"), U8("海边"), U8("第十二期")};
  auto* editor = Editor(u);
  editor->sltToDetailInfo();
  return editor;
});

Screen step2_disabled_base("editor_step1_read_only", [] {
  ugcInfo u = FilledArchive();
  u.state = 0;
  auto* editor = Editor(u);
  editor->sltToBaseInfo();
  return editor;
});

Screen partion_picker("editor_partion_picker", [] {
  // The dialog is built with 31, which is also the id of the first item added; item 33 has an
  // empty description.
  auto* dialog = new UiPartionDialog(31);
  dialog->SetTitle(QString::fromUtf8("音乐"));
  dialog->AddItem(31, QString::fromUtf8("原创音乐"), QString::fromUtf8("原创歌曲及纯音乐，包括改编、重编曲及remix"));
  dialog->AddItem(32, QString::fromUtf8("翻唱"), QString::fromUtf8("对曲目的人声再演绎视频"));
  dialog->AddItem(33, QString::fromUtf8("演奏"), QString());
  dialog->AddItem(34, QString::fromUtf8("音乐现场"), QString::fromUtf8(
      "音乐表演的实况视频，包括官方/个人拍摄的综艺节目、音乐剧、音乐节、演唱会、打歌舞台现场"));
  return dialog;
});

Screen template_picker("editor_template_picker", [] {
  // The three template pickers differ only in the count passed to FillStore: 3, 0 and 7.
  FillStore(3);
  return new UiTemplateDialog;
});

Screen template_picker_empty("editor_template_picker_empty", [] {
  FillStore(0);
  return new UiTemplateDialog;
});

Screen template_picker_seven("editor_template_picker_seven", [] {
  FillStore(7);
  return new UiTemplateDialog;
});

Screen part_editor("editor_part_editor", [] {
  auto* dialog = new UiEditVideoDialog(nullptr);
  dialog->SetHeader(-1, U8("周末骑行记录：沿着海岸线一路向南"), QStringLiteral("P2"));
  videoInfo part;
  part.eptitle = U8("第二段：海边公路");
  part.description = U8("从灯塔到渔港的一段，风很大。");
  dialog->SetVideoInfo(-1, part);
  return dialog;
});

Screen part_editor_errors("editor_part_editor_errors", [] {
  auto* dialog = new UiEditVideoDialog(nullptr);
  dialog->SetHeader(5, U8("一个很长很长的稿件标题，长到要在五百像素的地方被截断，后面跟着分P的标记，看看它是否跟随"),
                    QStringLiteral("P12"));
  videoInfo part;
  // The part title is 81 characters and the description 251, filled with single letters.
  part.eptitle = std::string(81, 'x');
  part.description = std::string(251, 'y');
  dialog->SetVideoInfo(-1, part);
  return dialog;
});

}  // namespace

namespace {

Screen step3("editor_step3_cover", [] {
  auto* editor = Editor(FilledArchive());
  editor->sltToCoverInfo();
  return editor;
});

Screen submit_incomplete("editor_step3_submit_incomplete", [] {
  auto* dialog = new UiConfirmDialog;
  // The message is looked up with UiEditArchive as its context, the class that shows it.
  dialog->SetText(Tr("UiEditArchive", "the archive info is not complete"));
  return dialog;
});

}  // namespace
