/*
 * Implements PanelTest. SetUp places an 850 x 590 UiUploadedPanel in a shown StandInWindow, after
 * the site environment is up. TearDown lets held replies through and waits for tasks before the
 * window, and with it its child panel, is deleted. The other helpers read the panel (grid tiles,
 * detail part rows, visible dialogs) or drive it with mouse events and with archive openings built
 * from the site's record.
 */
#include "PanelTestEnv.h"

#include <QApplication>

#include "lists/UiUploadedVideoInfoWidget.h"
#include "lists/UiUploadedVideoItem.h"
#include "lists/UiUploadedVideoPreview.h"
#include "lists/UiUploadedVideoScrollWidget.h"
#include "lists/UiUploadedWidget.h"
#include "widgets/UiConfirmDialog.h"

void PanelTest::SetUp() {
  ListsSiteTest::SetUp();
  window_ = std::make_unique<StandInWindow>();
  window_->resize(850, 590);
  panel_ = new UiUploadedPanel(window_.get());
  panel_->setFixedSize(850, 590);
  window_->show();
}

void PanelTest::TearDown() {
  // Answers still held would otherwise reach a page that is gone.
  gate().OpenAll();
  EXPECT_TRUE(WaitForTasks());
  // The window is deleted before the base TearDown, so the panel is gone before the site and
  // profile are.
  window_.reset();
  ListsSiteTest::TearDown();
}

UiUploadedVideoInfoWidget* PanelTest::details() const { return panel_->Details(); }

UiUploadedVideoScrollWidget* PanelTest::parts() const { return panel_->Details()->PartList(); }

bool PanelTest::WaitHeld(const std::string& path, std::size_t n) {
  return testutil::WaitUntil([&] { return gate().Waiting(path) >= n; });
}

void PanelTest::OpenArchive(qint64 aid, bool wait_for_view) {
  // The record comes from the site state, so the aid must be one AddArchive returned; a failed
  // ASSERT returns from this helper only.
  auto archive = state().Find(aid);
  ASSERT_TRUE(archive.has_value());
  PresentationInfo info;
  info.aid = aid;
  info.title = QString::fromStdString(archive->title);
  info.cover = QString::fromStdString(archive->cover);
  info.state = archive->state;
  info.pubtime = QString::fromStdString(archive->pubtime);
  // The panel gets the same fields a tile's record carries; with wait_for_view, the view must
  // arrive and all tasks must end.
  panel_->sltEditInfo(info);
  if (wait_for_view) {
    ASSERT_TRUE(testutil::WaitUntil([&] { return details()->HasView(); }));
    ASSERT_TRUE(WaitForTasks());
  }
}

UiConfirmDialog* PanelTest::OpenDialog(QWidget* under) {
  UiConfirmDialog* found = nullptr;
  // Hidden dialogs are skipped; with several visible, the last in findChildren order is returned.
  for (UiConfirmDialog* dialog : under->findChildren<UiConfirmDialog*>())
    if (dialog->isVisible()) found = dialog;
  return found;
}

void PanelTest::SendMouse(QWidget* widget, QEvent::Type type, const QPoint& point,
                          Qt::MouseButton button) {
  // A release carries no held buttons. A move reports NoButton as the event button but still
  // carries the pressed one in buttons, as a drag does.
  const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : button;
  QMouseEvent event(type, point, widget->mapToGlobal(point),
                    type == QEvent::MouseMove ? Qt::NoButton : button, buttons, Qt::NoModifier);
  QApplication::sendEvent(widget, &event);
}

std::vector<std::string> PanelTest::TileTitles() const {
  std::vector<std::string> titles;
  for (int i = 0; i < panel_->Grid()->GetItemCount(); ++i)
    titles.push_back(panel_->Grid()->Tile(i)->Info().title.toStdString());
  return titles;
}

std::vector<std::string> PanelTest::PartTitles() const {
  std::vector<std::string> titles;
  // The loop stops at the first null item, so it relies on Item returning null past the last row.
  for (int i = 0; UiUploadedVideoItem* item = parts()->Item(i); ++i)
    titles.push_back(item->FullTitle().toStdString());
  return titles;
}
