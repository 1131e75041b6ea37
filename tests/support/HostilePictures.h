// Pictures a hostile site sends, and the means to watch what they cost:
// small files that declare huge pixel counts, an SVG that names a local file,
// a watch that sees whether a file is opened, and the peak memory.
#pragma once

#include <QByteArray>
#include <QColor>
#include <QString>

#include <vector>

namespace testutil {

// A PNG of a few hundred bytes whose header declares width x height pixels.
QByteArray PngDeclaring(int width, int height);
// A JPEG of a few hundred bytes whose frame header declares width x height.
QByteArray JpegDeclaring(int width, int height);
// A GIF of 16 x 16 pixels whose logical screen and first frame declare the
// sizes given.
QByteArray GifDeclaring(int screen_width, int screen_height, int frame_width, int frame_height);
// A plain picture of the given size and colour in the given format ("png",
// "jpeg" or "gif"-like: anything Qt writes).
QByteArray PictureBytes(int width, int height, const QColor& color, const char* format = "png");
// An SVG whose <image> names the local file at path.
QByteArray SvgShowing(const QString& path);

// What a hostile site sends as a picture: a PNG and a JPEG that declare
// 60,000 x 60,000 pixels, and an SVG (served as a PNG) that draws the local
// file at secret.
struct HostilePicture {
  const char* name;
  QByteArray bytes;
};
std::vector<HostilePicture> HostilePictures(const QString& secret);

// Sees whether the file at path is opened while it lives (inotify).
class FileOpenWatch {
 public:
  explicit FileOpenWatch(const QString& path);
  ~FileOpenWatch();
  bool Armed() const { return fd_ >= 0; }
  // True once an open of the file was seen.
  bool Opened();

 private:
  int fd_ = -1;
  bool opened_ = false;
};

// Peak resident memory from its making on, in kB above the resident memory
// at that time.
class PeakMemory {
 public:
  PeakMemory();
  long RiseKb() const;

 private:
  long start_kb_ = 0;
};

}  // namespace testutil
