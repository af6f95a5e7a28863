// Reading automation scripts: every command's form, and each mistake named
// with its line before anything runs.
#include "app/Script.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "TestSupport.h"
#include "engine/platform/Limits.h"

namespace {

using Kind = app::ScriptCommand::Kind;

TEST(Script, EveryCommandReads) {
  const char* text =
      "# a smoke test\n"
      "\n"
      "wait 0.5\n"
      "frames 3   # a comment after a command\n"
      "tap MainMenu/Buttons/Flashcards\n"
      "tap 1024,576.5\n"
      "press \"Menu/Play Button\"\n"
      "release\n"
      "drag Pins/A to 100,-20 0.25\n"
      "key back\n"
      "screenshot shots/menu.png\n"
      "dump scene.json\n"
      "resize 1560x720\n"
      "quit\n";
  std::string error;
  auto script = app::Script::Parse(text, "smoke.script", error);
  // ASSERT rather than EXPECT, because the next line dereferences script and has to be skipped
  // when parsing failed.
  ASSERT_TRUE(script) << error;
  const auto& c = script->commands;
  ASSERT_EQ(c.size(), 12u);
  EXPECT_EQ(c[0].kind, Kind::Wait);
  // 0.5, like 576.5 and 0.25 below, is exact in binary, so floats can be compared here without a
  // tolerance.
  EXPECT_EQ(c[0].seconds, 0.5f);
  EXPECT_EQ(c[0].line, 3);
  EXPECT_EQ(c[1].frames, 3);
  // The kept text loses both the trailing comment and the spaces before it.
  EXPECT_EQ(c[1].text, "frames 3");
  EXPECT_EQ(c[2].kind, Kind::Tap);
  EXPECT_EQ(c[2].target.path, "MainMenu/Buttons/Flashcards");
  EXPECT_TRUE(c[3].target.isPoint);
  EXPECT_EQ(c[3].target.point.y, 576.5f);
  EXPECT_EQ(c[4].kind, Kind::Press);
  // The quotes let a path hold a space and are not part of the path.
  EXPECT_EQ(c[4].target.path, "Menu/Play Button");
  EXPECT_EQ(c[5].kind, Kind::Release);
  EXPECT_EQ(c[6].kind, Kind::Drag);
  EXPECT_EQ(c[6].target.path, "Pins/A");
  EXPECT_TRUE(c[6].to.isPoint);
  EXPECT_EQ(c[6].to.point.y, -20);
  EXPECT_EQ(c[6].seconds, 0.25f);
  EXPECT_EQ(c[7].kind, Kind::KeyBack);
  EXPECT_EQ(c[8].file, "shots/menu.png");
  EXPECT_EQ(c[9].kind, Kind::Dump);
  EXPECT_EQ(c[10].kind, Kind::Resize);
  EXPECT_EQ(c[10].width, 1560);
  EXPECT_EQ(c[10].height, 720);
  EXPECT_EQ(c[11].kind, Kind::Quit);
  EXPECT_EQ(c[11].line, 14);
}

TEST(Script, TypingAndDroppingRead) {
  std::string error;
  auto script = app::Script::Parse(
      "type \"Grand-mère Zoé\"\ncompose きょう\ncompose \"\"\nkey enter\nkey backspace\ndrop \"my photos/cat.png\"\n",
      "edit.script", error);
  ASSERT_TRUE(script) << error;
  const auto& c = script->commands;
  ASSERT_EQ(c.size(), 6u);
  EXPECT_EQ(c[0].kind, Kind::Type);
  EXPECT_EQ(c[0].typed, "Grand-mère Zoé");
  EXPECT_EQ(c[1].kind, Kind::Compose);
  EXPECT_EQ(c[1].typed, "きょう");
  // An empty text is valid for compose, while type refuses one, as the table of mistakes below
  // checks.
  EXPECT_EQ(c[2].typed, "");
  EXPECT_EQ(c[3].kind, Kind::KeyEnter);
  EXPECT_EQ(c[4].kind, Kind::KeyBackspace);
  EXPECT_EQ(c[5].kind, Kind::Drop);
  EXPECT_EQ(c[5].file, "my photos/cat.png");
}

TEST(Script, MistakesNameTheLine) {
  struct Case {
    const char* line;
    // Only a part of the expected message, looked up with find, so an entry may stop before the
    // offending word is quoted.
    const char* error;
  };
  // A missing or surplus argument and a bad value get different messages: "frames 1 2" is told
  // that frames takes one whole number, "frames 2.5" that it wants one.
  const Case cases[] = {
      {"tapp Menu", "unknown command 'tapp'"},
      {"wait", "wait takes one number of seconds"},
      {"wait soon", "wait wants seconds from 0 up, not 'soon'"},
      {"wait -1", "wait wants seconds from 0 up"},
      {"frames 2.5", "frames wants a whole number"},
      {"frames 1 2", "frames takes one whole number"},
      {"tap", "tap takes one target"},
      {"tap Menu Play", "tap takes one target"},
      {"press \"Menu/Play", "a quote is not closed"},
      {"release now", "release takes nothing"},
      {"type", "type takes one text"},
      {"type \"\"", "type wants a text"},
      {"key tab", "key takes 'back', 'enter' or 'backspace'"},
      {"drop", "drop takes one file name"},
      {"poke MainMenu", "poke takes nothing"},
      {"drag A B 1", "drag takes FROM to TO SECONDS"},
      {"drag A to B", "drag takes FROM to TO SECONDS"},
      {"drag A to B fast", "drag wants seconds from 0 up"},
      {"key home", "key takes 'back'"},
      {"screenshot", "screenshot takes one file name"},
      {"dump a b", "dump takes one file name"},
      {"quit now", "quit takes nothing"},
      {"resize", "resize takes one size in pixels"},
      {"resize 1024 768", "resize takes one size in pixels"},
      {"resize wide", "resize wants WIDTHxHEIGHT from 64 to 16384 pixels, not 'wide'"},
      {"resize 10x768", "resize wants WIDTHxHEIGHT"},
      {"resize 1024x", "resize wants WIDTHxHEIGHT"},
  };
  for (const Case& c : cases) {
    // Declared inside the loop so that a message left by one case cannot satisfy the next.
    std::string error;
    // The bad line comes third, after a command and a comment, so the number is right only if
    // comment lines are counted. The valid lines around it show that one mistake rejects the whole
    // script.
    std::string text = std::string("frames 1\n# fine so far\n") + c.line + "\nframes 1\n";
    EXPECT_FALSE(app::Script::Parse(text, "qa.script", error)) << c.line;
    // rfind with position 0 can match only at the start, so this checks a prefix.
    EXPECT_EQ(error.rfind("qa.script:3: ", 0), 0u) << c.line << " said: " << error;
    EXPECT_NE(error.find(c.error), std::string::npos) << c.line << " said: " << error;
  }
  std::string error;
  EXPECT_FALSE(app::Script::Load("no/such/file.script", error));
  EXPECT_NE(error.find("cannot read the script"), std::string::npos);
}

}  // namespace

