#pragma once
// 2D gradient (Perlin) noise, smooth, in 0..1 with 0.5 on the integer lattice.

namespace engine {
float PerlinNoise(float x, float y);
}
