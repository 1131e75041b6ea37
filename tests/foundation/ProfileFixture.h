// A fresh data folder and a fresh profile for each test.
#pragma once

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <string>

#include "foundation/Profile.h"
#include "foundation/ProfileImpl.h"
#include "support/TestUtil.h"

namespace foundation_test {

class ProfileFixture : public ::testing::Test {
 protected:
  void SetUp() override { ProfileImpl::SetKelmoFetcher(nullptr); }
  void TearDown() override {
    DestroyProfile();
    ProfileImpl::SetKelmoFetcher(nullptr);
  }

  // Ends the current profile as the at-exit manager does (it saves).
  void DestroyProfile() { Singleton<Profile>::Destroy(); }

  // The profile file, unscrambled; empty when missing.
  std::string ProfileText() const {
    QByteArray raw = testutil::ReadFile(home_.DataDir() + "/default.json");
    std::string text(raw.constData(), static_cast<size_t>(raw.size()));
    for (char& c : text) c = static_cast<char>(static_cast<unsigned char>(c) ^ Profile::Mask());
    return text;
  }

  // Writes text scrambled as the profile file.
  void WriteProfileText(std::string text) {
    for (char& c : text) c = static_cast<char>(static_cast<unsigned char>(c) ^ Profile::Mask());
    QDir().mkpath(home_.DataDir());
    QFile file(home_.DataDir() + "/default.json");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text.data(), static_cast<qint64>(text.size()));
  }

  testutil::ScopedDataHome home_;
};

}  // namespace foundation_test
