// A logged-in user with a database and store, a stand-in main window, and
// helpers to store archives and parts and to send drags and mouse events.
#pragma once

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>

#include <memory>
#include <string>
#include <vector>

#include "StandInWindow.h"
#include "foundation/ArchiveStore.h"
#include "foundation/DatabaseFixture.h"

namespace lists_test {

class ListsFixture : public foundation_test::DatabaseFixture {
 protected:
  void SetUp() override {
    DatabaseFixture::SetUp();
    window_ = std::make_unique<StandInWindow>();
    window_->resize(1020, 650);
  }

  void TearDown() override {
    window_.reset();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    DatabaseFixture::TearDown();
  }

  // Stores an archive with the given title and returns it with its id.
  ugcInfo StoreArchive(const std::string& title) {
    ugcInfo info = Archive(title);
    ArchiveStore::GetInstance()->AddUgcInfo(info);
    return info;
  }

  videoInfo StorePart(qint64 archive_id, const std::string& title, int index_order) {
    videoInfo part = Part(archive_id, title, index_order);
    ArchiveStore::GetInstance()->AddVideoInfo(part);
    return part;
  }

  static std::unique_ptr<QMimeData> Urls(const std::vector<QUrl>& urls) {
    auto data = std::make_unique<QMimeData>();
    data->setUrls(QList<QUrl>(urls.begin(), urls.end()));
    return data;
  }

  static std::unique_ptr<QMimeData> PlainText(const QString& text) {
    auto data = std::make_unique<QMimeData>();
    data->setText(text);
    return data;
  }

  // Whether the widget accepts a drag of the data entering at its centre.
  static bool Enter(QWidget* widget, const QMimeData* data) {
    QDragEnterEvent event(widget->rect().center(), Qt::CopyAction, data, Qt::LeftButton,
                          Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
    return event.isAccepted();
  }

  // Drags the data in (a drop goes to the widget that took the drag) and
  // drops it.
  static void Drop(QWidget* widget, const QMimeData* data) {
    Enter(widget, data);
    QDropEvent event(QPointF(widget->rect().center()), Qt::CopyAction, data, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
  }

  static void Mouse(QWidget* widget, QEvent::Type type, const QPoint& pos, Qt::MouseButton button,
                    Qt::MouseButtons buttons) {
    QMouseEvent event(type, QPointF(pos), QPointF(widget->mapToGlobal(pos)), button, buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
  }

  // Deletes the widgets that were closed.
  static void Flush() { QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

  std::unique_ptr<StandInWindow> window_;
};

}  // namespace lists_test