// `--script /dev/zero` aborted with an uncaught bad_alloc.
TEST(ScriptLimits, AScriptIsARegularFileOfBoundedSizeAndLines) {
  std::string error;
  EXPECT_FALSE(app::Script::Load("/dev/zero", error));
  EXPECT_NE(error.find("it is not a regular file (a character device)"), std::string::npos) << error;
  testsupport::ScratchDir dir;
  {
    // The temporary stream closes at the end of the statement, so the file is complete on disk
    // before Load opens it. It is one byte over the limit.
    std::ofstream(dir.path() / "big.script") << std::string(engine::limits::kScriptFileBytes + 1, '\n');
    EXPECT_FALSE(app::Script::Load(dir.path() / "big.script", error));
    EXPECT_NE(error.find("it is larger than 1 MB"), std::string::npos) << error;
  }
  {
    // The 5 bytes of "quit\n" bring the file to exactly the limit, which is still accepted.
    std::ofstream(dir.path() / "just.script") << std::string(engine::limits::kScriptFileBytes - 5, '\n') << "quit\n";
    EXPECT_TRUE(app::Script::Load(dir.path() / "just.script", error)) << error;
  }
  // "wait 1 #" is 8 bytes, so the line has exactly kScriptLineBytes without its newline. Comment
  // text counts towards the length, and the next call, one byte longer, fails.
  EXPECT_TRUE(
      app::Script::Parse("wait 1 #" + std::string(engine::limits::kScriptLineBytes - 8, 'x') + "\n", "s", error))
      << error;
  EXPECT_FALSE(
      app::Script::Parse("wait 1 #" + std::string(engine::limits::kScriptLineBytes - 7, 'x') + "\n", "s", error));
  EXPECT_EQ(error, "s:1: the line is longer than 4 KB");
}
