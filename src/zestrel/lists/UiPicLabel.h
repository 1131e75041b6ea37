// A label that shows a picture file scaled to the label with rounded corners
// (archive covers on the submitted page).
#pragma once

#include <QLabel>

class UiPicLabel : public QLabel {
  Q_OBJECT
 public:
  explicit UiPicLabel(QWidget* parent = nullptr);
  ~UiPicLabel() override;

  // Loads the picture at path, scales it to the label's size and rounds its
  // corners (radius 5). A picture that does not load leaves the label as it
  // was.
  void LoadCover(const QString& path);
};
