// The update dialog: note rows and title, the installer's signature check
// (runs the checked copy or deletes the download) and the forced update.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTranslator>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "fakesite/FakeArchiveState.h"
#include "fakesite/FakeSite.h"
#include "foundation/DataDir.h"
#include "server/update/GetUpdateInfoTask.h"
#include "server/update/InstallerTrust.h"
#include "server/transport/QuorApi.h"
#include "server/transport/ServerSettings.h"
#include "shell/InstallerRunner.h"
#include "shell/UiUpdateDialog.h"
#include "support/FakeSiteClient.h"
#include "support/TestUtil.h"
#include "OwnerWindow.h"

namespace {

// Runs the openssl command; its standard output.
QByteArray OpenSsl(const QStringList& arguments) {
  // Blocks for up to 30 seconds; a timeout or a nonzero exit fails the current test, showing the
  // arguments or the error output, but whatever output was read is still returned.
  QProcess process;
  process.start(QStringLiteral("openssl"), arguments);
  EXPECT_TRUE(process.waitForFinished(30000)) << arguments.join(' ').toStdString();
  EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
  return process.readAllStandardOutput();
}

// Key pairs made once for the whole program: the publisher's and another.
struct Keys {
  // The folder lives as long as the Keys object, so the key files stay until the program ends.
  QTemporaryDir dir;
  // Members are initialized in declaration order, so dir exists before these paths are built from
  // it.
  QString publisher = dir.path() + "/publisher.pem";
  QString other = dir.path() + "/other.pem";
  // The publisher key is EC P-256 and the other is RSA 2048; Verify accepts both kinds, so an
  // "other signer" case fails only because the key differs.
  Keys() {
    OpenSsl({"genpkey", "-algorithm", "EC", "-pkeyopt", "ec_paramgen_curve:P-256", "-out",
             publisher});
    OpenSsl({"genpkey", "-algorithm", "RSA", "-pkeyopt", "rsa_keygen_bits:2048", "-out", other});
  }
  static Keys& Get() {
    // A function-local static: the keys are generated on first use and shared by every test after
    // that.
    static Keys keys;
    return keys;
  }
  // The setting's form: base64 of the DER public key.
  static std::string Public(const QString& private_key) {
    // Converts the private key file to its public key in DER, then base64-encodes it as the
    // publisher_key setting expects.
    return OpenSsl({"pkey", "-in", private_key, "-pubout", "-outform", "DER"}).toBase64().toStdString();
  }
  // A detached signature of file by key.
  static void Sign(const QString& file, const QString& key, const QString& signature) {
    // Writes a SHA-256 signature of file by key into a separate signature file.
    OpenSsl({"dgst", "-sha256", "-sign", key, "-out", signature, file});
  }
};

// True only when the file opened and every byte was written; the open truncates any earlier
// content.
bool WriteBytes(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

class UpdateDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Dialogs opened with owner_ as parent are deleted along with it in TearDown.
    owner_ = new OwnerWindow;
    owner_->setGeometry(100, 100, 1020, 701);
    owner_->show();
    // The paths where the dialog looks for the downloaded installer and its signature; Download
    // writes both there.
    installer_ = GetUpdateInfoTask::InstallerPath();
    signature_ = GetUpdateInfoTask::SignaturePath(installer_);
    marker_ = home_.Home() + "/installer-ran";
    // The installer is a shell script that writes marker_, so an actual run leaves a file behind
    // as proof.
    script_ = "#!/bin/sh\necho ran > '" + marker_.toUtf8() + "'\n";
    // The default publisher key is the publisher's public key, so signatures made with the
    // publisher key pass the check.
    ServerSettings settings = ServerSettings::Defaults();
    settings.publisher_key = Keys::Public(Keys::Get().publisher);
    ServerSettings::SetCurrent(settings);
    // Takes the place of the launch. It records the program path, its bytes and the modes of the
    // file and its folder at run time, then calls done(true), or keeps done in held_ when hold_ is
    // set.
    InstallerRunner::SetHandlerForTesting([this](const QString& program, InstallerRunner::Done done) {
      if (before_run_) before_run_();
      ran_.push_back(program);
      ran_bytes_.push_back(testutil::ReadFile(program));
      struct stat file {}, folder {};
      ::stat(QFile::encodeName(program).constData(), &file);
      ::stat(QFile::encodeName(QFileInfo(program).absolutePath()).constData(), &folder);
      // Masking with 07777 keeps the permission bits and drops the file-type bits, so 0700 can be
      // compared directly.
      modes_.push_back({file.st_mode & 07777, folder.st_mode & 07777});
      if (hold_) {
        held_ = std::move(done);
        return;
      }
      done(true);
    });
  }

