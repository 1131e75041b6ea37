// The file-open dialog of the client. Every window asks for files through
// here so that tests can answer in place of the user.
#pragma once

#include <QString>

#include <functional>

class QWidget;

class FileChooser {
 public:
  // Like QFileDialog::getOpenFileName; an empty text when cancelled.
  static QString GetOpenFileName(QWidget* parent, const QString& caption, const QString& dir,
                                 const QString& filter);

  using Handler = std::function<QString(QWidget* parent, const QString& caption,
                                        const QString& dir, const QString& filter)>;
  // Replaces the dialog (an empty handler restores it).
  static void SetHandlerForTesting(Handler handler);
};
