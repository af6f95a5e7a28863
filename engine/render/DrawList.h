#pragma once
// DrawList: one frame's drawing, in order: triangles in output pixels with
// per-vertex colour, grouped into commands that share a texture and a clip
// rectangle. Building it is the engine's work; a Renderer only rasterises it.
// Adding triangles with the same texture and clip as the last command
// extends that command, so a screen of like elements costs few draw calls.

#include <SDL.h>

#include <vector>

namespace engine {

class TextureSource;

struct ClipRect {
  int x = 0, y = 0, w = 0, h = 0;  // output pixels, origin upper-left
  bool operator==(const ClipRect&) const = default;
  bool Empty() const { return w <= 0 || h <= 0; }
  // The overlap of two rectangles (empty if none).
  static ClipRect Intersect(const ClipRect& a, const ClipRect& b);
};

// `rects` clipped to a surface of `width` x `height`, the empty ones left out.
std::vector<ClipRect> WithinSurface(const std::vector<ClipRect>& rects, int width, int height);

struct DrawCommand {
  const TextureSource* texture = nullptr;  // null: vertex colours only
  bool clipped = false;
  ClipRect clip;
  int firstVertex = 0;
  int vertexCount = 0;  // a multiple of 3
  // How far (output pixels) a corner may move from where it is on screen
  // and still count as in place: a slow drift is redrawn at this step.
  float still = kStillPixels;

  static constexpr float kStillPixels = 0.5f;
};

class DrawList {
 public:
  void Clear() {
    vertices.clear();
    commands.clear();
    still = DrawCommand::kStillPixels;
  }
  // Appends `count` vertices (whole triangles) drawn with `texture`, clipped
  // to `clip` when given.
  void Add(const TextureSource* texture, const ClipRect* clip, const SDL_Vertex* first, int count);
  // Room for `count` more vertices in a command like Add's; the caller fills them.
  SDL_Vertex* Reserve(const TextureSource* texture, const ClipRect* clip, int count);
  void Append(const DrawList& other);
  // The step at which the commands added from now on redraw when they
  // drift (DrawCommand::still); kStillPixels until changed.
  void SetStill(float pixels) { still = pixels; }

  const std::vector<SDL_Vertex>& Vertices() const { return vertices; }
  const std::vector<DrawCommand>& Commands() const { return commands; }
  int TriangleCount() const { return static_cast<int>(vertices.size() / 3); }

 private:
  std::vector<SDL_Vertex> vertices;
  std::vector<DrawCommand> commands;
  float still = DrawCommand::kStillPixels;
};

}  // namespace engine
