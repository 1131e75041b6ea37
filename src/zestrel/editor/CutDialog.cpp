/*
 * Keeps a 16:10 crop rectangle inside the picture rectangle while the mouse moves or resizes it.
 * SetImageRect stores the picture bounds and fits the largest frame. A press records the grip
 * point and arms dragging, and hover tracking sets which sides the cursor is near. Each move while
 * pressed either resizes from the held corner or, when the grip is away from every side, moves the
 * frame clamped to the picture. Each drag step and each release emits sigUpdateResult.
 */
#include "editor/CutDialog.h"

#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>

#include <algorithm>
#include <cstdlib>

#include "server/reports/ReportService.h"

CutDialog::CutDialog(QWidget* parent) : QFrame(parent) {
  setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
  setAttribute(Qt::WA_TranslucentBackground);
  setAttribute(Qt::WA_MouseTracking);
  setGeometry(0, 0, 160, 100);
  setMinimumSize(kMinCornerWidth, 75);

  frame_label_ = new QLabel(this);
  frame_label_->setObjectName(QStringLiteral("CutDlgUi_LABEL"));
  frame_label_->setMouseTracking(true);
  auto* layout = new QGridLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(frame_label_);
}

CutDialog::~CutDialog() = default;

void CutDialog::SetImageRect(const QRect& image_rect) {
  image_rect_ = image_rect;
  const int px = image_rect.x();
  const int py = image_rect.y();
  const int pw = image_rect.width();
  const int ph = image_rect.height();
  // Compares aspect ratios without division: pw*10 > ph*16 means the picture is wider than 16:10,
  // so the frame takes the full height. For example, 800x400 gives 8000 > 6400, a width of 640 and
  // an x offset of 80.
  if (pw * 10 > ph * 16) {
    const int width = static_cast<int>(ph * kRatio);
    setGeometry(px + (pw - width) / 2, py, width, ph);
  } else {
    // Otherwise the frame takes the full width: 320x400 gives a height of 200, centred 100 pixels
    // down.
    const int height = static_cast<int>(pw / kRatio);
    setGeometry(px, py + (ph - height) / 2, pw, height);
  }
}

QRect CutDialog::GetCutRect() const {
  const QRect frame = geometry();
  return QRect(frame.x() - image_rect_.x(), frame.y() - image_rect_.y(), frame.width(),
               frame.height());
}

QRect CutDialog::ResizeByCorner(const QRect& geometry, int x, int y) {
  // Only a corner counts: with a single side near the cursor, the geometry comes back unchanged,
  // so an edge alone never resizes.
  if (!((near_left_ || near_right_) && (near_top_ || near_bottom_))) return geometry;
  if (!resize_reported_) {
    resize_reported_ = true;
    ReportService::GetInstance()->AddRecord("uploadtool_arc_edit_cover_resize_click", "");
  }

  int x1 = geometry.left();
  int y1 = geometry.top();
  int x2 = geometry.right();
  int y2 = geometry.bottom();
  // The offsets come from x and y in this widget's own coordinates, while geometry is in the
  // parent's.
  const int dx = x - last_x_;
  const int dy = y - last_y_;
  // The height follows the width; the vertical movement only guards the
  // minimum height of the top corners.
  if (near_top_ && near_left_) {
    const int nx1 = x1 + dx;
    // The top follows from the new width: x2 179 and nx1 19 give 160/1.6 = 100, so the top sits
    // 100 above the bottom.
    const int ny1 = static_cast<int>(y2 - (x2 - nx1) / kRatio);
    // The +1 turns inclusive corners into a width; the height check uses dy because only the top
    // corners move y1.
    if (x2 - nx1 + 1 > kMinCornerWidth && y2 - y1 - dy > 75) {
      x1 = nx1;
      y1 = ny1;
    }
  } else if (near_top_ && near_right_) {
    const int nx2 = x2 + dx;
    const int ny1 = static_cast<int>(y2 - (nx2 - x1) / kRatio);
    if (nx2 - x1 + 1 > kMinCornerWidth && y2 - y1 - dy > 75) {
      x2 = nx2;
      y1 = ny1;
    }
  } else if (near_bottom_ && near_right_) {
    const int nx2 = x2 + dx;
    const int ny2 = static_cast<int>((nx2 - x1) / kRatio + y1);
    // The bottom corners grow downward from y1, so only the width limit applies here; Drag checks
    // the picture bounds afterwards.
    if (nx2 - x1 + 1 > kMinCornerWidth) {
      x2 = nx2;
      y2 = ny2;
    }
  } else {
    const int nx1 = x1 + dx;
    const int ny2 = static_cast<int>((x2 - nx1) / kRatio + y1);
    if (x2 - nx1 + 1 > kMinCornerWidth) {
      x1 = nx1;
      y2 = ny2;
    }
  }
  // Built from two corner points so right and bottom stay inclusive, matching the left()/right()
  // reads above.
  return QRect(QPoint(x1, y1), QPoint(x2, y2));
}

