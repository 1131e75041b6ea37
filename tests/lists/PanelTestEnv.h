// A submitted page inside a stand-in main window, against the stand-in
// site.
#pragma once

#include <QMouseEvent>
#include <QPoint>

#include <memory>
#include <string>

#include "ListsTestEnv.h"
#include "StandInWindow.h"
#include "lists/UiUploadedPanel.h"

class UiConfirmDialog;
class UiUploadedVideoInfoWidget;
class UiUploadedVideoScrollWidget;

class PanelTest : public ListsSiteTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  UiUploadedVideoInfoWidget* details() const;
  UiUploadedVideoScrollWidget* parts() const;
  // Waits for n requests to the path held at the site.
  bool WaitHeld(const std::string& path, std::size_t n);
  // Opens the archive from a record like its tile's and waits for its view.
  void OpenArchive(qint64 aid, bool wait_for_view = true);
  // The newest visible confirmation dialog under the widget, or null.
  static UiConfirmDialog* OpenDialog(QWidget* under);
  // A left-button event at a point of the widget.
  static void SendMouse(QWidget* widget, QEvent::Type type, const QPoint& point,
                        Qt::MouseButton button = Qt::LeftButton);
  // Titles of the shown tiles in order.
  std::vector<std::string> TileTitles() const;
  // Titles of the part rows in order.
  std::vector<std::string> PartTitles() const;

  std::unique_ptr<StandInWindow> window_;
  UiUploadedPanel* panel_ = nullptr;
};
