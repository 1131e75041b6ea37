// What the standalone stand-in site shows a user of `make run`: notices,
// partitions with their sub-partitions, events and templates in Chinese, and
// access keys checked like the real site's (a key is known and unexpired,
// and the archives belong to the account, not to the key).
#pragma once

class FakeSite;

namespace FakeSiteDemo {
void Fill(FakeSite& site);
}  // namespace FakeSiteDemo
