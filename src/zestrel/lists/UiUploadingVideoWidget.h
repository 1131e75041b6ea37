// One local archive on the uploading page: cover, title, partition, tags,
// how complete its information is, the editor and delete buttons, and its
// file list, which can be collapsed. Files dropped on it become new parts of
// this archive.
#pragma once

#include <QColor>
#include <QWidget>

#include <vector>

#include "foundation/ugcInfo.h"
#include "foundation/videoInfo.h"

class QLabel;
class QPushButton;
class UiUploadVideoScrollWidget;

class UiUploadingVideoWidget : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kWidth = 813;
  // Height without the file list (collapsed), and with the list's first
  // rectangle (a fresh row).
  static constexpr int kCollapsedHeight = 139;
  static constexpr int kFreshHeight = 192;

  // With a parent, connects the parent's top-level window's sigEditArchive.
  explicit UiUploadingVideoWidget(QWidget* parent = nullptr);
  ~UiUploadingVideoWidget() override;

  void SetArchiveInfo(const ugcInfo& info);
  void AddVideoItem(const videoInfo& info);
  qint64 GetArchiveId() const;
  void CollectVideoIds(std::vector<qint64>& ids) const;
  bool IsExpanded() const { return expanded_; }

  // Percent of the archive's information filled in: 15 each for title,
  // partition, tags, description and a settled copyright (own work, or a
  // reprint with its source), 25 for a cover.
  static int Completeness(const ugcInfo& info);

  // For tests and pictures.
  UiUploadVideoScrollWidget* FileList() const { return file_list_; }
  QLabel* CoverLabel() const { return cover_label_; }
  QLabel* TitleLabel() const { return title_label_; }
  QPushButton* PartitionValue() const { return partition_value_; }
  QPushButton* TagsValue() const { return tags_value_; }
  QLabel* CompletenessLabel() const { return completeness_label_; }
  QLabel* CountLabel() const { return count_label_; }
  QPushButton* EditButton() const { return edit_button_; }
  QPushButton* DeleteButton() const { return delete_button_; }
  QPushButton* ExpandButton() const { return expand_button_; }
  QColor BorderColor() const { return border_color_; }

 signals:
  void sigAddItem(bool grew);
  void sigDelItem(bool grew);
  void sigDelWidget(qint64 archive_id);
  void sigShowScrollWidget(bool expanded);

 public slots:
  void sltAddItem();
  void sltDelItem();
  void sltEditItem();
  void sltDeleteArchive();
  void sltDelWidget();
  void sltUpdateInfo();
  void sltShowScrollWidget();
  void sltEditArchive(qint64 archive_id);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragLeaveEvent(QDragLeaveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void SetValue(QPushButton* button, const QString& text);
  void LayoutInfoLine();
  // The height the row's state asks for: without the file list while
  // collapsed, with its settled height while expanded.
  void FitHeight();
  void ShowCount();
  void SetBorder(const QColor& color);

  QLabel* cover_label_ = nullptr;
  QLabel* title_label_ = nullptr;
  QPushButton* delete_button_ = nullptr;
  QLabel* partition_caption_ = nullptr;
  QPushButton* partition_value_ = nullptr;
  QLabel* separator_ = nullptr;
  QLabel* tags_caption_ = nullptr;
  QPushButton* tags_value_ = nullptr;
  QLabel* completeness_label_ = nullptr;
  QPushButton* edit_button_ = nullptr;
  UiUploadVideoScrollWidget* file_list_ = nullptr;
  QColor border_color_;
  QLabel* count_label_ = nullptr;
  QPushButton* expand_button_ = nullptr;
  bool expanded_ = true;
};
