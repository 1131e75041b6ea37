// The ordered rows of a part list (the uploading file list and the
// submitted parts list) with their places, and the one animation that moves
// them after a removal or a reorder.
//
// The order is held here and changes at once; only the rows' positions
// catch up over the animation: every 50 ms the rows that are not yet at
// their slot move 12 px towards it, the list's height and the add button
// follow in 12 px steps, and after four steps the animation ends. A row
// that was dragged to a new place jumps there at the end.
//
// Only one animation runs at a time: appending, removing, moving or
// clearing first ends the running one (clearing without its signal). Rows
// are watched: a row deleted from outside simply leaves the chain.
//
// The order indexes ("P" numbers) stay with the places: after a removal or
// a move, the row now at a place gets the index that place showed before.
#pragma once

#include <QBasicTimer>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

class PartRowChain : public QObject {
  Q_OBJECT
 public:
  static constexpr int kRowX = 3;
  static constexpr int kFirstRowY = 5;
  static constexpr int kRowPitch = 48;
  static constexpr int kStepPixels = 12;
  static constexpr int kTickMs = 50;

  using IndexGetter = std::function<int(QWidget* row)>;
  using IndexSetter = std::function<void(QWidget* row, int index)>;

  // `list` holds the rows and gets the fixed height base_height + 48 per
  // row; `add_button` sits at button_home + 48 px per row.
  PartRowChain(QWidget* list, QWidget* add_button, int base_height, QPoint button_home,
               IndexGetter get_index, IndexSetter set_index);
  ~PartRowChain() override;

  int Count() const;
  // The rows top to bottom.
  std::vector<QWidget*> Rows() const;
  QWidget* At(int position) const;
  int PositionOf(const QWidget* row) const;  // -1 when not in the chain
  // The row whose rectangle (edges included) holds the point; where rows
  // overlap in a slide, the one drawn on top.
  QWidget* RowAt(const QPoint& point) const;
  // Dragging: the y of the drop line for a cursor at y_in_row inside `row`
  // (above the row over its upper half, below it over its lower half), and
  // the place a dragged row takes when released there: the upper half of a
  // row below it or the lower half of a row above it is the place next to
  // that row.
  static int DropLineY(const QWidget* row, int y_in_row);
  int DropPosition(const QWidget* dragged, const QWidget* target, int y_in_target) const;

  // Places the row below the last one, grows the list and moves the button.
  void Append(QWidget* row);
  // Takes the row out, closes it and starts the removal animation; false
  // when the row is not in the chain.
  bool Remove(QWidget* row);
  // Moves the row to the place `to` and starts the reorder animation; false
  // when nothing moves.
  bool Move(QWidget* row, int to);
  // Stops the animation, closes every row, list and button back home.
  void Clear();

  bool Animating() const { return timer_.isActive(); }
  bool Reordering() const { return Animating() && !removing_; }
  // Ends the running animation at once, with its signal.
  void Finish();
  // One animation step; the timer calls it every 50 ms.
  void Tick();
  // Tests: while frozen, the timer's steps move nothing (an animation still
  // ends by Finish), so that a slide outlasts whatever the test does.
  static void SetFrozenForTesting(bool frozen);

  // The list's height once every animation has ended.
  int SettledHeight() const;

 signals:
  // A removal animation ended.
  void sigRemoved();
  // A reorder animation ended.
  void sigMoved();

 protected:
  void timerEvent(QTimerEvent* event) override;

 private:
  void Prune();
  QPoint Slot(int position) const;
  QPoint ButtonSlot() const;
  void Start(bool removing, QWidget* jumper);
  void SnapAll();
  void Renumber(const std::vector<int>& place_indexes);
  std::vector<int> PlaceIndexes() const;

  QWidget* list_;
  QPointer<QWidget> add_button_;
  int base_height_;
  QPoint button_home_;
  IndexGetter get_index_;
  IndexSetter set_index_;
  std::vector<QPointer<QWidget>> rows_;
  QBasicTimer timer_;
  bool removing_ = false;
  int step_ = 0;
  QPointer<QWidget> jumper_;
};
