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

  // Where the user's cover cache keeps the picture of a cover address (the
  // submitted-archive tiles fetch it there); empty when the address names no
  // file, names "transparent.gif" (the site's "no cover") or nobody is
  // logged in.
  static QString CoverCachePath(const std::string& address);
  // Whether a cover address names a cover at all: a file name, and not the
  // site's "no cover" picture "transparent.gif".
  static bool NamesCover(const std::string& address);
  // The picture to show for an archive's cover: the chosen cover file when
  // there is one (`cover_path`), else the cached picture of the site's cover
  // (`cover_url`) when it was fetched; empty when there is neither. Only
  // `cover_path` is ever uploaded: the site's cover stays where it is.
  static QString ShownCover(const std::string& cover_path, const std::string& cover_url);
};