  void TearDown() override {
    // Waits for the work left in the global thread pool and delivers queued events before the
    // owner and its dialogs are deleted.
    QThreadPool::globalInstance()->waitForDone();
    testutil::PumpEvents();
    delete owner_;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Leaves a runner that reports failure, so no handler refers to this fixture's members after
    // it is gone.
    InstallerRunner::SetHandlerForTesting(
        [](const QString&, InstallerRunner::Done done) { done(false); });
    ServerSettings::Reset();
  }

  // The downloaded installer with a signature by key (none when empty).
  void Download(const QString& key, const QByteArray& signed_bytes = QByteArray()) {
    // The installer always holds the script, and an empty key leaves it unsigned. Otherwise the
    // signature covers a separate file: the script itself, or signed_bytes when given, which
    // produces a mismatch.
    ASSERT_TRUE(WriteBytes(installer_, script_));
    if (key.isEmpty()) return;
    const QString source = home_.Home() + "/signed";
    // isNull tells the default empty QByteArray apart from bytes passed in on purpose.
    ASSERT_TRUE(WriteBytes(source, signed_bytes.isNull() ? script_ : signed_bytes));
    Keys::Sign(source, key, signature_);
  }

  // Only forced and the notes vary; the version and installer path are fixed. sigQuitForUpdate
  // goes to the owner's sltDoExit, whose quits count the tests read.
  UiUpdateDialog* Open(bool forced, std::vector<std::wstring> features = {L"one"}) {
    updateInfo info;
    info.list_read = true;
    info.forced = forced;
    info.version = "1.2.3.0";
    info.exeurl = installer_.toStdString();
    info.feature = std::move(features);
    auto* dialog = new UiUpdateDialog(owner_);
    dialog->SetUpdateInfo(info);
    QObject::connect(dialog, &UiUpdateDialog::sigQuitForUpdate, owner_, &OwnerWindow::sltDoExit);
    dialog->ShowDialog();
    return dialog;
  }

  bool WaitIdle(UiUpdateDialog* dialog) {
    // False if WaitUntil gives up while the dialog is still busy.
    return testutil::WaitUntil([dialog] { return !dialog->Busy(); });
  }

  QStringList CopyFolders() const {
    // Private copies of the installer live in folders named installer-* in the data folder; after
    // a run none may be left.
    return QDir(GetDataDir()).entryList({"installer-*"}, QDir::Dirs);
  }

  testutil::ScopedDataHome home_;
  OwnerWindow* owner_ = nullptr;
  QString installer_, signature_, marker_;
  QByteArray script_;
  std::vector<QString> ran_;
  std::vector<QByteArray> ran_bytes_;
  // Pairs of the program file's mode and its folder's mode, one pair per run.
  std::vector<std::pair<unsigned, unsigned>> modes_;
  std::function<void()> before_run_;  // runs after the check, before the program
  bool hold_ = false;
  // The completion callback kept while hold_ is set; calling it finishes the run.
  InstallerRunner::Done held_;
};

