// The command line: what each form sets, and what each mistake says.
#include "app/AppOptions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/Script.h"

namespace {

// Splits at spaces only and knows no quotes, so a value in the tables below cannot contain a
// space. An empty line gives no arguments at all, which is how the "" cases reach the defaults.
std::vector<std::string> Split(const std::string& line) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start < line.size()) {
    size_t space = line.find(' ', start);
    // The last word has no space after it; taking the end of the line instead puts `start` past
    // the end and finishes the loop.
    if (space == std::string::npos) space = line.size();
    // Skips the empty word between two spaces in a row, so every word returned has at least one
    // character.
    if (space > start) out.push_back(line.substr(start, space - start));
    start = space + 1;
  }
  return out;
}

// Each line is parsed afresh and handed to its own check, which looks only at the options that
// line is about. To cover a new option, add a row.
TEST(AppOptions, GoodCommandLines) {
  struct Case {
    const char* line;
    std::function<void(const app::AppOptions&)> check;
  };
  const Case cases[] = {
      {"",
       [](const app::AppOptions& o) {
         EXPECT_FALSE(o.headless);
         EXPECT_EQ(o.width, 1280);
         EXPECT_EQ(o.height, 720);
         // Without --frames the count is -1, which tells "not given" from any number of frames.
         EXPECT_EQ(o.frames, -1);
       }},
      {"--headless --script smoke.script --screenshot-dir out --sound-log sounds.txt",
       [](const app::AppOptions& o) {
         EXPECT_TRUE(o.headless);
         EXPECT_EQ(o.script, "smoke.script");
         EXPECT_EQ(o.screenshotDir, "out");
         EXPECT_EQ(o.soundLog, "sounds.txt");
       }},
      {"--script flow.script --screenshot-dir out --renderer software",
       [](const app::AppOptions& o) {
         EXPECT_FALSE(o.headless) << "a script runs in the window too";
         EXPECT_EQ(o.script, "flow.script");
         EXPECT_EQ(o.screenshotDir, "out");
       }},
      {"--headless --script s --mouse", [](const app::AppOptions& o) { EXPECT_TRUE(o.mouse); }},
      {"--headless --script s --fake-microphone voice.wav",
       [](const app::AppOptions& o) { EXPECT_EQ(o.fakeMicrophone, "voice.wav"); }},
      {"", [](const app::AppOptions& o) { EXPECT_EQ(o.fakeMicrophone, "") << "the real microphone"; }},
      {"--headless --frames 5 --screenshot shot.png --size 1024x768",
       [](const app::AppOptions& o) {
         EXPECT_EQ(o.frames, 5);
         EXPECT_EQ(o.screenshot, "shot.png");
         EXPECT_EQ(o.width, 1024);
         EXPECT_EQ(o.height, 768);
       }},
      {"--fullscreen --lang de --seed 42 --resources res --data-dir data",
       [](const app::AppOptions& o) {
         EXPECT_TRUE(o.fullscreen);
         EXPECT_EQ(o.lang, "de");
         // Must stop here when there is no seed, since the next line dereferences it. The ASSERT
         // leaves only this lambda; the loop goes on to the next case.
         ASSERT_TRUE(o.seed);
         EXPECT_EQ(*o.seed, 42u);
         EXPECT_EQ(o.resourcesDir, "res");
         EXPECT_EQ(o.dataDir, "data");
       }},
      {"--fullscreen --windowed", [](const app::AppOptions& o) { EXPECT_FALSE(o.fullscreen); }},
      {"--renderer software", [](const app::AppOptions& o) { EXPECT_EQ(o.renderer, "software"); }},
      {"--renderer accelerated", [](const app::AppOptions& o) { EXPECT_EQ(o.renderer, "accelerated"); }},
      {"", [](const app::AppOptions& o) { EXPECT_EQ(o.renderer, "") << "LW_RENDERER, else by machine"; }},
      {"--help", [](const app::AppOptions& o) { EXPECT_TRUE(o.help); }},
      {"--version",
       [](const app::AppOptions& o) {
         EXPECT_TRUE(o.version);
         EXPECT_FALSE(o.help);
       }},
      // The folder after --validate is optional: a following option is not it.
      {"--validate store",
       [](const app::AppOptions& o) {
         EXPECT_TRUE(o.validate);
         EXPECT_EQ(o.validateDir, "store");
       }},
      {"--validate --resources res",
       [](const app::AppOptions& o) {
         EXPECT_TRUE(o.validate);
         // The next option was not swallowed as the folder: it stays empty and --resources still
         // gets its own value.
         EXPECT_EQ(o.validateDir, "");
         EXPECT_EQ(o.resourcesDir, "res");
       }},
  };
  for (const Case& c : cases) {
    std::string error;
    auto o = app::ParseCommandLine(Split(c.line), error);
    // An ASSERT, because the check dereferences the result; a line that fails to parse ends the
    // test and prints the parser's message.
    ASSERT_TRUE(o) << c.line << ": " << error;
    c.check(*o);
  }
}

