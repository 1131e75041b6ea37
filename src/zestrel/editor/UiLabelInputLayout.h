// The text input of the tag box: every tag entered (Enter; commas separate
// several) becomes a chip laid over the text area, row by row, and the
// user's typing continues after the last chip. At most 10 tags of at most 20
// characters, without duplicates; refusals are reported with sigShowErr:
// 1 over ten, 2 too long, 3 already there, 0 no error. The input grows when
// its chips need more rows than its height shows.
#pragma once

#include <QList>
#include <QString>
#include <QTextEdit>

class UiLabelItem;

class UiLabelInputLayout : public QTextEdit {
  Q_OBJECT
 public:
  static constexpr int kMaxTags = 10;
  static constexpr int kMaxTagLength = 20;

  explicit UiLabelInputLayout(QWidget* parent = nullptr);
  ~UiLabelInputLayout() override;

  void AddLabel(const QString& text);
  void RemoveItem(UiLabelItem* item);
  void ReopenItem(UiLabelItem* item);
  void Clear();
  bool Contains(const QString& text) const;
  void SetErrorLook(bool error);

  QList<UiLabelItem*> Items() const { return items_; }
  QStringList Tags() const;
  // The whitespace the input put before the caret; typing follows it.
  const QString& LeadText() const { return lead_text_; }

 signals:
  void enterPressed();
  void sigShowErr(int code);
  void sigLabelNumChanged(int count);
  // The input changed its height to show all its chip rows.
  void sigHeightChanged();

 public slots:
  void sltAddLabel();
  void sltDeleteItem();
  void sltLengthLimit();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  enum class Look { kNormal, kFocus, kError };
  void SetLook(Look look);
  // Places one chip after the previous ones.
  void Place(UiLabelItem* item);
  // Places every chip from the start.
  void PlaceAll();
  // The lead text for the chips as placed now.
  void UpdateLeadText();
  // Puts the lead text (then `tail`) into the input, caret at the end.
  void ShowLeadText(const QString& tail = QString());
  // Adds the tags in order (blank ones skipped), changes the input's text
  // once and reports the last one's outcome. When one is added the input
  // keeps only the lead text; else the refused ones are cut from it, each
  // as a whole piece between commas.
  void AddLabels(const QStringList& pieces);
  // Adds one tag, placing its chip after the others, or refuses it:
  // returns 0 or the refusal's code. The input's text is left as it is.
  int Take(const QString& text);
  // Fits the height to the chip rows (never below the base height).
  void FitHeight();
  void MoveCaretToEnd();

  QList<UiLabelItem*> items_;
  int next_x_ = 11;
  int row_y_ = 10;
  int row_count_ = 0;
  int space_width_ = 4;
  QString lead_text_;
  // Set while sltLengthLimit puts the cut text in.
  bool limiting_ = false;
  int base_height_ = 110;
};
