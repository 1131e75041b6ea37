// The submission result dialog: its two forms and its button.
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>

#include <gtest/gtest.h>

#include "editor/UiEditFinishedDialog.h"

namespace {

// Looks up the dialog's own translation of an English source text, so the expectations follow
// whatever translation is loaded.
QString Text(const char* source) { return QApplication::translate("UiEditFinishedDialog", source); }

TEST(EditFinishedDialogTest, SuccessAndFailureForms) {
  struct Case {
    bool success;
    const char* picture;
    const char* title;
    const char* message;
  } cases[] = {
      {true, ":/ID_IMG_SUCCESS", "submitted successfully", "waiting for reviewing"},
      {false, ":/ID_IMG_FAIL", "submitted failed", "network mistake"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    QWidget owner;
    auto* dialog = new UiEditFinishedDialog(&owner);
    // Switching to the opposite form first means the second call really changes the form, so both
    // directions of SetResult are exercised.
    dialog->SetResult(!c.success);  // the form can be switched either way
    dialog->SetResult(c.success);
    EXPECT_EQ(dialog->Success(), c.success);
    EXPECT_EQ(dialog->TitleLabel()->text(), Text(c.title));
    EXPECT_EQ(dialog->MessageLabel()->text(), Text(c.message));
    EXPECT_EQ(dialog->ConfirmButton()->text(), Text("confirm"));
    const QImage shown = dialog->PictureLabel()->pixmap(Qt::ReturnByValue).toImage();
    // A resource that fails to load gives a null image, and the ASSERT below stops the case rather
    // than comparing two null pictures as equal.
    const QImage expected = QPixmap(QString::fromLatin1(c.picture))
                                .scaled(60, 60, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                                .toImage();
    ASSERT_FALSE(expected.isNull());
    EXPECT_EQ(shown, expected);
    // Deleted by hand at the end of each pass, before `owner` leaves scope, so the next case
    // starts with a fresh dialog.
    delete dialog;
  }
}

TEST(EditFinishedDialogTest, FramelessModalOverItsWindowAndConfirmClosesIt) {
  QWidget owner;
  owner.setGeometry(100, 80, 900, 600);
  auto* inner = new QWidget(&owner);
  owner.show();
  // Created under an inner child, the dialog is still expected to attach to that child's window,
  // `owner`, as a frameless window-modal top level.
  QPointer<UiEditFinishedDialog> dialog = new UiEditFinishedDialog(inner);
  EXPECT_EQ(dialog->parentWidget(), &owner);
  EXPECT_TRUE(dialog->isWindow());
  EXPECT_TRUE(dialog->windowFlags() & Qt::FramelessWindowHint);
  EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
  EXPECT_EQ(dialog->size(), QSize(UiEditFinishedDialog::kWidth, UiEditFinishedDialog::kHeight));

  dialog->ShowDialog();
  QApplication::processEvents();
  ASSERT_TRUE(dialog->isVisible());
  // pos() includes any window frame while size() does not. Two pixels of Manhattan distance leave
  // room for rounding when sizes are odd.
  const QRect over(owner.pos(), owner.size());  // the window as the dialog is placed over it
  EXPECT_LE((dialog->geometry().center() - over.center()).manhattanLength(), 2);
  // Nothing is cut: the texts and the button lie inside the dialog.
  for (QWidget* part : {static_cast<QWidget*>(dialog->PictureLabel()),
                        static_cast<QWidget*>(dialog->TitleLabel()),
                        static_cast<QWidget*>(dialog->MessageLabel()),
                        static_cast<QWidget*>(dialog->ConfirmButton())}) {
    EXPECT_TRUE(dialog->rect().contains(part->geometry())) << part->metaObject()->className();
  }

  dialog->ConfirmButton()->click();
  // The confirm button only schedules deletion. Posting the DeferredDelete events here runs it
  // without an event loop, and the QPointer turning null proves the dialog is gone.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(dialog.isNull());
}

}  // namespace
