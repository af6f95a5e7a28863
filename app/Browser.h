#pragma once
// The game inside a web page (the WebAssembly build). What a caller may rely on:
// - ConnectPage, before the services start, lists the store's files that the
//   page brings on first need and lets the game ask for them; it fetches the
//   speech of the interface and learning languages ahead, whenever either
//   changes.
// - RunInBrowser hands the frame to the browser's animation loop and never
//   returns; the caller's locals stay alive for the life of the page. A page
//   cannot close itself: a quit asked for by the game is logged and ignored.
// - After the first frame is drawn the page hears of it (the loading bar
//   goes, the figures note the time).
// - The page may ask for the scene dump (the same JSON as the script
//   runner's `dump`) and press the back key (the browser's back gesture).
// - When the program ends (a headless run, a bad command line) the page
//   hears its exit status.
// - The page tells what the game may play offline (TakeOfflineNews), and the
//   game asks it to keep every file for offline use (the parents' popup).
// Outside a browser build these do nothing, but TakeOfflineNews, which reads
// the page's news wherever it runs.

#include <functional>
#include <string>

namespace engine {
class Engine;
}

namespace app {

void ConnectPage();
void RunInBrowser(engine::Engine& engine, std::function<void()> frame);
void TellPageEnded(int status);
// The page's news of the network and of the files it keeps, as JSON, every
// member optional: { "online": bool, "kept": [file...], "unkept": [file...],
// "storeBytes": n, "keptBytes": n, "running": bool, "failed": bool }; the
// last four go together. False, with a warning, when it is not such an object
// (nothing is taken then).
bool TakeOfflineNews(const std::string& json);

}  // namespace app
