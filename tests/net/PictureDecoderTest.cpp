#include "engine/net/PictureDecoder.h"
#include "net/LocalServer.h"

#include <gtest/gtest.h>

namespace hf::test {
namespace {

std::shared_ptr<Picture> decode(const std::string& bytes) {
  return decodePicture(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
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

}  // namespace
}  // namespace hf::test