// Any press resets the once-per-drag report; a non-left button leaves pressed_ false, so later
// moves only track hover.
void CutDialog::mousePressEvent(QMouseEvent* event) {
  last_x_ = event->pos().x();
  last_y_ = event->pos().y();
  pressed_ = event->button() == Qt::LeftButton;
  resize_reported_ = false;
}

void CutDialog::mouseMoveEvent(QMouseEvent* event) {
  if (pressed_) {
    Drag(event->pos().x(), event->pos().y());
  } else {
    TrackHover(event->pos().x(), event->pos().y());
  }
}

// Emitted even when nothing was dragged, so listeners repaint and re-read the crop after every
// release.
void CutDialog::mouseReleaseEvent(QMouseEvent* event) {
  pressed_ = false;
  emit sigUpdateResult();
}

void CutDialog::TrackHover(int x, int y) {
  // Each flag is true within kNearSide pixels of that side, in local coordinates; two flags
  // together pick a corner.
  near_left_ = std::abs(x) < kNearSide;
  near_right_ = std::abs(x - (width() - 1)) < kNearSide;
  near_top_ = std::abs(y) < kNearSide;
  near_bottom_ = std::abs(y - (height() - 1)) < kNearSide;
  if ((near_left_ && near_top_) || (near_right_ && near_bottom_)) {
    setCursor(Qt::SizeFDiagCursor);
  } else if ((near_right_ && near_top_) || (near_left_ && near_bottom_)) {
    setCursor(Qt::SizeBDiagCursor);
  } else {
    setCursor(Qt::SizeAllCursor);
  }
}

void CutDialog::Drag(int x, int y) {
  // A resize that would leave the picture is dropped whole rather than clipped, which keeps the
  // 16:10 ratio.
  const QRect resized = ResizeByCorner(geometry(), x, y);
  if (image_rect_.contains(resized)) setGeometry(resized);
  // A moving right or bottom edge carries the grip point along; the left
  // and top edges move the widget itself.
  if (near_right_) last_x_ = x;
  if (near_bottom_) last_y_ = y;

  // Moving applies only when the grip is away from every side; near a single side a drag neither
  // moves nor resizes.
  if (!near_left_ && !near_right_ && !near_top_ && !near_bottom_) {
    // last_x_ and last_y_ keep the press point here: the widget moves under the cursor, so the
    // next local position is again measured from the same grip.
    int new_x = pos().x() + (x - last_x_);
    int new_y = pos().y() + (y - last_y_);
    const int right_edge = image_rect_.x() + image_rect_.width() - 1;
    const int bottom_edge = image_rect_.y() + image_rect_.height() - 1;
    // The right edge is tested first and the left edge through max; with a picture at x 0 and 400
    // wide, a 160-wide frame caps new_x at 240.
    if (new_x + width() - 1 > right_edge) {
      new_x = right_edge - (width() - 1);
    } else {
      new_x = std::max(new_x, image_rect_.x());
    }
    if (new_y + height() - 1 > bottom_edge) {
      new_y = bottom_edge - (height() - 1);
    } else {
      new_y = std::max(new_y, image_rect_.y());
    }
    move(new_x, new_y);
  }
  emit sigUpdateResult();
}
