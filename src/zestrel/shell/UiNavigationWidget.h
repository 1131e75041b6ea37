// The left column of the main window: "uploading" and "uploaded". Exactly
// one entry is selected; the choice goes to the main window as
// sigSelected(0) (uploading), 1 (uploaded) or 3 (the submitted list from
// its start, reloaded).
#pragma once

#include <QWidget>

class UiNavigationItem;

class UiNavigationWidget : public QWidget {
  Q_OBJECT
 public:
  explicit UiNavigationWidget(QWidget* parent = nullptr);
  ~UiNavigationWidget() override;

  // 0 selects "uploading", 1 "uploaded" (each emits its index); other
  // values do nothing.
  void SetCurrentItem(int index);

  UiNavigationItem* UploadingItem() const { return uploading_; }
  UiNavigationItem* UploadedItem() const { return uploaded_; }

 signals:
  void sigSelected(int index);

 public slots:
  void sltSelectItem();
  void sltGetLogin();
  void sltGetLogout();
  void sltToUploaded();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  UiNavigationItem* uploading_ = nullptr;
  UiNavigationItem* uploaded_ = nullptr;
};