TEST_F(UpdateDialogTest, NoteRowsAndTitle) {
  // The first note is Chinese and the second contains markup; each must show exactly as given.
  UiUpdateDialog* dialog = Open(false, {L"快一点", L"<b>two</b>", L"three"});
  QVBoxLayout* notes = dialog->NotesLayout();
  ASSERT_EQ(notes->count(), 3);
  const char* texts[] = {"快一点", "<b>two</b>", "three"};
  for (int i = 0; i < 3; ++i) {
    // Each note row is a nested layout holding a 6x6 dot button and a plain-text label.
    QLayout* row = notes->itemAt(i)->layout();
    ASSERT_NE(row, nullptr);
    ASSERT_EQ(row->count(), 2);
    auto* dot = qobject_cast<QPushButton*>(row->itemAt(0)->widget());
    auto* label = qobject_cast<QLabel*>(row->itemAt(1)->widget());
    ASSERT_TRUE(dot && label);
    EXPECT_EQ(dot->size(), QSize(6, 6));
    EXPECT_EQ(label->text(), QString::fromUtf8(texts[i]));
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
  }
  // The untranslated title joins the version and the text with no space between them.
  EXPECT_EQ(dialog->TitleLabel()->text(), "1.2.3.0has published");
  EXPECT_EQ(dialog->width(), 366);

  QTranslator chinese;
  // The translator is installed only while the second dialog is built and filled, so its texts
  // come out translated.
  ASSERT_TRUE(chinese.load(":/zestrel_zh.qm"));
  QCoreApplication::installTranslator(&chinese);
  UiUpdateDialog* translated = Open(false);
  QCoreApplication::removeTranslator(&chinese);
  EXPECT_EQ(translated->TitleLabel()->text(), QString::fromUtf8("1.2.3.0版本震撼发布！"));
  EXPECT_EQ(translated->UpdateButton()->text(), QString::fromUtf8("立即更新"));
}

// The version comes from the site: markup in it is shown as typed.
TEST_F(UpdateDialogTest, VersionInTheTitleIsNotMarkup) {
  // Only SetUpdateInfo is needed to set the title; the dialog is never shown and is deleted
  // directly.
  updateInfo info;
  info.version = "<h1>9.9</h1><img src=\"x.png\">";
  auto* dialog = new UiUpdateDialog(owner_);
  dialog->SetUpdateInfo(info);
  QLabel* title = dialog->TitleLabel();
  EXPECT_EQ(title->text(), QString::fromStdString(info.version) + "has published");
  EXPECT_EQ(title->textFormat(), Qt::PlainText);
  delete dialog;
}

TEST_F(UpdateDialogTest, TrustTable) {
  // Each row sets the key and the signature, and says whether the installer must run.
  struct Case {
    const char* name;
    bool key_set;       // the publisher key is configured
    bool signed_by_publisher;
    bool signed_by_other;
    bool other_bytes;   // the signature is over other bytes
    bool runs;
  } const cases[] = {
      {"valid", true, true, false, false, true},
      {"no signature", true, false, false, false, false},
      {"bad signature", true, true, false, true, false},
      {"other signer", true, false, true, false, false},
      {"no key", false, true, false, false, false},
  };
  for (const Case& c : cases) {
    ran_.clear();
    ServerSettings settings = ServerSettings::Current();
    // An empty string leaves the publisher key unset.
    settings.publisher_key = c.key_set ? Keys::Public(Keys::Get().publisher) : std::string();
    ServerSettings::SetCurrent(settings);
    // Removes the signature left by the previous case, so an unsigned case finds no signature
    // file.
    QFile::remove(signature_);
    const QString key = c.signed_by_publisher ? Keys::Get().publisher
                        : c.signed_by_other   ? Keys::Get().other
                                              : QString();
    // In "bad signature" the publisher key signs other bytes, so the signature is well formed but
    // does not match the installer.
    Download(key, c.other_bytes ? QByteArray("something else") : QByteArray());
    UiUpdateDialog* dialog = Open(false);
    dialog->UpdateButton()->click();
    // Still busy right after the click, so the check has not finished inside click().
    EXPECT_TRUE(dialog->Busy()) << c.name;
    ASSERT_TRUE(WaitIdle(dialog)) << c.name;
    EXPECT_EQ(ran_.size(), c.runs ? 1u : 0u) << c.name;
    // When the installer runs, the download and its signature stay; when it is rejected, both are
    // deleted.
    EXPECT_EQ(QFile::exists(installer_), c.runs) << c.name;
    EXPECT_EQ(QFile::exists(signature_), c.runs) << c.name;
    EXPECT_TRUE(CopyFolders().isEmpty()) << c.name;  // a run copy is gone afterwards
    EXPECT_TRUE(dialog->isVisible()) << c.name;       // not forced: stays
    EXPECT_TRUE(dialog->UpdateButton()->isEnabled()) << c.name;
    EXPECT_EQ(owner_->quits, 0) << c.name;
    // A dialog that is not forced can be closed, which leaves room for the next case's fresh
    // dialog.
    dialog->close();
  }
}

