/*
 * Shows one site archive in detail: its cover, id and title, state and reject reason, four
 * statistics counts, and its parts in a UiUploadedVideoScrollWidget. LoadArchive resets the record
 * from a grid tile and asks the site for the archive view and the statistics; the answers come
 * back as window messages, and HandleWindowMessage routes each one to OnArchiveView, OnStatistics
 * or OnArchiveDeleted. Each view request is stamped with the part list's order state, and an
 * answer is dropped when a later request is still running or was already shown, or asked again
 * when the user's part order changed after the stamp. Editing stays off until a view arrives, and
 * again after each reload until the next view.
 */
#include "lists/UiUploadedVideoInfoWidget.h"

#include <QFile>
#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStringList>

#include <algorithm>

#include <nlohmann/json.hpp>

#include "editor/UiEditArchive.h"
#include "foundation/ArchiveStates.h"
#include "foundation/EditorOpenFlag.h"
#include "foundation/TaskResult.h"
#include "widgets/HeldArchiveNotice.h"
#include "widgets/CheckedConnect.h"
#include "lists/UiPicLabel.h"
#include "lists/UiUploadedVideoScrollWidget.h"
#include "platform/Logging.h"
#include "server/endpoints/DelVideoTask.h"
#include "server/endpoints/GetUgcInfoTask.h"
#include "server/endpoints/GetVideoStatTask.h"
#include "server/endpoints/JsonFields.h"
#include "server/endpoints/PictureFileName.h"
#include "server/transport/ServerSettings.h"
#include "server/tasks/TaskMessages.h"
#include "widgets/ElideText.h"
#include "widgets/UiConfirmDialog.h"

