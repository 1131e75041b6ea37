// A plain row of tag chips, left to right in the order they were added.
// Pressing a chip removes it and emits sigItemDeleted with its tag.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

class QHBoxLayout;
class UiLabelItem;

class UiLabelPutWidget : public QWidget {
  Q_OBJECT
 public:
  explicit UiLabelPutWidget(QWidget* parent = nullptr);
  ~UiLabelPutWidget() override;

  // Appends a chip for `text`; an empty text (blanks only) or a tag that is
  // already there adds nothing and gives false.
  bool AddItem(const QString& text);
  // Removes the chip of `text` (no signal); false when there is none.
  bool DeleteItem(const QString& text);
  void Clear();

  QStringList Items() const;
  QList<UiLabelItem*> Chips() const { return chips_; }

 signals:
  void sigItemDeleted(QString text);

 private slots:
  void sltDeleteItem();

 private:
  void Remove(UiLabelItem* chip);

  QHBoxLayout* layout_ = nullptr;
  QList<UiLabelItem*> chips_;
};
