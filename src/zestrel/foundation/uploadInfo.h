// The state of one file upload: which local file, where its blocks go and
// how far it has got. Also the last member of every videoInfo.
#pragma once

#include <QMetaType>
#include <QtGlobal>

#include <string>

struct uploadInfo {
  qint64 id = -1;            // row id of the part in archive_video; -1 = none
  std::wstring filepath;     // local file being uploaded
  std::string filename;      // file name the member server assigned
  std::string upload_url;    // where the blocks go
  bool paused = false;       // the user paused this upload
  bool finished = false;     // every block has been accepted
  qint64 offset = 0;         // bytes already sent: start of the next block
  qint64 filesize = 0;       // size of the local file in bytes
};

Q_DECLARE_METATYPE(uploadInfo)
