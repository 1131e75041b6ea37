/*
 * Answers whether an archive is held according to HeldArchives and, when it is, shows a translated
 * toast over the asking widget's window.
 */
#include "widgets/HeldArchiveNotice.h"

#include <QCoreApplication>
#include <QWidget>

#include "foundation/HeldArchives.h"
#include "widgets/UiTransparentInformDialog.h"

namespace {
// Always true so it can end an && chain; with a null near the refusal still stands but no toast is
// shown.
bool Tell(QWidget* near) {
  if (near)
    UiTransparentInformDialog::Show(
        near->window(), QCoreApplication::translate("HeldArchiveNotice", "archive is on its way, pls wait"),
        190);
  return true;
}
}  // namespace

bool HeldArchiveNotice::Refused(QWidget* near, qint64 archive_id) {
  // Tell runs only for a held archive.
  return HeldArchives::Contains(archive_id) && Tell(near);
}

bool HeldArchiveNotice::RefusedSiteArchive(QWidget* near, qint64 aid) {
  return HeldArchives::ContainsSiteAid(aid) && Tell(near);
}

void HeldArchiveNotice::TellWaiting(QWidget* near) { Tell(near); }

void HeldArchiveNotice::FileNotAdded(QWidget* window) {
  if (!window) return;
  UiTransparentInformDialog::Show(
      window,
      QCoreApplication::translate("HeldArchiveNotice", "archive submitted, the file was not added"),
      250);
}
