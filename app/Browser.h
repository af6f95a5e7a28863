#pragma once
// The game inside a web page (the WebAssembly build). What a caller may rely on:
// - ConnectPage, before the services start, lists the store's files that the
//   page brings on first need and lets the game ask for them; it fetches the
//   speech of the interface and learning languages ahead, whenever either
//   changes.
// - RunInBrowser hands the frame to the browser and never returns; the
//   caller's locals stay alive for the life of the page. A page cannot close
//   itself: a quit asked for by the game is logged and ignored.
// - The page's loop rests as the desktop's does (FramePacer): a frame at
//   each animation frame while something moves; after
//   FramePacer::kStillFramesBeforeRest frames that drew nothing (or only slow
//   drifts) it steps at kRestHz (kDriftHz while a drift goes on) on a timer.
//   A finger, the mouse, a key, a new size or the page shown again wakes it
//   at the next animation frame, which first steps the rest before the
//   event (FramePacer::CatchUpBefore), and the loop counts its still frames
//   afresh from there. The page reads the loop's figures in
//   Module.lwLoop: steps, frames drawn, the times (performance.now) of the
//   last drawing, of the last that drew more than slow drifts and of the
//   last frame that an event woke, wakes, and whether it rests.
// - KeepCanvasPicture, before the renderer is made, asks for a canvas whose
//   picture stays between frames (its drawing buffer preserved), so that the
//   renderer may draw only what changed; it says whether it did.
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

// One frame of the game in the page, and what the loop asks of it.
struct PageFrame {
  std::function<void()> frame;            // the platform's events, a step, the drawing
  std::function<bool()> drew;             // the last frame drew anything
  std::function<bool()> drewOnlyDrifts;   // and all it drew were slow drifts
  std::function<void(double)> catchUp;    // steps the game so long before the waiting events
  std::function<double()> sinceLastStep;  // seconds since the last step
};

void ConnectPage();
bool KeepCanvasPicture();
void RunInBrowser(engine::Engine& engine, PageFrame frame);
void TellPageEnded(int status);
// The page's news of the network and of the files it keeps, as JSON, every
// member optional: { "online": bool, "kept": [file...], "unkept": [file...],
// "storeBytes": n, "keptBytes": n, "running": bool, "failed": bool }; the
// last four go together. False, with a warning, when it is not such an object
// (nothing is taken then).
bool TakeOfflineNews(const std::string& json);

}  // namespace app
