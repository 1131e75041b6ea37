// One part row of a submitted archive's part list: "P" and the order
// index, and the part's title.
#pragma once

#include <QString>
#include <QWidget>

#include "foundation/videoInfo.h"

class QLabel;
class QProgressBar;

class UiUploadedVideoItem : public QWidget {
  Q_OBJECT
 public:
  explicit UiUploadedVideoItem(QWidget* parent = nullptr);
  ~UiUploadedVideoItem() override;

  // Keeps a copy of the part and shows its index and title.
  void SetVideoInfo(const videoInfo& part);
  // Writes the index into the kept part and shows "P<index>".
  void SetIndex(int index);
  // Shows the title, shortened to 340 px; the full title is kept.
  void SetTitle(const QString& title);
  qint64 GetVideoId() const { return video_id_; }

  int Index() const { return part_.index_order; }
  const videoInfo& Part() const { return part_; }
  const QString& FullTitle() const { return full_title_; }
  QLabel* IndexLabel() const { return index_label_; }
  QLabel* TitleLabel() const { return title_label_; }
  bool IsHovered() const { return hovered_; }
  // Hovered and menu-open together (while the row's menu is open).
  void SetHighlighted(bool on);

 public slots:
  void sltSetTitle(QString title);

 protected:
  void enterEvent(QEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  QLabel* index_label_ = nullptr;
  QLabel* title_label_ = nullptr;
  QProgressBar* progress_ = nullptr;
  bool hovered_ = false;
  bool menu_open_ = false;
  qint64 video_id_ = -1;
  videoInfo part_;
  QString full_title_;
};
