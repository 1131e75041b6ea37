// MD5 digests (RFC 1321) as 32 lower-case hexadecimal digits.
#pragma once

#include <string>

// Digest of the file's bytes; empty when the file cannot be opened or read.
std::string GetFileMd5(const std::string& path);
// Digest of the bytes before the terminating zero.
std::string GetStringMd5(const char* text);
