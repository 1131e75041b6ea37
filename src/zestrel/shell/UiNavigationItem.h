// One entry of the left navigation: an icon and a text on a flat button that
// takes a pink look while selected or hovered.
#pragma once

#include <QColor>
#include <QPushButton>
#include <QString>

class UiNavigationItem : public QPushButton {
  Q_OBJECT
 public:
  explicit UiNavigationItem(QWidget* parent = nullptr);
  ~UiNavigationItem() override;

  void SetIcons(const QString& normal, const QString& hover);
  void SetSelected(bool selected);
  bool IsSelected() const { return selected_; }
  void SetItemEnabled(bool enabled);

  // The look painted now (tests).
  const QString& CurrentIcon() const { return current_icon_; }
  const QColor& BackgroundColor() const { return background_; }
  const QColor& TextColor() const { return text_color_; }

 protected:
  void enterEvent(QEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void ApplyHoverLook();
  void ApplyNormalLook();

  QString current_icon_;
  QString hover_icon_;
  QString normal_icon_;
  QColor background_;
  QColor text_color_;
  bool selected_ = false;
  bool enabled_ = true;
};
