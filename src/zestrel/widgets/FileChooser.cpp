/*
 * Sends each file-open request to the test handler when one is set, or else to Qt's static dialog
 * parented to the asker's top-level window.
 */
#include "widgets/FileChooser.h"

#include <QFileDialog>
#include <QWidget>

namespace {
FileChooser::Handler& CurrentHandler() {
  static FileChooser::Handler handler;
  return handler;
}
}  // namespace

QString FileChooser::GetOpenFileName(QWidget* parent, const QString& caption, const QString& dir,
                                     const QString& filter) {
  // A set handler fully replaces the dialog and gets the parent as passed, not mapped through
  // DialogParent.
  if (CurrentHandler()) return CurrentHandler()(parent, caption, dir, filter);
  return QFileDialog::getOpenFileName(DialogParent(parent), caption, dir, filter);
}

QWidget* FileChooser::DialogParent(QWidget* parent) { return parent ? parent->window() : nullptr; }

void FileChooser::SetHandlerForTesting(Handler handler) { CurrentHandler() = std::move(handler); }
