// One tile of the submitted-archives grid: cover, title, and the publication
// time or the review state. Fetches its cover into the cover cache when the
// picture is not there yet; a click opens the archive's details.
#pragma once

#include <QPushButton>

#include "foundation/PresentationInfo.h"
#include "platform/MessageReceiver.h"

class QLabel;
class UiPicLabel;

class UiUploadedVideoPreview : public QPushButton, public MessageReceiver {
  Q_OBJECT
 public:
  explicit UiUploadedVideoPreview(QWidget* parent = nullptr);
  ~UiUploadedVideoPreview() override;

  // Shows the archive: texts, state, and the cover (from the cache, or
  // downloaded).
  void SetInfo(const PresentationInfo& info);
  // Takes the record and shows the default cover; the texts stay.
  void ResetInfo(const PresentationInfo& info);
  // Title, and the time, review or failed label by the state.
  void UpdateLabels();
  // Shows the cached cover of that file name.
  void ShowCover(const QString& file_name);
  // A cover download finished (message 1027); local_path is where the task
  // put the picture.
  void OnCoverDownloaded(bool ok, const QString& local_path);

  bool HandleWindowMessage(UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result) override;

  PresentationInfo Info() const { return info_; }
  UiPicLabel* CoverLabel() const { return cover_label_; }
  QLabel* TitleLabel() const { return title_label_; }
  QLabel* TimeLabel() const { return time_label_; }
  QLabel* ReviewLabel() const { return review_label_; }
  QLabel* FailedLabel() const { return failed_label_; }
  // The cover's path in the cache for the current cover address; empty
  // when the address names no file.
  QString CachedCoverPath() const;

 signals:
  void sigDelVideo();
  void sigEditInfo(PresentationInfo info);

 public slots:
  void sltEditInfo();

 private:
  UiPicLabel* cover_label_ = nullptr;
  QLabel* title_label_ = nullptr;
  QLabel* time_label_ = nullptr;
  QLabel* review_label_ = nullptr;
  QLabel* failed_label_ = nullptr;
  PresentationInfo info_;
};