TEST_F(UpdateDialogTest, RunsAPrivateCopyOfTheCheckedBytes) {
  Download(Keys::Get().publisher);
  // The downloaded file changes after the check, before the program runs.
  before_run_ = [this] { WriteBytes(installer_, "#!/bin/sh\necho changed\n"); };
  // A copy left by an earlier run that never ended goes.
  ASSERT_TRUE(QDir().mkpath(GetDataDir() + "/installer-stale1"));
  // A folder left by an earlier run, with a file in it; the run must remove it along with its own
  // copy.
  ASSERT_TRUE(WriteBytes(GetDataDir() + "/installer-stale1/quorvaneUploader.exe", "old"));
  UiUpdateDialog* dialog = Open(false);
  dialog->UpdateButton()->click();
  ASSERT_TRUE(WaitIdle(dialog));
  ASSERT_EQ(ran_.size(), 1u);
  // The program that ran is a copy, not installer_, and it holds the checked script even though
  // before_run_ rewrote installer_.
  EXPECT_NE(ran_[0], installer_);
  EXPECT_EQ(ran_bytes_[0], script_);
  EXPECT_EQ(modes_[0].first, 0700u);   // owner-only, executable
  EXPECT_EQ(modes_[0].second, 0700u);  // in an owner-only folder
  EXPECT_TRUE(CopyFolders().isEmpty());
}

TEST_F(UpdateDialogTest, TheRealRunnerRunsTheScriptWithoutBlocking) {
  // nullptr restores the real runner, so the script actually executes and writes the marker.
  InstallerRunner::SetHandlerForTesting(nullptr);
  Download(Keys::Get().publisher);
  UiUpdateDialog* dialog = Open(true);
  dialog->UpdateButton()->click();
  EXPECT_TRUE(dialog->Busy());
  // A forced update quits once the installer has finished, so one quit means the run is complete.
  ASSERT_TRUE(testutil::WaitUntil([this] { return owner_->quits == 1; }));
  EXPECT_EQ(testutil::ReadFile(marker_), QByteArray("ran\n"));
  EXPECT_TRUE(CopyFolders().isEmpty());
}

TEST_F(UpdateDialogTest, ForcedOrNot) {
  struct Case {
    const char* name;
    bool forced;
    bool by_close_button;
    int quits;
  } const cases[] = {
      {"not forced, ignore", false, false, 0},
      {"not forced, close button", false, true, 0},
      {"forced, ignore", true, false, 1},
      {"forced, close button", true, true, 1},
  };
  for (const Case& c : cases) {
    owner_->quits = 0;
    // The QPointer becomes null once the dialog is deleted, which shows whether dismissing it
    // destroyed it.
    QPointer<UiUpdateDialog> dialog = Open(c.forced);
    if (c.by_close_button) {
      dialog->CloseButton()->click();
    } else {
      dialog->IgnoreButton()->click();
    }
    // Delivers the pending deleteLater, so a dialog closed that way is destroyed now.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialog.isNull()) << c.name;
    // Only a forced dialog quits when dismissed, by either button.
    EXPECT_EQ(owner_->quits, c.quits) << c.name;
    EXPECT_TRUE(ran_.empty()) << c.name;
  }
}

