// Fixed texts that name this client.
#pragma once

// The main window's title; also names the single-instance lock.
inline constexpr const char kWindowTitle[] = "quorvane投稿工具";
// The client's version (crash-dump names, requests, update check).
inline constexpr const char kClientVersion[] = "1.2.2.4";
// The request a later instance sends to the running one.
inline constexpr const char kShowMainWindowRequest[] = "showMainWindow";
