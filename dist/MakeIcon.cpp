// Makes the game's icon from two pictures of the "TractorIcon" scene, one over a black backdrop and
// one over a white one: where they differ, the backdrop shows through, which gives each pixel its
// coverage. The result is scaled down by whole factors (premultiplied box filter) to each size.
//   hf_make_icon BLACK.png WHITE.png OUT_PREFIX SIZE...   writes OUT_PREFIX-SIZE.png
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Image {
  int width = 0, height = 0;
  std::vector<float> rgba;  // premultiplied, 0..1
};

bool load(const char* path, int& w, int& h, std::vector<unsigned char>& rgb) {
  int channels = 0;
  unsigned char* data = stbi_load(path, &w, &h, &channels, 3);
  if (!data) return false;
  rgb.assign(data, data + static_cast<std::size_t>(w) * h * 3);
  stbi_image_free(data);
  return true;
}

// Over black a pixel shows a*C, over white a*C + (1 - a): their difference is 1 - a.
Image matte(const std::vector<unsigned char>& black, const std::vector<unsigned char>& white, int w, int h) {
  Image out{w, h, std::vector<float>(static_cast<std::size_t>(w) * h * 4)};
  for (std::size_t i = 0; i < static_cast<std::size_t>(w) * h; ++i) {
    float through = 0;
    for (int c = 0; c < 3; ++c) through += (white[i * 3 + c] - black[i * 3 + c]) / 255.0f;
    const float a = std::clamp(1 - through / 3, 0.0f, 1.0f);
    for (int c = 0; c < 3; ++c) out.rgba[i * 4 + c] = std::min(black[i * 3 + c] / 255.0f, a);
    out.rgba[i * 4 + 3] = a;
  }
  return out;
}

bool writeScaled(const Image& src, int size, const std::string& path) {
  const int fx = src.width / size, fy = src.height / size;
  std::vector<unsigned char> px(static_cast<std::size_t>(size) * size * 4);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      float sum[4] = {0, 0, 0, 0};
      for (int sy = 0; sy < fy; ++sy)
        for (int sx = 0; sx < fx; ++sx) {
          const std::size_t i = (static_cast<std::size_t>(y * fy + sy) * src.width + (x * fx + sx)) * 4;
          for (int c = 0; c < 4; ++c) sum[c] += src.rgba[i + c];
        }
      const float n = static_cast<float>(fx * fy), a = sum[3] / n;
      unsigned char* o = &px[(static_cast<std::size_t>(y) * size + x) * 4];
      for (int c = 0; c < 3; ++c) o[c] = static_cast<unsigned char>(a > 0 ? std::min(sum[c] / n / a, 1.0f) * 255 + 0.5f : 0);
      o[3] = static_cast<unsigned char>(a * 255 + 0.5f);
    }
  return stbi_write_png(path.c_str(), size, size, 4, px.data(), size * 4) != 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: %s BLACK.png WHITE.png OUT_PREFIX SIZE...\n", argv[0]);
    return 2;
  }
  int w = 0, h = 0, w2 = 0, h2 = 0;
  std::vector<unsigned char> black, white;
  if (!load(argv[1], w, h, black) || !load(argv[2], w2, h2, white) || w != w2 || h != h2 || w != h) {
    std::fprintf(stderr, "%s, %s: expected two square pictures of the same size\n", argv[1], argv[2]);
    return 1;
  }
  const Image icon = matte(black, white, w, h);
  for (int i = 4; i < argc; ++i) {
    const int size = std::atoi(argv[i]);
    const std::string path = std::string(argv[3]) + "-" + argv[i] + ".png";
    if (size <= 0 || w % size != 0 || !writeScaled(icon, size, path)) {
      std::fprintf(stderr, "%s: cannot write (the size must divide %d)\n", path.c_str(), w);
      return 1;
    }
    std::printf("%s\n", path.c_str());
  }
  return 0;
}
