/*
 * Holds the server's archive review-state codes as a code-to-text map and five code sets built at
 * static initialisation; ArchiveStateTextOf looks a code up and gives an empty string when the map
 * has no entry.
 */
#include "foundation/ArchiveStates.h"

// Code -100 maps to an empty text, so through ArchiveStateTextOf it reads the same as an absent
// code.
const std::map<int, std::wstring> ArchiveStateText = {
    {1, L"橙色通过"},
    {0, L"开放浏览"},
    {-1, L"转码完成，等待审核..."},
    {-2, L"退回"},
    {-3, L"锁定"},
    {-4, L"锁定"},
    {-5, L"锁定"},
    {-6, L"修改内容待审核..."},
    {-7, L"转码完成，等待审核..."},
    {-8, L"转码完成，等待审核..."},
    {-9, L"转码中"},
    {-10, L"转码完成，等待审核..."},
    {-11, L"视频源待修"},
    {-12, L"上传失败"},
    {-13, L"转码完成，等待审核..."},
    {-14, L"退回"},
    {-15, L"转码中"},
    {-16, L"转码失败"},
    {-100, L""},
    {-20, L"等待审核中..."},
    {-30, L"转码中"},
};

const std::set<int> ReviewingStates = {-1, -6, -7, -8, -9, -10, -11, -13, -15, -20, -30};

const std::set<int> FailedStates = {-2, -3, -4, -5, -12, -14, -16};

const std::set<int> HideRejectReasonStates = {0, -1, -6, -7, -8, -9, -10, -11, -13, -15};

// Sets overlap: -12 and -16 are failed states yet also skip the base information.
const std::set<int> SkipBaseInfoStates = {1,  0,   -1,  -6,  -7,  -8,  -9, -10,
                                          -11, -12, -13, -15, -16, -20, -30};

const std::set<int> LockedStates = {-3, -4, -5};

std::wstring ArchiveStateTextOf(int state) {
  const auto it = ArchiveStateText.find(state);
  return it == ArchiveStateText.end() ? std::wstring() : it->second;
}
