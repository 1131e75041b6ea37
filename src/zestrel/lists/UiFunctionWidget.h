// The strip above the main window's pages. It shows one button group per
// page: the uploading list (add, start all, pause all, automatic power-off),
// the submitted list (add, search, refresh) and one submitted archive's
// details (back and a breadcrumb). Its buttons only emit signals.
#pragma once

#include <QWidget>

class QCheckBox;
class QLabel;
class QPushButton;
class UiSearchLineEdit;

class UiFunctionWidget : public QWidget {
  Q_OBJECT
 public:
  explicit UiFunctionWidget(QWidget* parent = nullptr);
  ~UiFunctionWidget() override;

  // 0 uploading list, 1 submitted list, 2 archive details; others ignored.
  void SetFunctionMode(int mode);
  // The check box "turn off after every archive is committed"; never saved.
  bool IsAutoShutdown() const;
  void SetStartPauseDisabled(bool disabled);

  QPushButton* AddButton() const { return add_button_; }
  QPushButton* StartAllButton() const { return start_button_; }
  QPushButton* PauseAllButton() const { return pause_button_; }
  QPushButton* BackButton() const { return back_button_; }
  QPushButton* BreadcrumbButton() const { return crumb_button_; }
  QLabel* BreadcrumbLabel() const { return crumb_label_; }
  UiSearchLineEdit* SearchBox() const { return search_box_; }
  QPushButton* RefreshButton() const { return refresh_button_; }
  QCheckBox* AutoShutdownBox() const { return shutdown_box_; }

 signals:
  void sigAddWidget();
  void sigReturn();
  void sigSearch(QString keyword);
  void sigRefresh();
  void sigStartAll();
  void sigPauseAll();
  void sigShowAll();

 public slots:
  void sltSwichFunction(int index);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QPushButton* add_button_ = nullptr;
  QPushButton* start_button_ = nullptr;
  QPushButton* pause_button_ = nullptr;
  QPushButton* back_button_ = nullptr;
  QPushButton* crumb_button_ = nullptr;
  QLabel* crumb_label_ = nullptr;
  UiSearchLineEdit* search_box_ = nullptr;
  QPushButton* refresh_button_ = nullptr;
  QCheckBox* shutdown_box_ = nullptr;
};
