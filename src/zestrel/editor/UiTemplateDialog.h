// The template pop-up under the editor's "use template" button: the user's
// templates as tiles, three to a row; clicking one reports its template id.
// Template names are shown literally. Deletes itself when closed; the
// editor closes it.
#pragma once

#include <QFrame>

#include <vector>

#include "foundation/templateInfo.h"

class QLabel;
class QPushButton;

class UiTemplateDialog : public QFrame {
  Q_OBJECT
 public:
  explicit UiTemplateDialog(QWidget* parent = nullptr);
  ~UiTemplateDialog() override;

  const std::vector<QPushButton*>& TileButtons() const { return buttons_; }
  // The tiles' labels (one without text when there is no template).
  std::vector<QLabel*> TileLabels() const;

 signals:
  void sigClose();
  void sigTemplateSelected(int tid);

 public slots:
  void sltClose();
  void sltTemplateBtnClicked();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::vector<templateInfo> templates_;
  std::vector<QPushButton*> buttons_;
};
