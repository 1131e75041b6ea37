// The settings dialog: each control against the profile file, the owner's
// upload count and update check, the licence page.
#include <QCoreApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QComboBox>
#include <QPushButton>

#include <gtest/gtest.h>

#include "foundation/Profile.h"
#include "server/transport/ServerSettings.h"
#include "widgets/MaskedDialog.h"
#include "shell/UiSettingDialog.h"
#include "widgets/UrlOpener.h"
#include "support/TestUtil.h"
#include "OwnerWindow.h"

namespace {

class SettingDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The owner is created fresh for each test and records the requests the dialog sends it.
    owner_ = new OwnerWindow;
    // Frameless like the main window, and placed so that the centred dialog
    // lies wholly on the 800 x 600 test screen (a dialog is kept on its
    // owner's screen).
    owner_->setWindowFlags(Qt::FramelessWindowHint);
    // Centring the 550 x 532 dialog on this owner puts it at x = -10 + 235 = 225 and y = -20 + 84
    // = 64, so it spans 225..775 by 64..596 and fits inside 800 x 600.
    owner_->setGeometry(-10, -20, 1020, 701);
    owner_->show();
  }
  void TearDown() override {
    delete owner_;
    // Dialogs closed with deleteLater are flushed here so they are gone before the profile
    // singleton is destroyed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Singleton<Profile>::Destroy();
  }

  // The settings as a fresh profile reads them back from the file.
  ProfileViewData FromFile() {
    // Destroying the singleton makes the next GetInstance read the file again, so the check sees
    // what was written, not what is held in memory.
    Singleton<Profile>::Destroy();
    return Profile::GetInstance()->GetViewData();
  }

  UiSettingDialog* Open() {
    auto* dialog = new UiSettingDialog(owner_);
    // ShowWithMask shows the dialog together with the mask widget that Mask() returns.
    dialog->ShowWithMask();
    return dialog;
  }

  testutil::ScopedDataHome home_;
  OwnerWindow* owner_ = nullptr;
};

TEST_F(SettingDialogTest, ShowsTheProfile) {
  // Fields not set here keep their default-constructed values; the test expects the uploading,
  // unsubmitted and update boxes to be checked.
  ProfileViewData data;
  data.upload_count = 3;
  data.close_to_tray = false;
  data.remind_with_uploaded = false;
  Profile::GetInstance()->SetViewData(data);
  UiSettingDialog* dialog = Open();
  EXPECT_EQ(dialog->size(), QSize(550, 532));
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_TRUE(dialog->Mask()->isVisible());
  EXPECT_EQ(dialog->pos(), QPoint(owner_->x() + (1020 - 550) / 2, owner_->y() + (701 - 532) / 2));
  EXPECT_EQ(dialog->UploadCountList()->currentText(), "3");
  EXPECT_FALSE(dialog->CloseToTrayBox()->isChecked());
  EXPECT_TRUE(dialog->RemindUploadingBox()->isChecked());
  EXPECT_TRUE(dialog->RemindUnsubmittedBox()->isChecked());
  EXPECT_FALSE(dialog->RemindUploadedBox()->isChecked());
  EXPECT_TRUE(dialog->RemindUpdateBox()->isChecked());
}

TEST_F(SettingDialogTest, EachBoxIsSavedAtOnce) {
  struct Case {
    const char* name;
    // Pointers to members pair each box accessor with the profile field it writes, so one loop
    // covers all five boxes.
    QCheckBox* (UiSettingDialog::*box)() const;
    bool ProfileViewData::*field;
  } const cases[] = {
      {"close to tray", &UiSettingDialog::CloseToTrayBox, &ProfileViewData::close_to_tray},
      {"uploading", &UiSettingDialog::RemindUploadingBox, &ProfileViewData::remind_with_uploading},
      {"unsubmitted", &UiSettingDialog::RemindUnsubmittedBox,
       &ProfileViewData::remind_with_unsubmitted},
      {"uploaded", &UiSettingDialog::RemindUploadedBox, &ProfileViewData::remind_with_uploaded},
      {"update", &UiSettingDialog::RemindUpdateBox, &ProfileViewData::remind_update},
  };
  for (const Case& c : cases) {
    for (bool on : {false, true}) {
      UiSettingDialog* dialog = Open();
      QCheckBox* box = (dialog->*c.box)();
      // Each box starts checked, so the false pass clicks it off and the true pass clicks it back
      // on; the assertion proves each click changes the state.
      ASSERT_NE(box->isChecked(), on) << c.name;
      box->click();
      const ProfileViewData saved = FromFile();
      EXPECT_EQ(saved.*c.field, on) << c.name;
      // The others keep their values.
      int others_off = 0;
      // Comparing the table addresses skips the current case. Every other field must still read
      // true, because each earlier box ended its passes checked again.
      for (const Case& o : cases) others_off += (&o != &c && !(saved.*o.field));
      EXPECT_EQ(others_off, 0) << c.name;
      dialog->close();
    }
  }
}

