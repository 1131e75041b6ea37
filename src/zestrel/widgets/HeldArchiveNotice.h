// Tells the user that an archive cannot be changed now because a request
// for it is on its way to the site (HeldArchives).
#pragma once

#include <QtGlobal>

class QWidget;

class HeldArchiveNotice {
 public:
  // True (and the user is told, in a toast over near's window) when the
  // archive is held; the caller then leaves the archive as it is.
  static bool Refused(QWidget* near, qint64 archive_id);
  // The same for an archive on the site whose local copy is held, or whose
  // withdrawal is on its way.
  static bool RefusedSiteArchive(QWidget* near, qint64 aid);
  // Tells the user so for a site archive whose view is on its way.
  static void TellWaiting(QWidget* near);
  // The archive a chosen file was meant for has left the uploading page
  // (it was committed while the file dialog was open): the user is told
  // that the file was not added.
  static void FileNotAdded(QWidget* window);
};
