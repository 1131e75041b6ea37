#include "support/HostilePictures.h"

#include <QBuffer>
#include <QImage>
#include <QtEndian>

#include <sys/inotify.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "fakesite/FakeSite.h"

namespace testutil {
namespace {

quint32 Crc32(const QByteArray& bytes) {
  quint32 crc = 0xffffffffu;
  for (const char c : bytes) {
    crc ^= static_cast<quint8>(c);
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

long StatusKb(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.compare(0, std::strlen(field), field) == 0)
      return std::atol(line.c_str() + std::strlen(field) + 1);
  return -1;
}

// Overwrites the bytes at `at` with value, most or least significant byte
// first. Through replace() rather than a pointer into data(): GCC cannot tell
// that such a pointer stays inside the picture and warns about the write.
template <typename T>
void PutBigEndian(QByteArray& bytes, int at, T value) {
  uchar out[sizeof(T)];
  qToBigEndian<T>(value, out);
  bytes.replace(at, sizeof(T), reinterpret_cast<const char*>(out), sizeof(T));
}

template <typename T>
void PutLittleEndian(QByteArray& bytes, int at, T value) {
  uchar out[sizeof(T)];
  qToLittleEndian<T>(value, out);
  bytes.replace(at, sizeof(T), reinterpret_cast<const char*>(out), sizeof(T));
}

}  // namespace

QByteArray PictureBytes(int width, int height, const QColor& color, const char* format) {
  // Qt writes no GIF; the stand-in site's encoder does.
  if (qstrcmp(format, "gif") == 0)
    return QByteArray::fromStdString(FakeSite::MakeGif(
        width, height, std::vector<unsigned char>(static_cast<size_t>(width) * height, 0),
        {static_cast<unsigned>(color.rgb() & 0xFFFFFF), 0, 0, 0}));
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(color);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format);
  return bytes;
}

QByteArray PngDeclaring(int width, int height) {
  QByteArray bytes = PictureBytes(16, 16, Qt::red, "png");
  // IHDR follows the 8-byte signature: length (4), "IHDR", width, height,
  // five bytes of depth and methods, then the CRC over type and data.
  const int ihdr = 8;
  PutBigEndian<quint32>(bytes, ihdr + 8, width);
  PutBigEndian<quint32>(bytes, ihdr + 12, height);
  PutBigEndian<quint32>(bytes, ihdr + 4 + 4 + 13, Crc32(bytes.mid(12, 17)));
  return bytes;
}

QByteArray JpegDeclaring(int width, int height) {
  QByteArray bytes = PictureBytes(16, 16, Qt::red, "jpeg");
  // The baseline frame header: FF C0, length, precision, height, width.
  const int sof = bytes.indexOf(QByteArray("\xff\xc0", 2));
  if (sof < 0) return QByteArray();
  PutBigEndian<quint16>(bytes, sof + 5, height);
  PutBigEndian<quint16>(bytes, sof + 7, width);
  return bytes;
}

QByteArray GifDeclaring(int screen_width, int screen_height, int frame_width, int frame_height) {
  QByteArray bytes = PictureBytes(16, 16, Qt::red, "gif");
  // The logical screen follows "GIF89a"; the frame's descriptor follows the
  // screen's seven bytes and the table of four colours: ',', left, top,
  // width, height.
  PutLittleEndian<quint16>(bytes, 6, screen_width);
  PutLittleEndian<quint16>(bytes, 8, screen_height);
  PutLittleEndian<quint16>(bytes, 25 + 5, frame_width);
  PutLittleEndian<quint16>(bytes, 25 + 7, frame_height);
  return bytes;
}

QByteArray SvgShowing(const QString& path) {
  return QStringLiteral(
             "<svg xmlns=\"http://www.w3.org/2000/svg\" "
             "xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"160\" height=\"100\">"
             "<image x=\"0\" y=\"0\" width=\"160\" height=\"100\" xlink:href=\"%1\"/>"
             "<image x=\"0\" y=\"0\" width=\"160\" height=\"100\" xlink:href=\"file://%1\"/>"
             "</svg>")
      .arg(path)
      .toUtf8();
}

std::vector<HostilePicture> HostilePictures(const QString& secret) {
  return {{"png bomb", PngDeclaring(60000, 60000)},
          {"jpeg bomb", JpegDeclaring(60000, 60000)},
          {"svg showing a local file", SvgShowing(secret)}};
}

FileOpenWatch::FileOpenWatch(const QString& path) {
  fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd_ >= 0 && inotify_add_watch(fd_, path.toLocal8Bit().constData(), IN_OPEN | IN_ACCESS) < 0) {
    ::close(fd_);
    fd_ = -1;
  }
}

FileOpenWatch::~FileOpenWatch() {
  if (fd_ >= 0) ::close(fd_);
}

bool FileOpenWatch::Opened() {
  alignas(inotify_event) char buffer[4096];
  while (fd_ >= 0) {
    const ssize_t got = ::read(fd_, buffer, sizeof buffer);
    if (got <= 0) break;
    opened_ = true;
  }
  return opened_;
}

PeakMemory::PeakMemory() {
  // Writing 5 resets the high-water mark of the resident memory.
  std::ofstream("/proc/self/clear_refs") << "5";
  start_kb_ = StatusKb("VmRSS:");
}

long PeakMemory::RiseKb() const { return StatusKb("VmHWM:") - start_kb_; }

}  // namespace testutil
