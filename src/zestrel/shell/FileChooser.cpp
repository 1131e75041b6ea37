/*
 * Sends every open-file request to the test handler when one is set, else to Qt's dialog.
 */
#include "shell/FileChooser.h"

#include <QFileDialog>

namespace {
// A function-local static, built on first use; an empty handler counts as unset.
FileChooser::Handler& CurrentHandler() {
  static FileChooser::Handler handler;
  return handler;
}
}  // namespace

QString FileChooser::GetOpenFileName(QWidget* parent, const QString& caption, const QString& dir,
                                     const QString& filter) {
  if (CurrentHandler()) return CurrentHandler()(parent, caption, dir, filter);
  return QFileDialog::getOpenFileName(parent, caption, dir, filter);
}

void FileChooser::SetHandlerForTesting(Handler handler) { CurrentHandler() = std::move(handler); }
