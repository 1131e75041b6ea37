// The uploading side's page while no archive is listed (and while nobody is
// logged in): a large picture with one button to choose a video file; a file
// dropped on it starts a new archive. The main window does the work.
#pragma once

#include <QWidget>

class QDragEnterEvent;
class QDropEvent;
class QPushButton;

class UiNoVideoWidget : public QWidget {
  Q_OBJECT
 public:
  explicit UiNoVideoWidget(QWidget* parent = nullptr);
  ~UiNoVideoWidget() override;

  QPushButton* UploadButton() const { return upload_button_; }

 signals:
  // A chosen or dropped file (empty when the choice was cancelled or the
  // dropped address is no local file).
  void sigCreateNew(QString path);
  void sigNeedLogIn();

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private slots:
  void sltCreateNew();

 private:
  QPushButton* upload_button_ = nullptr;
};
