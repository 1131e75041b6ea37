/*
 * Holds the rows in display order as guarded pointers and places their widgets in slots 48 px
 * apart. Append, Remove, Move and Clear change the order at once, after ending a running slide.
 * Remove and Move then start a QBasicTimer whose Tick steps the rows, the list height and the add
 * button towards their slots. Finish snaps everything into place and emits sigRemoved or sigMoved.
 * The caller's index getter and setter let Renumber give each place's old "P" number to the row
 * that now stands there.
 */
#include "lists/PartRowChain.h"

#include <QTimerEvent>

#include <algorithm>

namespace {
// Shared by every chain, so freezing affects all lists at once.
bool g_frozen = false;

// One step of at most `step` pixels from `from` towards `to`.
int StepTowards(int from, int to, int step) {
  // Never overshoots. For example, from 5 to 53 with step 12 gives 17, and from 50 to 53 gives 53.
  if (from < to) return std::min(from + step, to);
  return std::max(from - step, to);
}
}  // namespace

PartRowChain::PartRowChain(QWidget* list, QWidget* add_button, int base_height,
                           QPoint button_home, IndexGetter get_index, IndexSetter set_index)
    : QObject(list),
      list_(list),
      add_button_(add_button),
      base_height_(base_height),
      button_home_(button_home),
      get_index_(std::move(get_index)),
      set_index_(std::move(set_index)) {}

PartRowChain::~PartRowChain() = default;

// Drops pointers whose widgets were deleted. Each mutating call prunes before it reads positions,
// so indexes into rows_ match Rows().
void PartRowChain::Prune() {
  rows_.erase(std::remove_if(rows_.begin(), rows_.end(),
                             [](const QPointer<QWidget>& row) { return row.isNull(); }),
              rows_.end());
}

int PartRowChain::Count() const {
  return static_cast<int>(std::count_if(rows_.begin(), rows_.end(),
                                        [](const QPointer<QWidget>& row) { return !row.isNull(); }));
}

std::vector<QWidget*> PartRowChain::Rows() const {
  std::vector<QWidget*> rows;
  for (const auto& row : rows_)
    if (row) rows.push_back(row);
  return rows;
}

QWidget* PartRowChain::At(int position) const {
  const std::vector<QWidget*> rows = Rows();
  if (position < 0 || position >= static_cast<int>(rows.size())) return nullptr;
  return rows[static_cast<size_t>(position)];
}

int PartRowChain::PositionOf(const QWidget* row) const {
  if (!row) return -1;
  const std::vector<QWidget*> rows = Rows();
  auto it = std::find(rows.begin(), rows.end(), row);
  return it == rows.end() ? -1 : static_cast<int>(it - rows.begin());
}

QWidget* PartRowChain::RowAt(const QPoint& point) const {
  // While rows slide, two may cover the point: the one drawn on top is the
  // one the user sees there, so the list's children are read top first.
  const std::vector<QWidget*> rows = Rows();
  const QObjectList& children = list_->children();
  for (auto it = children.crbegin(); it != children.crend(); ++it) {
    QWidget* row = qobject_cast<QWidget*>(*it);
    if (!row || row->isHidden() || std::find(rows.begin(), rows.end(), row) == rows.end())
      continue;
    if (row->geometry().contains(point)) return row;
  }
  return nullptr;
}

// For example, position 2 is at (3, 5 + 96) = (3, 101).
QPoint PartRowChain::Slot(int position) const {
  return QPoint(kRowX, kFirstRowY + kRowPitch * position);
}

QPoint PartRowChain::ButtonSlot() const {
  // With three live rows, the button sits 144 px below its home.
  return button_home_ + QPoint(0, kRowPitch * Count());
}

int PartRowChain::SettledHeight() const { return base_height_ + kRowPitch * Count(); }

std::vector<int> PartRowChain::PlaceIndexes() const {
  std::vector<int> indexes;
  for (QWidget* row : Rows()) indexes.push_back(get_index_(row));
  return indexes;
}

void PartRowChain::Renumber(const std::vector<int>& place_indexes) {
  const std::vector<QWidget*> rows = Rows();
  for (size_t i = 0; i < rows.size() && i < place_indexes.size(); ++i)
    if (get_index_(rows[i]) != place_indexes[i]) set_index_(rows[i], place_indexes[i]);
}

// For a row at y 53 and 48 high: y_in_row 10 gives 51, the line just above the row. y_in_row 24 or
// more gives 101, the line below it.
int PartRowChain::DropLineY(const QWidget* row, int y_in_row) {
  return y_in_row < row->height() / 2 ? row->y() - 2 : row->y() + row->height();
}

