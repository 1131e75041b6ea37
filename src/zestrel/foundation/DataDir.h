// The client's data folder: $XDG_DATA_HOME (else ~/.local/share) + "/Quorugc".
#pragma once

#include <QString>

#include <cstdio>

// The local application-data folder, worked out once per process.
QString GetLocalAppDataDir();
// The data folder; created owner-only (with missing parents) on every call
// while it does not exist.
QString GetDataDir();
// Creates the folder owner-only (0700) when it is missing, with any missing
// parents; returns whether it exists afterwards.
bool EnsurePrivateDir(const QString& path);
// Opens path for writing, emptied, owner-only (0600) when it is created and
// made owner-only when it existed; null on failure.
std::FILE* OpenPrivateFile(const QString& path);
// Forget the folder worked out before, so the next call reads the
// environment again (tests).
void ResetDataDirForTesting();