namespace {

const char kDefaultCover[] = ":/ID_DEFAULT_VIDEO";
// Height set before parts are added; sltAddItem and sltDelItem then change it by kRowStep (48) per
// part row.
constexpr int kViewHeight = 191;
constexpr int kRowStep = 48;

// %1 takes the icon's resource path, and the 14 px left padding leaves room for that icon.
const char kStatStyle[] =
    "QLabel{background-image:url(%1);background-repeat:no-repeat;color:#99a2aa;font-size:12px;"
    "padding:0 0 3px 14px;}";
const char kEditStyle[] =
    "QPushButton{border:1px;background:#ff709f;border-radius:4px;color:#ffffff;font-size:12px}"
    "QPushButton:hover{border:1px;background:#ff85ad;border-radius:4px;color:#ffffff;font-size:12px}"
    "QPushButton:disabled{border:1px solid #ebecef;background:#fbfbfc;border-radius:4px;"
    "color:#ccd0d7;font-size:12px}";
const char kDeleteStyle[] =
    "QPushButton{border:none;background-image:url(:/ID_ICON_DELETE);background-repeat:no-repeat;}"
    "QPushButton:hover{border:none;background-image:url(:/ID_ICON_DELETE_HOVER);"
    "background-repeat:no-repeat;}";

// Plain text format makes titles and reasons from the site show literally, never as rich text.
QLabel* MakeLabel(QWidget* parent, int x, int y, int width, int height, const QString& style) {
  auto* label = new QLabel(parent);
  label->setGeometry(x, y, width, height);
  label->setTextFormat(Qt::PlainText);
  label->setStyleSheet(style);
  return label;
}

QLabel* MakeStatLabel(QWidget* parent, int x, int y, int width, const char* icon) {
  // Every statistics label is 14 px high and starts at "0".
  QLabel* label = MakeLabel(parent, x, y, width, 14, QString::fromLatin1(kStatStyle).arg(QLatin1String(icon)));
  label->setText(QStringLiteral("0"));
  return label;
}

// The statistics labels' text starts after their 14 px icon, and keeps a
// few pixels off the next label's icon.
constexpr int kStatIconRoom = 14;
constexpr int kStatGap = 4;

// A count as the statistics label can hold it: in full when it fits, else
// in ten-thousands (万) or hundred-millions (亿), with one decimal if that fits.
QString CountText(QLabel* label, long long count) {
  // Polishing first applies the style sheet's 12 px font before it is measured.
  label->ensurePolished();
  const QFontMetrics metrics(label->font());
  // The 77 px views label leaves 77 - 14 - 4 = 59 px for its text.
  const int room = label->width() - kStatIconRoom - kStatGap;
  QStringList candidates{QString::number(count)};
  const struct {
    long long unit;
    QChar name;
  } units[] = {{100000000LL, QChar(0x4ebf)}, {10000LL, QChar(0x4e07)}};
  // Only the largest unit the count reaches is tried: 123456 gives the candidates "123456", then
  // "12.3" and "12", each followed by the ten-thousands sign, and the first one that fits is used.
  for (const auto& unit : units) {
    if (count < unit.unit) continue;
    const double value = static_cast<double>(count) / static_cast<double>(unit.unit);
    candidates << QString::number(value, 'f', 1) + unit.name
               << QString::number(static_cast<long long>(value)) + unit.name;
    break;
  }
  for (const QString& text : candidates)
    if (metrics.horizontalAdvance(text) <= room) return text;
  // When even the shortest candidate is too wide, it is cut with an ellipsis.
  return metrics.elidedText(candidates.last(), Qt::ElideRight, room);
}

QString StateText(int state) { return QString::fromStdWString(ArchiveStateTextOf(state)); }

// Splits at every comma and keeps empty pieces: "a,,b" gives "a", "", "b", "a," gives "a", "", and
// "" gives one empty tag.
std::vector<std::string> SplitTags(const std::string& text) {
  std::vector<std::string> tags;
  std::string::size_type start = 0;
  for (;;) {
    const std::string::size_type comma = text.find(',', start);
    tags.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return tags;
}

}  // namespace

UiUploadedVideoInfoWidget::UiUploadedVideoInfoWidget(QWidget* parent) : QWidget(parent) {
  // Closing the widget also deletes it.
  setAttribute(Qt::WA_DeleteOnClose);
  setFixedWidth(813);

  cover_label_ = new UiPicLabel(this);
  cover_label_->setGeometry(15, 15, 161, 100);
  cover_label_->setStyleSheet(QStringLiteral("QLabel{border:none;border-radius:5px;background:#ffffff;}"));

  // The first text only gives the button an initial size; LoadArchive sets the real id and resizes
  // it.
  avid_button_ = new QPushButton(QStringLiteral("av10492"), this);
  avid_button_->setStyleSheet(QStringLiteral(
      "QPushButton{border:none;background:transparent;color:#f25f8e;font-size:14px;}"));
  avid_button_->move(186, 21);
  avid_button_->setFixedHeight(18);
  avid_button_->adjustSize();

  // The title starts 3 px after the id button's right edge, and LoadArchive repeats this after
  // each id change.
  title_label_ = MakeLabel(this, avid_button_->x() + avid_button_->width() + 3, 21, 0, 18,
                           QStringLiteral("QLabel{color:#222222;font-size:14px}"));
  title_label_->setMaximumWidth(500);

  delete_button_ = new QPushButton(this);
  delete_button_->setGeometry(782, 14, 14, 16);
  delete_button_->setCursor(Qt::PointingHandCursor);
  delete_button_->setStyleSheet(QLatin1String(kDeleteStyle));

  time_label_ = MakeLabel(this, 186, 55, 120, 14,
                          QStringLiteral("QLabel{border:none;color:#6d757a;font-size:12px}"));
  // Wide enough for a whole time ("2026-12-15 00:03:59") in the label's font.
  time_label_->ensurePolished();
  time_label_->setFixedWidth(
      std::max(120, time_label_->fontMetrics().horizontalAdvance(QStringLiteral("0000-00-00 00:00:00")) + 1));
  // A 1 px vertical divider between the time and the state.
  MakeLabel(this, 319, 48, 1, 26,
            QStringLiteral("QLabel{border:none;border-left:1px solid #dddfe4;min-height:26px;}"));
  reviewing_label_ = MakeLabel(
      this, 332, 55, 160, 14,
      QStringLiteral("QLabel{background-image:url(:/ID_ICON_REVIEW);background-repeat:no-repeat;"
                     "color:#00a1d6;font-size:12px;padding-left:14px}"));
  failed_label_ = MakeLabel(
      this, 332, 55, 240, 14,
      QStringLiteral("QLabel{background-image:url(:/ID_ICON_ERROR_NORMAL);background-repeat:no-repeat;"
                     "color:#e50c0c;font-size:12px;padding-left:14px}"));
  failed_label_->hide();
  // x is 0 because ShowArchiveView places this label after the text of the visible state label.
  reason_label_ = MakeLabel(
      this, 0, 55, 240, 14,
      QStringLiteral("QLabel{color:#e50c0c;font-size:12px;padding-left:14px}QToolTip{border:1px solid "
                     "#ccd0d7;border-radius:2px;background:white;font-size:12px}"));
  reason_label_->hide();

  // Two columns of counts: views and danmaku at y 73, coins and replies at y 104.
  views_label_ = MakeStatLabel(this, 661, 73, 77, ":/ID_ICON_BOFANG");
  danmaku_label_ = MakeStatLabel(this, 738, 73, 66, ":/ID_ICON_DANMU");
  coins_label_ = MakeStatLabel(this, 661, 104, 77, ":/ID_ICON_YINGBI");
  replies_label_ = MakeStatLabel(this, 738, 104, 66, ":/ID_ICON_COMMENT");

  edit_button_ = new QPushButton(tr("edit the video's info"), this);
  edit_button_->setGeometry(186, 87, 106, 28);
  edit_button_->setCursor(Qt::PointingHandCursor);
  edit_button_->setStyleSheet(QLatin1String(kEditStyle));

  MakeLabel(this, 15, 130, 778, 1,
            QStringLiteral("QLabel{border:none;border-top:1px solid #dddfe4;min-width:778px;}"));

  // Part rows start at y 130, on the 1 px divider line.
  part_list_ = new UiUploadedVideoScrollWidget(this);
  part_list_->move(5, 130);

  connect(delete_button_, &QPushButton::clicked, this,
          &UiUploadedVideoInfoWidget::sltDeleteArchiveConfirm);
  connect(edit_button_, &QPushButton::clicked, this, &UiUploadedVideoInfoWidget::sltEditItem);
  connect(part_list_, &UiUploadedVideoScrollWidget::sigAddItem, this,
          &UiUploadedVideoInfoWidget::sltAddItem);
  connect(part_list_, &UiUploadedVideoScrollWidget::sigDelItem, this,
          &UiUploadedVideoInfoWidget::sltDelItem);
  connect(part_list_, &UiUploadedVideoScrollWidget::sigReload, this,
          &UiUploadedVideoInfoWidget::sltReload);
  // Once a part order sent to the site has settled, a view held back for it is asked again.
  connect(part_list_, &UiUploadedVideoScrollWidget::sigOrderSettled, this,
          &UiUploadedVideoInfoWidget::OnOrderSettled);
  connect(this, &UiUploadedVideoInfoWidget::sigAbleToEdit, part_list_,
          &UiUploadedVideoScrollWidget::sltAbleToEdit);
  // Without a parent, window() is the widget itself, so the reload connection is skipped.
  QWidget* main_window = window();
  if (main_window != this)
    ConnectChecked(main_window, SIGNAL(sigReload()), this, SLOT(sltReload()));

  // Nothing to act on until an archive's view has arrived.
  EnableActions(false);
}

UiUploadedVideoInfoWidget::~UiUploadedVideoInfoWidget() = default;

// Delete needs only an arrived view; edit and the part list also need a state outside
// LockedStates. texts_stale_ is cleared on every call, so the first view after a reload lifts the
// reload lock.
void UiUploadedVideoInfoWidget::EnableActions(bool view_arrived) {
  view_arrived_ = view_arrived;
  texts_stale_ = false;
  const bool editable = view_arrived && !LockedStates.count(tile_.state);
  delete_button_->setEnabled(view_arrived);
  edit_button_->setEnabled(editable);
  emit sigAbleToEdit(editable);
}

void UiUploadedVideoInfoWidget::LoadArchive(const PresentationInfo& info) {
  // The rows go first: a part order still sliding into place is sent for
  // the archive whose rows they are, while the record is still that one's.
  part_list_->ClearItems();
  tile_ = info;
  // A fresh record: nothing of the archive shown before is carried over.
  ugc_ = ugcInfo();
  ugc_.aid = info.aid;
  ugc_.state = info.state;
  EnableActions(false);

  avid_button_->setText(QStringLiteral("av%1").arg(info.aid));
  avid_button_->adjustSize();
  title_label_->move(avid_button_->x() + avid_button_->width() + 3, 21);
  title_label_->setText(ElideText(title_label_, info.title, 495, Qt::ElideRight));
  title_label_->adjustSize();
  time_label_->setText(info.pubtime);

  // States in FailedStates use the red failed label and every other state uses the review label;
  // both sit at the same spot.
  QLabel* shown = FailedStates.count(info.state) ? failed_label_ : reviewing_label_;
  QLabel* other = shown == failed_label_ ? reviewing_label_ : failed_label_;
  shown->setText(StateText(info.state));
  shown->adjustSize();
  shown->show();
  other->hide();
  reason_label_->hide();
  // Counts are zeroed until the statistics answer arrives.
  for (QLabel* label : {views_label_, danmaku_label_, coins_label_, replies_label_})
    label->setText(QStringLiteral("0"));

  cover_label_->clear();
  // A local file named from the cover URL is shown only if it exists on disk; otherwise the
  // default picture is shown.
  local_cover_path_ = PictureFileName::CoverCachePath(info.cover.toStdString());
  if (!local_cover_path_.isEmpty() && QFile::exists(local_cover_path_))
    cover_label_->LoadCoverOrDefault(local_cover_path_);
  else
    cover_label_->LoadCover(QLatin1String(kDefaultCover));
  // The label shows the default picture; the path says where the cover
  // will be once a tile has fetched it.

  view_wanted_ = false;
  // view_wanted_ is cleared first, so no reload is pending for the newly loaded archive.
  AskView();
  // Statistics carry no stamp: OnStatistics checks only the aid.
  StartTask<GetVideoStatTask>(MessageHandle(), info.aid);
}

void UiUploadedVideoInfoWidget::AskView() {
  // Entries whose task object is gone are pruned, so only running requests stay queued along with
  // the new one.
  views_asked_.erase(std::remove_if(views_asked_.begin(), views_asked_.end(),
                                    [](const ViewAsked& asked) { return asked.task.expired(); }),
                     views_asked_.end());
  // The stamp records the part order's state at asking time; OnArchiveView compares it with any
  // reorder made since.
  const UiUploadedVideoScrollWidget::OrderStamp order = part_list_->StampOrder(tile_.aid);
  // The queue keeps the asking order, which TakeViewStamp relies on to find requests asked later.
  views_asked_.push_back({StartTask<GetUgcInfoTask>(MessageHandle(), tile_.aid), order});
}

// Removes the reporting task's entry and returns its stamp. superseded is true when a view shown
// earlier marked it, or when any request asked after it is still alive: with A then B running, A
// answers superseded and is dropped, and B is shown. A null or unknown task gives a default stamp
// and false.
UiUploadedVideoScrollWidget::OrderStamp UiUploadedVideoInfoWidget::TakeViewStamp(const Task* task,
                                                                                 bool* superseded) {
  *superseded = false;
  for (auto it = views_asked_.begin(); it != views_asked_.end(); ++it) {
    if (!task || it->task.lock().get() != task) continue;
    const UiUploadedVideoScrollWidget::OrderStamp order = it->order;
    *superseded = it->superseded;
    for (auto later = it + 1; later != views_asked_.end(); ++later)
      *superseded = *superseded || !later->task.expired();
    views_asked_.erase(it);
    return order;
  }
  return UiUploadedVideoScrollWidget::OrderStamp();
}

void UiUploadedVideoInfoWidget::ShowArchiveView(const nlohmann::json& data, qint64 aid) {
  part_list_->ClearItems();
  // Height returns to the empty-list value before the parts are added back.
  setFixedHeight(kViewHeight);

  // A fresh record filled from the view alone.
  ugcInfo info;
  info.aid = aid;
  info.state = tile_.state;
  JsonFields::ReadString(data, "title", &info.title);
  std::string cover;
  JsonFields::ReadString(data, "cover", &cover);
  // The cover URL is built from the view's cover value by the current server settings.
  info.cover_url = ServerSettings::Current().CoverUrl(cover);
  JsonFields::ReadString(data, "content", &info.description);
  JsonFields::ReadString(data, "reject_reason", &info.reject_reason);
  int state = 0;
  JsonFields::ReadInt(data, "state", &state);
  // A state missing from ArchiveStateText keeps the tile's state.
  if (ArchiveStateText.count(state)) info.state = state;
  int copyright = -1;
  JsonFields::ReadInt(data, "copyright", &copyright);
  if (copyright == 1) {
    info.copyright = 1;
    int mission = 0;
    JsonFields::ReadInt(data, "mission_id", &mission);
    info.mission_id = mission == 0 ? -1 : mission;
  } else if (copyright == 2) {
    info.copyright = 2;
    const std::string::size_type blank = info.description.find(' ');
    if (blank != std::string::npos) {
      info.refer = info.description.substr(0, blank);
      info.description = info.description.substr(blank + 1);
    }
  }
  std::string tags;
  JsonFields::ReadString(data, "tag", &tags);
  // An empty tag string is not split, so SplitTags' single empty tag never reaches the record.
  if (!tags.empty()) info.tag = SplitTags(tags);
  JsonFields::ReadInt(data, "keywords_change", &info.keywords_change);
  JsonFields::ReadInt(data, "typeid", &info.type_id);
  // The shown picture (local_cover_path_) stays apart from cover_path:
  // cover_path names a cover the user chose, which an edit uploads.
  ugc_ = info;
  // A reload after an accepted edit shows the title the site holds now.
  title_label_->setText(QString::fromStdString(info.title));
  title_label_->adjustSize();

  // Reject reason beside the state.
  const QString reason = QString::fromStdString(ugc_.reject_reason);
  // Hidden when the reason is empty or the state is in HideRejectReasonStates.
  if (reason.isEmpty() || HideRejectReasonStates.count(ugc_.state)) {
    reason_label_->hide();
  } else {
    const QLabel* state_label = !failed_label_->isHidden()      ? failed_label_
                                : !reviewing_label_->isHidden() ? reviewing_label_
                                                                : nullptr;
    // The reason starts 3 px after the visible state label's text, measured with the failed
    // label's font; with neither label shown it starts at the state position.
    const int text_width =
        state_label ? failed_label_->fontMetrics().horizontalAdvance(state_label->text()) : 0;
    reason_label_->move(failed_label_->x() + 3 + text_width, failed_label_->y());
    reason_label_->setText(ElideText(reason_label_, reason, 237, Qt::ElideRight));
    // The full reason goes in the tool tip, HTML-escaped so that it shows as written inside <qt>.
    reason_label_->setToolTip(QStringLiteral("<qt>%1</qt>").arg(reason.toHtmlEscaped()));
    reason_label_->show();
  }

  if (data.contains("videos") && data["videos"].is_array()) {
    const nlohmann::json& videos = data["videos"];
    // Only the first kMaxParts parts are used; elements that are not objects are skipped without
    // counting.
    if (videos.size() > kMaxParts)
      LOG(WARNING) << "archive view has " << videos.size() << " parts, the first " << kMaxParts
                   << " are shown";
    std::vector<videoInfo> parts;
    for (const nlohmann::json& element : videos) {
      if (parts.size() >= kMaxParts) break;
      if (!element.is_object()) continue;
      videoInfo part;
      JsonFields::ReadPart(element, &part);
      // The site holds each part it lists, whatever its state says (or
      // fails to): a local copy made of them must not upload them again.
      if (part.state.empty() || part.state == kVideoLocalState) part.state = kVideoSiteState;
      part.tree_id = ugc_.id;
      // Each listed part is marked as uploaded.
      part.upload.finished = true;
      parts.push_back(std::move(part));
    }
    part_list_->AddVideoItems(parts);
  }
  // Enabled last, after the record and rows are filled, so edit and delete act on this view.
  EnableActions(true);
}

void UiUploadedVideoInfoWidget::ShowStatistics(const nlohmann::json& data) {
  // A missing or non-integer field shows "--" rather than a count left over from before.
  const std::pair<const char*, QLabel*> fields[] = {{"view", views_label_},
                                                    {"danmaku", danmaku_label_},
                                                    {"reply", replies_label_},
                                                    {"coin", coins_label_}};
  for (const auto& field : fields) {
    const auto it = data.find(field.first);
    if (it != data.end() && it->is_number_integer())
      field.second->setText(CountText(field.second, it->get<long long>()));
    else
      field.second->setText(QStringLiteral("--"));
  }
}

void UiUploadedVideoInfoWidget::OnArchiveView(const TaskResult* result,
                                              const UiUploadedVideoScrollWidget::OrderStamp& order) {
  // A null result is only logged.
  if (!result) {
    LOG(WARNING) << "get archive info fail";
    return;
  }
  // Only the view of the archive shown now fills the details.
  if (result->id != tile_.aid) return;
  if (result->code != 0 || !result->data || !result->data->is_object()) {
    LOG(WARNING) << "value is null";
    return;
  }
  // A view asked before the user reordered the parts here, or while an
  // order was on its way, may list them as they were: it would put the old
  // order back over the one the site takes. It is asked again once the
  // site has answered the user's order.
  if (order.aid != result->id || part_list_->OrderChangedSince(order)) {
    view_wanted_ = true;
    // When the order has already settled, no OnOrderSettled is left to wait for, so the view is
    // asked again at once; otherwise OnOrderSettled asks it.
    if (part_list_->OrderSettled(tile_.aid)) sltReload();
    return;
  }
  ShowArchiveView(*result->data, result->id);
  // Views asked before this one answer with what the site held earlier.
  for (ViewAsked& asked : views_asked_) asked.superseded = true;
}

void UiUploadedVideoInfoWidget::OnOrderSettled(qint64 aid) {
  // Only a view still wanted for the shown archive is asked again.
  if (view_wanted_ && aid == tile_.aid) sltReload();
}

void UiUploadedVideoInfoWidget::OnStatistics(const TaskResult* result) {
  if (!result) {
    LOG(WARNING) << "get video status fail";
    return;
  }
  // Statistics of an archive no longer shown are ignored.
  if (result->id != tile_.aid) return;
  if (result->code != 0 || !result->data || !result->data->is_object()) {
    LOG(WARNING) << "value is null";
    return;
  }
  ShowStatistics(*result->data);
}

void UiUploadedVideoInfoWidget::OnArchiveDeleted(const TaskResult* result, qint64 aid) {
  if (!result) {
    LOG(WARNING) << "del video fail";
    return;
  }
  if (result->code == 0) {
    // The page leaves the details only when they still show that archive.
    if (aid == ugc_.aid) emit sigDelUgc();
    return;
  }
  // On failure, a notice dialog parented to this widget.
  auto* dialog = new UiConfirmDialog(this);
  dialog->SetTitle(tr("notify"));
  dialog->SetText(tr("delete failed"));
  dialog->ShowDialog();
}

bool UiUploadedVideoInfoWidget::HandleWindowMessage(UINT message, WPARAM wparam, LPARAM lparam,
                                                    LRESULT* result) {
  // wparam carries the result and lparam the task, which may be 0.
  const auto* task_result = reinterpret_cast<const TaskResult*>(wparam);
  Task* task = lparam != 0 ? Task::FromLParam(lparam) : nullptr;
  switch (message) {
    case WM_TASK_GET_UGC_INFO: {
      // The answer of a view asked before another is dropped: it may show
      // the archive as it was before a change the later one was asked for
      // (a file added there would make a local copy of old texts).
      bool superseded = false;
      const UiUploadedVideoScrollWidget::OrderStamp order = TakeViewStamp(task, &superseded);
      if (!superseded) OnArchiveView(task_result, order);
      break;
    }
    case WM_TASK_GET_VIDEO_STAT:
      OnStatistics(task_result);
      break;
    case WM_TASK_DEL_VIDEO: {
      // A deletion answer whose task is not a DelVideoTask is handled with aid -1.
      auto* deletion = dynamic_cast<DelVideoTask*>(task);
      OnArchiveDeleted(task_result, deletion ? deletion->aid() : -1);
      break;
    }
    default:
      // Other messages are left unhandled; only handled ones stop their task and set the result to
      // 0.
      return false;
  }
  if (task) task->StopSoon();
  *result = 0;
  return true;
}

// Each part row is 48 px, so the widget grows and shrinks with the list.
void UiUploadedVideoInfoWidget::sltAddItem() { setFixedHeight(height() + kRowStep); }

void UiUploadedVideoInfoWidget::sltDelItem() { setFixedHeight(height() - kRowStep); }

void UiUploadedVideoInfoWidget::sltEditItem() {
  // Refused while another editor is open, before a view arrives, or while the texts wait for a
  // reload.
  if (EditorOpenFlag || !view_arrived_ || texts_stale_) return;
  if (HeldArchiveNotice::RefusedSiteArchive(this, ugc_.aid)) return;
  auto* editor = new UiEditArchive(this);
  editor->LoadArchiveInfo(ugc_);
  // qOverload picks the ugcInfo version of sigUpdateInfo.
  connect(editor, qOverload<ugcInfo>(&UiEditArchive::sigUpdateInfo), this,
          &UiUploadedVideoInfoWidget::sltUpdateInfo);
  editor->ShowWithMask();
}

void UiUploadedVideoInfoWidget::sltUpdateInfo(ugcInfo info) {
  // A chosen cover replaces the shown picture at once.
  if (!info.cover_path.empty()) {
    local_cover_path_ = QString::fromStdString(info.cover_path);
    cover_label_->LoadCoverOrDefault(local_cover_path_);
  }
  // Without a new cover the archive keeps its picture.
  ugc_ = info;
  title_label_->setText(QString::fromStdString(info.title));
  title_label_->adjustSize();
}

void UiUploadedVideoInfoWidget::sltReload() {
  // Archives without a site aid are never reloaded.
  if (!ugcInfo::IsSiteAid(tile_.aid)) return;
  view_wanted_ = false;
  AskView();
  // What is shown may be older than the site's archive now: its texts are
  // not acted on (an edit would send, a local copy would take, the old
  // ones) until a view asked from here on has arrived.
  texts_stale_ = true;
  edit_button_->setEnabled(false);
  // The part list's add button also waits for the new view.
  part_list_->AddButton()->setEnabled(false);
}

void UiUploadedVideoInfoWidget::sltAvidClicked() {}

void UiUploadedVideoInfoWidget::sltDeleteArchiveConfirm() {
  if (!view_arrived_ || HeldArchiveNotice::RefusedSiteArchive(this, ugc_.aid)) return;
  auto* dialog = new UiConfirmDialog(this);
  dialog->SetText(tr("Are u sure to delete this archive?"));
  // The dialog names the shown, elided title.
  dialog->SetChoiceText(title_label_->text());
  dialog->SetButtonTexts(tr("ok"), tr("cancel"));
  connect(dialog, &UiConfirmDialog::sigOk, this, &UiUploadedVideoInfoWidget::sltDoDeleteArchive);
  connect(dialog, &UiConfirmDialog::sigOk, dialog, &QWidget::close);
  connect(dialog, &UiConfirmDialog::sigCancel, dialog, &QWidget::close);
  dialog->ShowDialog();
}

void UiUploadedVideoInfoWidget::sltDoDeleteArchive() {
  // Only archives on the site can be deleted, and only after a view has arrived.
  if (!view_arrived_ || !ugc_.IsOnSite()) return;
  // A request may have left while the question was open.
  if (HeldArchiveNotice::RefusedSiteArchive(this, ugc_.aid)) return;
  // The answer comes as WM_TASK_DEL_VIDEO, and its DelVideoTask gives the aid that
  // OnArchiveDeleted compares.
  StartTask<DelVideoTask>(MessageHandle(), ugc_.aid);
}

void UiUploadedVideoInfoWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(QColor(221, 223, 228), 1));
  painter.setBrush(Qt::white);
  // The half-pixel offset keeps the 1 px antialiased border sharp.
  painter.drawRoundedRect(QRectF(0.5, 0.5, width() - 1, height() - 1), 4, 4);
}