// For example, a row at place 0 dropped on place 3 at y 10 (half is 24) is moving down in the
// upper half, so it takes place 2. At exactly the half, the target's own place is returned.
int PartRowChain::DropPosition(const QWidget* dragged, const QWidget* target,
                               int y_in_target) const {
  const int half = target->height() / 2;
  const bool moving_down = dragged->y() < target->y();
  int to = PositionOf(target);
  if (moving_down && y_in_target < half) --to;
  if (!moving_down && y_in_target > half) ++to;
  return to;
}

// Finish first, so a running slide snaps before the new row takes the last slot. The append itself
// is placed at once, not animated.
void PartRowChain::Append(QWidget* row) {
  Finish();
  Prune();
  rows_.push_back(row);
  list_->setFixedHeight(SettledHeight());
  row->move(Slot(Count() - 1));
  row->show();
  if (add_button_) add_button_->move(ButtonSlot());
}

bool PartRowChain::Remove(QWidget* row) {
  Finish();
  Prune();
  const int position = PositionOf(row);
  if (position < 0) return false;
  // The indexes are read before the erase, so each place keeps the index it showed. The last
  // place's index drops out.
  const std::vector<int> indexes = PlaceIndexes();
  rows_.erase(rows_.begin() + position);
  row->close();
  Renumber(indexes);
  Start(true, nullptr);
  return true;
}

bool PartRowChain::Move(QWidget* row, int to) {
  Finish();
  Prune();
  const int from = PositionOf(row);
  // The target must be an existing place and differ from the row's own place. Otherwise nothing
  // changes and no slide starts.
  if (from < 0 || to < 0 || to >= Count() || to == from) return false;
  const std::vector<int> indexes = PlaceIndexes();
  QPointer<QWidget> moved = rows_[static_cast<size_t>(from)];
  rows_.erase(rows_.begin() + from);
  rows_.insert(rows_.begin() + to, moved);
  Renumber(indexes);
  // The moved row is the jumper. Tick leaves it where it was dropped, and SnapAll puts it in its
  // slot at the end.
  Start(false, row);
  return true;
}

void PartRowChain::Clear() {
  // A reorder still sliding ends first: its rows are in their new places
  // already, and whoever waits for sigMoved sends that order.
  if (timer_.isActive() && !removing_) Finish();
  // A removal still running is stopped here without sigRemoved.
  timer_.stop();
  jumper_ = nullptr;
  const std::vector<QWidget*> rows = Rows();
  rows_.clear();
  for (QWidget* row : rows) row->close();
  list_->setFixedHeight(base_height_);
  if (add_button_) add_button_->move(button_home_);
}

void PartRowChain::Start(bool removing, QWidget* jumper) {
  removing_ = removing;
  jumper_ = jumper;
  step_ = 0;
  timer_.start(kTickMs, Qt::CoarseTimer, this);
}

void PartRowChain::SnapAll() {
  Prune();
  for (int i = 0; i < static_cast<int>(rows_.size()); ++i)
    rows_[static_cast<size_t>(i)]->move(Slot(i));
  list_->setFixedHeight(SettledHeight());
  if (add_button_) add_button_->move(ButtonSlot());
}

void PartRowChain::Finish() {
  if (!timer_.isActive()) return;
  timer_.stop();
  jumper_ = nullptr;
  // Snapping comes before the signal, so listeners see the final geometry.
  SnapAll();
  if (removing_)
    emit sigRemoved();
  else
    emit sigMoved();
}

void PartRowChain::Tick() {
  if (!timer_.isActive()) return;
  // step_ grows by 12 per tick. Four moving ticks cover exactly one 48 px pitch, the most any row
  // or the height shifts in a removal. The fifth tick finishes.
  if (step_ >= kRowPitch) {
    Finish();
    return;
  }
  Prune();
  for (int i = 0; i < static_cast<int>(rows_.size()); ++i) {
    QWidget* row = rows_[static_cast<size_t>(i)];
    if (row == jumper_) continue;
    const QPoint slot = Slot(i);
    if (row->pos() != slot) row->move(slot.x(), StepTowards(row->y(), slot.y(), kStepPixels));
  }
  list_->setFixedHeight(StepTowards(list_->height(), SettledHeight(), kStepPixels));
  if (add_button_) {
    const QPoint slot = ButtonSlot();
    add_button_->move(slot.x(), StepTowards(add_button_->y(), slot.y(), kStepPixels));
  }
  step_ += kStepPixels;
}

void PartRowChain::SetFrozenForTesting(bool frozen) { g_frozen = frozen; }

void PartRowChain::timerEvent(QTimerEvent* event) {
  if (event->timerId() == timer_.timerId()) {
    // While frozen, ticks still arrive but change nothing. Finish still ends the slide.
    if (!g_frozen) Tick();
  } else {
    QObject::timerEvent(event);
  }
}