TEST_F(SettingDialogTest, ChoosingACountSavesItAndTellsTheOwner) {
  UiSettingDialog* dialog = Open();
  QComboBox* list = dialog->UploadCountList();
  EXPECT_EQ(list->currentText(), "5");
  // The list runs from "5" at index 0 down to "1" at index 4, and the owner gets the index. Index
  // 4 saves 1 and index 1 saves 4.
  list->setCurrentIndex(4);
  emit list->activated(4);
  EXPECT_EQ(owner_->task_nums, std::vector<int>{4});  // the owner sets 5 - 4 = 1 upload
  EXPECT_EQ(FromFile().upload_count, 1);
  dialog->close();

  dialog = Open();
  EXPECT_EQ(dialog->UploadCountList()->currentText(), "1");
  dialog->UploadCountList()->setCurrentIndex(1);
  emit dialog->UploadCountList()->activated(1);
  EXPECT_EQ(owner_->task_nums, (std::vector<int>{4, 1}));
  EXPECT_EQ(FromFile().upload_count, 4);
}

TEST_F(SettingDialogTest, UpdateButtonAsksTheOwner) {
  UiSettingDialog* dialog = Open();
  dialog->UpdateButton()->click();
  EXPECT_EQ(owner_->update_checks, 1);
}

// With an owner that has none of the slots, the update click and the count choice reach no owner,
// but the count is still saved.
TEST_F(SettingDialogTest, OwnerWithoutTheSlotsGetsNoConnection) {
  QWidget plain;
  auto* dialog = new UiSettingDialog(&plain);
  dialog->UpdateButton()->click();
  emit dialog->UploadCountList()->activated(2);
  // activated(2) fires without setCurrentIndex, and 5 is saved, so the saved value follows the
  // current index (still 0), not the signal's argument.
  EXPECT_EQ(FromFile().upload_count, 5);  // saved all the same (index 0 is current)
  delete dialog;
}

TEST_F(SettingDialogTest, OutOfRangeCountShowsAndSavesFive) {
  QDir().mkpath(home_.DataDir());
  QFile file(home_.DataDir() + "/default.json");
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  std::string text = "{\"upload_count\": 0, \"close_to_tray\": false}";
  // Each byte is XORed with Profile::Mask(), the same per-byte transform the profile reads, so the
  // file is taken as written by the client.
  for (char& c : text) c = static_cast<char>(static_cast<unsigned char>(c) ^ Profile::Mask());
  file.write(text.data(), static_cast<qint64>(text.size()));
  file.close();
  UiSettingDialog* dialog = Open();
  // An upload_count of 0 is out of range and shows as "5". Saving the update box then writes 5,
  // and close_to_tray stays false as read from the file.
  EXPECT_EQ(dialog->UploadCountList()->currentText(), "5");
  dialog->RemindUpdateBox()->click();
  const ProfileViewData saved = FromFile();
  EXPECT_EQ(saved.upload_count, 5);
  EXPECT_FALSE(saved.close_to_tray);
  EXPECT_FALSE(saved.remind_update);
}

TEST_F(SettingDialogTest, CloseTakesTheMaskAlongAndDeletes) {
  // A QPointer goes null once its object is deleted, which lets the test see that both the dialog
  // and its mask are destroyed.
  QPointer<UiSettingDialog> dialog = Open();
  QPointer<MaskedDialog> mask = dialog->Mask();
  dialog->CloseButton()->click();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(dialog.isNull());
  EXPECT_TRUE(mask.isNull());
}

TEST_F(SettingDialogTest, LicenceLinkOpensTheAccountPage) {
  ServerSettings settings = ServerSettings::Defaults();
  settings.account_web_host = "127.0.0.1:4443";
  ServerSettings::SetCurrent(settings);
  std::vector<QUrl> opened;
  UrlOpener::SetHandlerForTesting([&](const QUrl& url) {
    opened.push_back(url);
    return true;
  });
  UiSettingDialog* dialog = Open();
  dialog->LicenseButton()->click();
  // The handler and server settings are restored before the check, so later tests never open a URL
  // through this recorder or reach this host.
  UrlOpener::SetHandlerForTesting([](const QUrl&) { return false; });
  ServerSettings::Reset();
  // The URL is built as https, then the configured account host, then /register/licence.
  EXPECT_EQ(opened, std::vector<QUrl>{QUrl("https://127.0.0.1:4443/register/licence")});
}

}  // namespace
