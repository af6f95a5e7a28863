#include "engine/platform/Platform.h"

#include <fstream>

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "engine/log/Log.h"

using engine::Platform;
using engine::SystemLanguage;

namespace {

TEST(Platform, LanguageFromLocale) {
  const std::pair<const char*, SystemLanguage> cases[] = {
      {"pt_BR.UTF-8", SystemLanguage::Portuguese}, {"en_US", SystemLanguage::English},
      {"es", SystemLanguage::Spanish},             {"de_DE@euro", SystemLanguage::German},
      {"fr-CA", SystemLanguage::French},           {"it_IT.UTF-8", SystemLanguage::Italian},
      {"ja_JP", SystemLanguage::Japanese},         {"zh", SystemLanguage::Chinese},
      {"zh_CN", SystemLanguage::ChineseSimplified}, {"zh-Hans-SG", SystemLanguage::ChineseSimplified},
      {"zh_TW", SystemLanguage::ChineseTraditional}, {"zh-Hant", SystemLanguage::ChineseTraditional},
      {"zh_HK.UTF-8", SystemLanguage::ChineseTraditional}, {"ko_KR", SystemLanguage::Korean},
      {"C", SystemLanguage::Other},                {"", SystemLanguage::Other},
  };
  for (auto& [locale, expected] : cases) EXPECT_EQ(Platform::LanguageFromLocale(locale), expected) << locale;
}

TEST(Platform, OnlyWebLinksOpen) {
  EXPECT_TRUE(Platform::IsOpenableUrl("https://example.org/app"));
  EXPECT_TRUE(Platform::IsOpenableUrl("HTTP://example.org"));
  for (const char* bad : {"file:///etc/passwd", "javascript:alert(1)", "https://a b", "; rm -rf /", "", "ftp://x"})
    EXPECT_FALSE(Platform::IsOpenableUrl(bad)) << bad;
  engine::LogCapture log;
  EXPECT_FALSE(Platform::OpenURL("file:///etc/passwd"));
  EXPECT_TRUE(log.Contains("refused", engine::LogLevel::Warning));
}

TEST(Platform, AnalyticsGoesToTheLogAndALocalFile) {
  testsupport::ScratchDir dir;
  Platform::SetDataFolder(dir.path());
  engine::LogCapture log;
  Platform::AnalyticsEvent("openApp", {{"language", "de"}});
  Platform::AnalyticsEvent("openApp", {{"language", "en"}});
  Platform::SetDataFolder({});
  EXPECT_TRUE(log.Contains("openApp"));
  std::ifstream in(dir.path() / "analytics.jsonl");
  std::string first, second;
  std::getline(in, first);
  std::getline(in, second);
  EXPECT_EQ(first, R"({"event":"openApp","parameters":{"language":"de"}})");
  EXPECT_EQ(second, R"({"event":"openApp","parameters":{"language":"en"}})");
}

}  // namespace