TEST_F(UpdateDialogTest, ForcedUpdateQuitsOnceAfterTheInstallerAndCannotCloseMeanwhile) {
  Download(Keys::Get().publisher);
  // Keeps the runner's done callback, so the test can look at the dialog while the installer is
  // still running.
  hold_ = true;
  UiUpdateDialog* dialog = Open(true);
  dialog->UpdateButton()->click();
  // held_ is only set once the runner is called, which is after the check has passed.
  ASSERT_TRUE(testutil::WaitUntil([this] { return static_cast<bool>(held_); }));
  // close() returns false: closing is refused while the installer runs.
  EXPECT_FALSE(dialog->close());  // the installer runs
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_FALSE(dialog->IgnoreButton()->isEnabled());
  EXPECT_EQ(owner_->quits, 0);
  // Calling done(true) quits at once, within this call.
  held_(true);
  EXPECT_EQ(owner_->quits, 1);
  // The owner's exit closes every window; that asks for no second quit.
  QApplication::closeAllWindows();
  EXPECT_EQ(owner_->quits, 1);
}

TEST_F(UpdateDialogTest, ForcedUpdateWithARejectedInstallerStillQuits) {
  // Signed with the other key, so the installer is rejected; a forced update still quits, and the
  // download is deleted.
  Download(Keys::Get().other);
  UiUpdateDialog* dialog = Open(true);
  dialog->UpdateButton()->click();
  ASSERT_TRUE(testutil::WaitUntil([this] { return owner_->quits == 1; }));
  EXPECT_TRUE(ran_.empty());
  EXPECT_FALSE(QFile::exists(installer_));
  (void)dialog;
}

TEST_F(UpdateDialogTest, TheStandInSitesInstallerRunsWithTheSitesKey) {
  QuorApi::GlobalInit();
  FakeSite site;
  testutil::ScopedSiteSettings use(site);  // publisher_key is the site's
  FakeArchiveState::UpdateSettings update;
  update.version = "1.2.3";
  update.installer = script_.toStdString();
  FakeArchiveState::Of(site).SetUpdate(update);
  // A start-up check downloads the installer and its signature.
  StartTask<GetUpdateInfoTask>(0, true);
  // Waits first for the installer file, then until every task has finished, so the signature has
  // been written too.
  ASSERT_TRUE(testutil::WaitUntil([this] { return QFile::exists(installer_); }));
  ASSERT_TRUE(testutil::WaitUntil([] { return Task::WaitForAllTasks(std::chrono::milliseconds(0)); }));
  UiUpdateDialog* dialog = Open(false);
  dialog->UpdateButton()->click();
  ASSERT_TRUE(WaitIdle(dialog));
  ASSERT_EQ(ran_.size(), 1u);
  EXPECT_EQ(ran_bytes_[0], script_);
}

TEST(InstallerTrustTest, VerifyRejectsWhatIsNotTheKeysSignature) {
  QTemporaryDir dir;
  const QString data = dir.path() + "/data";
  ASSERT_TRUE(WriteBytes(data, "bytes"));
  const QString signature = dir.path() + "/data.sig";
  Keys::Sign(data, Keys::Get().other, signature);
  const QByteArray sig = testutil::ReadFile(signature);
  // The signature is valid for these bytes with this key; each later call changes one input: the
  // bytes, the key, an empty signature, a key that is not base64, base64 that is not a key, and an
  // empty key.
  const std::string other = Keys::Public(Keys::Get().other);
  EXPECT_TRUE(InstallerTrust::Verify("bytes", sig, other));  // RSA works too
  EXPECT_FALSE(InstallerTrust::Verify("bytez", sig, other));
  EXPECT_FALSE(InstallerTrust::Verify("bytes", sig, Keys::Public(Keys::Get().publisher)));
  EXPECT_FALSE(InstallerTrust::Verify("bytes", QByteArray(), other));
  EXPECT_FALSE(InstallerTrust::Verify("bytes", sig, "not base64 !"));
  EXPECT_FALSE(InstallerTrust::Verify("bytes", sig, "AAAA"));
  EXPECT_FALSE(InstallerTrust::Verify("bytes", sig, ""));
}

}  // namespace
