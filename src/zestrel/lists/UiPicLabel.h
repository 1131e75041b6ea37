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
  // corners (radius 5). Pictures of our resources (":/...") load as they
  // are; any other file came from the site and is decoded by SitePicture,
  // straight to the label's size. A picture that does not load leaves the
  // label as it was and gives false.
  bool LoadCover(const QString& path);
  // LoadCover, and the default cover where the picture does not load.
  void LoadCoverOrDefault(const QString& path);
};
