// The tag box of the detail page: the tag input with an error line under
// it. Error codes: 0 none, 1 over ten tags, 2 a tag over 20 characters,
// 3 a tag already there, 4 no tag at all (sent by the page's check).
#pragma once

#include <QStringList>
#include <QWidget>

#include <string>
#include <vector>

class UiErrorLabel;
class UiLabelInputLayout;

class UiLabelWidget : public QWidget {
  Q_OBJECT
 public:
  explicit UiLabelWidget(QWidget* parent = nullptr);
  ~UiLabelWidget() override;

  // Shows the tags as chips; tags the input refuses are dropped with their
  // error shown.
  void SetTags(const std::vector<std::string>& tags);
  // The chips' texts in order. While the chips are still the ones SetTags
  // made from a list it took whole, that list is given back as it came (so
  // an untouched archive keeps its tags exactly).
  std::vector<std::string> GetTags() const;

  UiLabelInputLayout* Input() const { return input_; }
  UiErrorLabel* ErrorLine() const { return error_line_; }

 signals:
  void sigLabelChanged(int count);
  void sigAdjustSize();
  void sigErrorOccur(int code);

 public slots:
  void sltDeleteItem();
  void sltShowErr(int code);
  void sltChangeLabelNum(int count);

 private:
  void AdjustSizes();

  UiErrorLabel* error_line_ = nullptr;
  UiLabelInputLayout* input_ = nullptr;
  std::vector<std::string> loaded_tags_;
  QStringList loaded_chips_;
  bool loaded_whole_ = false;
  bool loading_ = false;
  int load_error_ = 0;
};
