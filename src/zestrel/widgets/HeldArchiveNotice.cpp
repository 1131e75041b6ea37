#include "widgets/HeldArchiveNotice.h"

#include <QCoreApplication>
#include <QWidget>

#include "foundation/HeldArchives.h"
#include "widgets/UiTransparentInformDialog.h"

bool HeldArchiveNotice::Refused(QWidget* near, qint64 archive_id) {
  if (!HeldArchives::Contains(archive_id)) return false;
  if (near)
    UiTransparentInformDialog::Show(
        near->window(), QCoreApplication::translate("HeldArchiveNotice", "archive is on its way, pls wait"),
        190);
  return true;
}

void HeldArchiveNotice::FileNotAdded(QWidget* window) {
  if (!window) return;
  UiTransparentInformDialog::Show(
      window,
      QCoreApplication::translate("HeldArchiveNotice", "archive submitted, the file was not added"),
      250);
}
