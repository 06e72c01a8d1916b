/* The floor for the page's first frame: one canvas of 640 x 350 filled from a buffer in the wasm
 * memory with putImageData, as the page draws, by a program that does nothing else. It notes
 * performance.now() when the frame is drawn. Built by bench/page_first_frame.sh with the emcc
 * and the size options the page is built with. */
#include <emscripten.h>
#include <stdint.h>

enum { kWidth = 640, kHeight = 350 };
static uint32_t frame[kWidth * kHeight];

/* clang-format off */
EM_JS(void, paint, (const void* rgba), {
  const canvas = document.getElementById('screen');
  const pixels = new Uint8ClampedArray(HEAPU8.buffer, rgba, 640 * 350 * 4);
  canvas.getContext('2d', { alpha: false }).putImageData(new ImageData(pixels, 640, 350), 0, 0);
  window.firstFrameMs = performance.now();
});
/* clang-format on */

int main(void) {
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x)
      frame[y * kWidth + x] = ((x / 8 + y / 14) % 2) ? 0xFFAA0000u : 0xFF000000u;
  }
  paint(frame);
  return 0;
}
