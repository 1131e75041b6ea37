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

  // The window the dialog belongs to: the parent's top-level window, so that
  // the dialog takes none of the style sheets of the page that asked (a
  // page with a transparent background would leave the dialog unreadable).
  static QWidget* DialogParent(QWidget* parent);

  using Handler = std::function<QString(QWidget* parent, const QString& caption,
                                        const QString& dir, const QString& filter)>;
  // Replaces the dialog (an empty handler restores it).
  static void SetHandlerForTesting(Handler handler);
};
