// Sends one block of at most 1 MiB of a local file to its upload address on
// the worker pool "upload_v_block" and hands the result back to a
// NotifyDelegate on the thread that asked for the block.
#pragma once

#include <QString>

#include <cstdint>

// Speed text shown in the uploading list and used in usage events:
// "小于1KB/S" below 1024 bytes/s, else whole KB/S, MB/S or GB/S (rounded).
QString FormatSpeedText(int64_t bytes_per_second);

// MIME type of a local file, sniffed from its first 256 bytes and its name;
// "application/octet-stream" when unknown or unreadable.
QString GetMimeType(const QString& path);