// Each line must be refused, with a message that contains the given text. The checks are EXPECTs,
// so one wrong message does not hide the others.
TEST(AppOptions, MistakesNameTheArgument) {
  struct Case {
    const char* line;
    const char* error;
  };
  // Some rows mark a boundary. In "--script --frames 3" the following option is not taken as the
  // script's name, whereas the -1 after --seed is taken as its value and then refused. "10x10" has
  // the right form but is refused with the same message as a malformed size.
  const Case cases[] = {
      {"--bogus", "unknown argument '--bogus'"},
      {"--headless --script", "--script needs a value"},
      {"--headless --script --frames 3", "--script needs a value"},
      {"--headless --fake-microphone", "--fake-microphone needs a value"},
      {"--size 100", "--size wants WIDTHxHEIGHT"},
      {"--size 10x10", "--size wants WIDTHxHEIGHT"},
      {"--seed -1", "--seed wants a whole number"},
      {"--renderer opengl", "--renderer wants software, accelerated or auto, not 'opengl'"},
      {"--headless --frames many", "--frames wants a whole number"},
      {"--frames 3", "--frames works only with --headless"},
      {"--script s --screenshot shot.png", "--screenshot works only with --headless"},
      {"--screenshot-dir out", "--screenshot-dir works only with --headless or a --script"},
      {"--headless --script s --frames 3", "leave out --frames and --screenshot"},
      {"--script s --mouse", "--mouse works only with --headless and a --script"},
      {"--headless --mouse", "--mouse works only with --headless and a --script"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(app::ParseCommandLine(Split(c.line), error)) << c.line;
    // Looks for a substring, so a message may say more than the row does, but rewording the quoted
    // part breaks the row.
    EXPECT_NE(error.find(c.error), std::string::npos) << c.line << " said: " << error;
  }
}

}  // namespace

// --help names every command a script may use: each of these lines is one a
// script runs, and its command is in the list the usage gives for --script.
TEST(AppOptions, TheHelpNamesEveryScriptCommand) {
  const std::string usage = app::Usage();
  // The newline and indent pin the search to the option's own entry, not a mention of --script
  // elsewhere in the usage.
  const size_t script = usage.find("\n  --script FILE");
  ASSERT_NE(script, std::string::npos);
  // The commands are taken from the first pair of brackets after that entry, so no other bracket
  // may come before the list. If the opening one is missing, the second search starts at npos and
  // fails too, so one check covers both.
  const size_t open = usage.find('(', script), close = usage.find(')', open);
  ASSERT_NE(close, std::string::npos);
  // The list, its lines joined, split at its commas.
  std::string list = usage.substr(open + 1, close - open - 1);
  // Split knows only spaces, so a line break inside the list would otherwise glue two words
  // together.
  std::replace(list.begin(), list.end(), '\n', ' ');
  // Words gather in the last entry until one ends in a comma, which opens the next. "key back, key
  // enter, quit" becomes "key back", "key enter" and "quit".
  std::vector<std::string> listed(1);
  for (const std::string& word : Split(list)) {
    if (!listed.back().empty()) listed.back() += " ";
    listed.back() += word.back() == ',' ? word.substr(0, word.size() - 1) : word;
    if (word.back() == ',') listed.emplace_back();
  }
  // Only the commands in this array are looked up, so a new script command needs a line here to be
  // covered.
  for (const char* line :
       {"wait 1", "frames 2", "tap Menu/Play", "press 10,20", "release", "drag A to 5,5 0.5", "key back", "key enter",
        "key backspace", "type ça", "compose にほ", "drop a.png", "poke", "screenshot a.png", "dump a.json", "quit"}) {
    std::string error;
    // Proves that the line is a command the parser accepts before the help is expected to name it.
    ASSERT_TRUE(app::Script::Parse(line, "help", error)) << error;
    const std::string text(line);
    // Key commands are looked up with their key, as "key back"; others by their first word, so
    // "tap Menu/Play" becomes "tap". For "quit" there is no space, and substr up to npos keeps the
    // whole word.
    const std::string named = text.rfind("key ", 0) == 0 ? text : text.substr(0, text.find(' '));
    // Whole entries are compared, so the usage has to list the bare name: an entry such as "tap
    // PATH" would not count as "tap".
    EXPECT_NE(std::find(listed.begin(), listed.end(), named), listed.end()) << "--help leaves out '" << named << "'";
  }
}
