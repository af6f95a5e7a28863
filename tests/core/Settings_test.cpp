/*
 * Checks how the learning language is kept in memory, stored under "learningLang" and announced to
 * subscribers. Tests either change it through Settings or plant a value in the store and then call
 * Init, which loads, writes back and announces.
 */
#include "core/Settings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/CoreTestSupport.h"
#include "engine/log/Log.h"
#include "engine/settings/SettingsStore.h"

using namespace lw;

namespace {

class SettingsTest : public ::testing::Test {
 protected:
  testsupport::CoreStatics statics;
};

TEST_F(SettingsTest, TheFirstStartStoresNullAndAnnouncesIt) {
  std::vector<std::string> announced;
  // Reads the setting inside the callback, which shows that the new value is in place before the
  // announcement. It subscribes ahead of Init because Init itself announces.
  Settings::onLearningLanguageUpdate.Subscribe([&] { announced.push_back(Settings::learningLanguage()); });
  EXPECT_EQ(Settings::learningLanguage(), "null");
  Settings::Init();
  EXPECT_EQ(Settings::learningLanguage(), "null");
  EXPECT_EQ(engine::SettingsStore::GetString("learningLang"), "null");
  EXPECT_EQ(announced, std::vector<std::string>{"null"});
}

TEST_F(SettingsTest, ALaterStartRestoresTheStoredCodeAndAnnouncesItAgain) {
  testsupport::ScratchDir data;
  engine::SettingsStore::Open(data.path());
  Settings::Init();
  Settings::SetLearningLanguage("de");

  // The next start reads the settings file afresh.
  testsupport::ResetCoreStatics();
  engine::SettingsStore::Open(data.path());
  int announcements = 0;
  // Subscribed after the first run, so the change to "de" is not counted and the one announcement
  // is Init's.
  Settings::onLearningLanguageUpdate.Subscribe([&] { ++announcements; });
  Settings::Init();
  EXPECT_EQ(Settings::learningLanguage(), "de");
  EXPECT_EQ(announcements, 1);
}

TEST_F(SettingsTest, EveryChangeIsStoredAndAnnounced) {
  int announcements = 0;
  Settings::onLearningLanguageUpdate.Subscribe([&] { ++announcements; });
  Settings::SetLearningLanguage("fr");
  // Setting the same code again still announces, hence three calls and three announcements.
  Settings::SetLearningLanguage("fr");
  Settings::SetLearningLanguage("pt");
  EXPECT_EQ(announcements, 3);
  EXPECT_EQ(Settings::learningLanguage(), "pt");
  EXPECT_EQ(engine::SettingsStore::GetString("learningLang"), "pt");
}

TEST_F(SettingsTest, AStoredCodeIsTakenAsItWasStored) {
  engine::SettingsStore::SetString("learningLang", "klingon");
  engine::LogCapture log;
  Settings::Init();
  EXPECT_EQ(Settings::learningLanguage(), "klingon");
  // An unknown code earns a warning but is neither refused nor replaced.
  EXPECT_TRUE(log.Contains("klingon", engine::LogLevel::Warning));
}

TEST_F(SettingsTest, AStoredNumberCountsAsNoneChosen) {
  // A value of the wrong kind is overwritten with the text "null".
  engine::SettingsStore::SetInt("learningLang", 3);
  Settings::Init();
  EXPECT_EQ(Settings::learningLanguage(), "null");
  EXPECT_EQ(engine::SettingsStore::GetString("learningLang"), "null");
}

}  // namespace
