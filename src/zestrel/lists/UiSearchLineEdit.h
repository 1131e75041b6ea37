// The search box of the function bar: a line edit and a search button in a
// rounded frame. Enter, Return or the button search for the text as typed;
// a blank text asks for the whole list instead.
#pragma once

#include <QColor>
#include <QEvent>
#include <QWidget>

class QHBoxLayout;
class QLineEdit;
class QPushButton;

class UiSearchLineEdit : public QWidget {
  Q_OBJECT
 public:
  explicit UiSearchLineEdit(QWidget* parent = nullptr);
  ~UiSearchLineEdit() override;

  // Sizes the line edit and the button inside a box of that size.
  void SetFixedSize(int width, int height);
  // The two texts are not used.
  void SetStyle(const QString& normal = QString(), const QString& hover = QString());

  QString Text() const;
  void SetText(const QString& text);
  void Clear();
  void SetPlaceholderText(const QString& text);

  QLineEdit* LineEdit() const { return line_edit_; }
  QPushButton* SearchButton() const { return search_button_; }

 signals:
  void sigEditEvent(QEvent::Type type);
  void sigTextChanged();
  void sigBtnClicked(QString text);
  void sigInputEnter();
  void sigShowAll();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private slots:
  void sltTextChanged(QString str);
  void sltBtnClicked();

 private:
  QPushButton* search_button_ = nullptr;
  QLineEdit* line_edit_ = nullptr;
  QHBoxLayout* layout_ = nullptr;
  QColor frame_color_{204, 208, 215};
  int frame_width_ = 1;
};
