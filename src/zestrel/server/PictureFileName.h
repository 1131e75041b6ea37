// File names for pictures whose addresses come from server replies.
//
// Cover and face addresses arrive over plain HTTP, so the name cut from one
// must never lead outside the folder it is stored in.
#pragma once

#include <QString>

#include <string>

class PictureFileName {
 public:
  // The part of the address after its last "/" (the whole address when it
  // has none). Empty when that part cannot name a file inside a folder:
  // empty, "." or "..", or holding a separator ("/" or "\") or a NUL byte.
  static std::string FromAddress(const std::string& address);

  // folder + "/" + the name of the address; empty when the name is unsafe
  // or the joined path would not lie directly inside the folder.
  static QString PathInFolder(const QString& folder, const std::string& address);
};
