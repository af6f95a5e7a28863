/*
 * Checks the static helpers of Platform that turn a locale into a language, decide which links may
 * open, hand links to an opener and write analytics events. OpenURL filters a link first, then
 * calls the installed opener, and records the link only if the opener reports success. The opener,
 * the record of opened links and the data folder belong to the class and not to an object, so they
 * carry over from one test to the next. Tests that depend on them set them up first and reset them
 * afterwards.
 */
#include "engine/platform/Platform.h"

#include <gtest/gtest.h>

#include <fstream>

#include "TestSupport.h"
#include "engine/log/Log.h"

using engine::Platform;
using engine::SystemLanguage;

namespace {

TEST(Platform, LanguageFromLocale) {
  // Both "_" and "-" separate the parts, and an encoding after "." or a modifier after "@" changes
  // nothing. Chinese alone needs its second part: CN or Hans means simplified, TW, HK or Hant
  // traditional, and a bare "zh" stays plain Chinese.
  const std::pair<const char*, SystemLanguage> cases[] = {
      {"pt_BR.UTF-8", SystemLanguage::Portuguese},
      {"en_US", SystemLanguage::English},
      {"es", SystemLanguage::Spanish},
      {"de_DE@euro", SystemLanguage::German},
      {"fr-CA", SystemLanguage::French},
      {"it_IT.UTF-8", SystemLanguage::Italian},
      {"ja_JP", SystemLanguage::Japanese},
      {"zh", SystemLanguage::Chinese},
      {"zh_CN", SystemLanguage::ChineseSimplified},
      {"zh-Hans-SG", SystemLanguage::ChineseSimplified},
      {"zh_TW", SystemLanguage::ChineseTraditional},
      {"zh-Hant", SystemLanguage::ChineseTraditional},
      {"zh_HK.UTF-8", SystemLanguage::ChineseTraditional},
      {"ko_KR", SystemLanguage::Korean},
      {"C", SystemLanguage::Other},
      {"", SystemLanguage::Other},
  };
  for (auto& [locale, expected] : cases) EXPECT_EQ(Platform::LanguageFromLocale(locale), expected) << locale;
}

TEST(Platform, OnlyWebAndSoftwareCentreLinksOpen) {
  for (const char* good : {"https://example.org/app", "HTTP://example.org", "appstream://org.example.Game",
                           "APPSTREAM://org.example.my_game-2"})
    EXPECT_TRUE(Platform::IsOpenableUrl(good)) << good;
  // A known scheme is not enough: something must follow the "//", and a space, a ";" or a further
  // path makes the link fail.
  for (const char* bad : {"file:///etc/passwd", "javascript:alert(1)", "https://a b", "; rm -rf /", "", "ftp://x",
                          "https://", "appstream://", "appstream://org.example/../x", "appstream:org.example.Game",
                          "appstream://org.example.Game;ls"})
    EXPECT_FALSE(Platform::IsOpenableUrl(bad)) << bad;
  engine::LogCapture log;
  EXPECT_FALSE(Platform::OpenURL("file:///etc/passwd"));
  EXPECT_TRUE(log.Contains("refused", engine::LogLevel::Warning));
}

TEST(Platform, LinksGoToTheOpenerAndAreRecordedWhenOpened) {
  Platform::ResetLinksForTests();
  std::vector<std::string> handed;
  bool works = true;
  // The lambda holds handed and works by reference, so setting works to false below makes the same
  // opener fail; it must not be called after these locals are gone.
  Platform::SetLinkOpener([&](const std::string& url) {
    handed.push_back(url);
    return works;
  });
  engine::LogCapture log;
  EXPECT_TRUE(Platform::OpenURL("appstream://org.example.Game"));
  EXPECT_FALSE(Platform::OpenURL("file:///etc/passwd"));
  works = false;
  EXPECT_FALSE(Platform::OpenURL("https://example.org/broken"));
  // The file link is missing because it was refused before the opener was called; the broken one
  // is there because it was handed over and only then failed.
  EXPECT_EQ(handed, (std::vector<std::string>{"appstream://org.example.Game", "https://example.org/broken"}));
  // Only what actually opened counts.
  EXPECT_EQ(Platform::OpenedLinks(), std::vector<std::string>{"appstream://org.example.Game"});
  EXPECT_TRUE(log.Contains("Could not open link https://example.org/broken", engine::LogLevel::Warning));
  Platform::ResetLinksForTests();
  EXPECT_TRUE(Platform::OpenedLinks().empty());
}

TEST(Platform, AnalyticsGoesToTheLogAndALocalFile) {
  testsupport::ScratchDir dir;
  Platform::SetDataFolder(dir.path());
  engine::LogCapture log;
  Platform::AnalyticsEvent("openApp", {{"language", "de"}});
  Platform::AnalyticsEvent("openApp", {{"language", "en"}});
  // Set back before the file is read, so later events no longer go to this test's folder.
  Platform::SetDataFolder({});
  EXPECT_TRUE(log.Contains("openApp"));
  std::ifstream in(dir.path() / "analytics.jsonl");
  std::string first, second;
  std::getline(in, first);
  std::getline(in, second);
  // One JSON object a line, in the order sent: the second event is appended and does not replace
  // the first.
  EXPECT_EQ(first, R"({"event":"openApp","parameters":{"language":"de"}})");
  EXPECT_EQ(second, R"({"event":"openApp","parameters":{"language":"en"}})");
}

}  // namespace
