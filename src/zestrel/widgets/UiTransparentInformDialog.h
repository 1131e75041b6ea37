// A dark translucent strip centred over its parent window that shows one
// line and closes itself 1000 ms after Popup.
#pragma once

#include <QWidget>

class QLabel;

class UiTransparentInformDialog : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kCloseDelayMs = 1000;

  explicit UiTransparentInformDialog(QWidget* parent = nullptr);
  ~UiTransparentInformDialog() override;

  void SetText(const QString& text);
  void Popup();
  // A toast with that text and width over parent's window.
  static void Show(QWidget* parent, const QString& text, int width);

  QLabel* TextLabel() const { return label_; }

  // Tests shorten the 1000 ms of later Popup calls; negative restores it.
  static void SetCloseDelayForTesting(int ms);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QLabel* label_ = nullptr;
};
