#include "engine/net/PictureDecoder.h"
#include "net/LocalServer.h"

#include <gtest/gtest.h>

namespace hf::test {
namespace {

std::shared_ptr<Picture> decode(const std::string& bytes) {
  return decodePicture(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}
bool withinBounds(const std::string& bytes) {
  return pngWithinBounds(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

std::string bigEndian(std::uint32_t v) {
  return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
}
// A chunk with a zero checksum (neither stb nor the bounds check read it).
std::string chunk(const char* type, const std::string& body) {
  return bigEndian(static_cast<std::uint32_t>(body.size())) + type + body + std::string(4, '\0');
}
// A zlib stream of stored (uncompressed) blocks: it inflates to exactly `raw`.
std::string stored(const std::string& raw) {
  std::string z = "\x78\x01";
  std::size_t at = 0;
  do {
    const std::size_t n = std::min<std::size_t>(65535, raw.size() - at);
    z += static_cast<char>(at + n == raw.size() ? 1 : 0);
    z += {static_cast<char>(n & 0xff), static_cast<char>(n >> 8), static_cast<char>(~n & 0xff),
          static_cast<char>((~n >> 8) & 0xff)};
    z += raw.substr(at, n);
    at += n;
  } while (at < raw.size());
  std::uint32_t a = 1, b = 0;
  for (unsigned char c : raw) {
    a = (a + c) % 65521;
    b = (b + a) % 65521;
  }
  return z + bigEndian((b << 16) | a);
}
// An 8-bit RGBA PNG of w x h whose pixel data inflates to `rawBytes` zero bytes.
std::string rgbaPng(int w, int h, bool interlaced, std::size_t rawBytes) {
  std::string header = bigEndian(w) + bigEndian(h) + std::string{8, 6, 0, 0, static_cast<char>(interlaced ? 1 : 0)};
  return std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IDAT", stored(std::string(rawBytes, '\0'))) +
         chunk("IEND", "");
}

TEST(PictureDecoder, DecodesPngAndJpegToRgba) {
  auto png = decode(makePng(5, 4));
  ASSERT_TRUE(png);
  EXPECT_EQ(png->width, 5);
  EXPECT_EQ(png->height, 4);
  ASSERT_EQ(png->rgba.size(), 5u * 4 * 4);
  // Rows run top to bottom, as the file stores them.
  EXPECT_EQ(png->pixel(4, 3)[0], 4);
  EXPECT_EQ(png->pixel(4, 3)[1], 3);
  auto jpeg = decode(makeJpeg(8, 8));
  ASSERT_TRUE(jpeg);
  EXPECT_EQ(jpeg->width, 8);
  EXPECT_EQ(jpeg->rgba.size(), 8u * 8 * 4);
}

TEST(PictureDecoder, RefusesWhatIsNotASmallEnoughPngOrJpeg) {
  const std::string png = makePng(4, 4);
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"text", "Texture"},
      {"a BMP (other formats stay unread)", makeBmp(4, 4)},
      {"a PNG cut short", png.substr(0, png.size() / 2)},
      {"a PNG signature alone", png.substr(0, 8)},
      {"a JPEG signature alone", std::string("\xff\xd8\xff", 3)},
      {"wider than 4096", makePng(kMaxPictureSide + 1, 1)},
      {"taller than 4096", makePng(1, kMaxPictureSide + 1)},
  };
  for (const auto& c : cases) EXPECT_FALSE(decode(c.bytes)) << c.what;
  EXPECT_TRUE(decode(makePng(kMaxPictureSide, 1)));
  EXPECT_FALSE(decodePicture(nullptr, 10));
}

// stb_image sizes its buffers from what a file claims; the bounds check turns such files away first.
TEST(PictureDecoder, PngsThatClaimMoreThanTheyHoldAreRefused) {
  // Found by fuzzing: 86 bytes whose last chunk claims some 800 MiB made stb reserve 2 GiB.
  const std::string claimsTooMuch = std::string(
      "\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x02\0\0\0\x02\x10\x02\0\0\0\xad" "DF1\0\0\0\x0bIDATx\x9c"
      "c`\xc0\x05\0\0\x1a$\x01\xe8\xbc<\xe0" "A\0\0\x0bIDATx\x9c" "c`\xc0\x05\0\0\x1a$\x01\xbc<\xe0" "1\xff\xff\xffIEND",
      86);
  EXPECT_FALSE(withinBounds(claimsTooMuch));
  EXPECT_FALSE(decode(claimsTooMuch));

  // 2x2 RGBA: two rows of a filter byte and 8 bytes of pixels.
  EXPECT_TRUE(withinBounds(rgbaPng(2, 2, false, 18)));
  ASSERT_TRUE(decode(rgbaPng(2, 2, false, 18)));
  EXPECT_EQ(decode(rgbaPng(2, 2, false, 18))->width, 2);
  EXPECT_FALSE(withinBounds(rgbaPng(2, 2, false, 17)));
  // Pixel data that inflates past the picture (a small file can inflate a thousandfold).
  EXPECT_FALSE(withinBounds(rgbaPng(2, 2, false, 18 + 200000)));
  EXPECT_FALSE(decode(rgbaPng(2, 2, false, 18 + 200000)));
  // Interlaced 3x3 RGBA: the seven passes hold 5 + 5 + 9 + 10 + 13 bytes.
  ASSERT_TRUE(decode(rgbaPng(3, 3, true, 42)));
  EXPECT_EQ(decode(rgbaPng(3, 3, true, 42))->height, 3);
  EXPECT_FALSE(decode(rgbaPng(3, 3, true, 41)));
  // A chunk that runs past the end of the file, and a file that stops before its end chunk.
  std::string cut = rgbaPng(2, 2, false, 18);
  EXPECT_FALSE(withinBounds(cut.substr(0, cut.size() - 13)));
  EXPECT_FALSE(withinBounds(cut.substr(0, cut.size() - 12)));
  // Real files pass.
  EXPECT_TRUE(withinBounds(makePng(37, 5)));
}

}  // namespace
}  // namespace hf::test
