// The self-closing notice card at the bottom right of the screen. Cards
// stack upwards in up to eleven places; a card closes itself 5000 ms after
// it was made unless the cursor rests on it.
#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;
class QTimer;

class UiNoticeDialog : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kCloseDelayMs = 5000;
  static constexpr int kPlaces = 11;
  static constexpr int kPlaceHeight = 99;

  // Kinds: 1 upload finished, 2 upload failed, 3 success without link,
  // any other value failure.
  explicit UiNoticeDialog(int kind, QWidget* parent = nullptr);
  // Stores the texts and shows the card at once (ShowStacked).
  UiNoticeDialog(int kind, const QString& title, const QString& message,
                 const QString& button_text, QWidget* parent = nullptr);
  ~UiNoticeDialog() override;

  void SetTexts(const QString& title, const QString& message, const QString& button_text);
  void SetTitle(const QString& title);
  void SetMessage(const QString& message);
  void SetButtonText(const QString& button_text);
  void SetTitleAndMessage(const QString& title, const QString& message);
  void RefreshTexts();
  void SetArchiveId(qint64 id);
  void HideEditButton();
  // Takes the lowest free place and shows the card there; with every place
  // taken the card stays hidden until its timer closes it. Calling it again,
  // or show(), keeps the card where it is.
  void ShowStacked();

  // The place the card holds (0 at the bottom), -1 while it has none.
  int Place() const { return slot_; }
  QTimer* CloseTimer() const { return close_timer_; }
  QPushButton* EditButton() const { return edit_button_; }
  QLabel* TitleLabel() const { return title_label_; }
  QLabel* MessageLabel() const { return message_label_; }

  // Tests shorten the 5000 ms of cards made afterwards; negative restores it.
  static void SetCloseDelayForTesting(int ms);
  // The occupied places, one bit each.
  static int PlacesMask();

  void setVisible(bool visible) override;

 signals:
  void sigEditButtonClicked(qint64 archive_id);

 public slots:
  void getBtnClicked();
  void sltDisappear();

 protected:
  void enterEvent(QEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  // The title on its line, shortened to it.
  void ShowTitle();
  void SetUp();
  void BuildUi();
  void ReleasePlace();

  QLabel* icon_label_ = nullptr;
  QLabel* title_label_ = nullptr;
  QLabel* message_label_ = nullptr;
  QPushButton* edit_button_ = nullptr;
  QTimer* close_timer_ = nullptr;
  QPushButton* close_button_ = nullptr;
  int kind_ = 0;
  QString title_;
  QString message_;
  QString button_text_;
  int slot_ = -1;
  bool placed_ = false;  // a place was asked for (whether or not one was free)
  qint64 archive_id_ = 0;
};
