// Completion messages of the request tasks: one number per task class,
// counted up from WM_USER. Shared by the tasks and the windows that receive
// their results.
//
// As a rule WPARAM points at a TaskResult that lives on the task thread's
// stack for the duration of the send (0 on some failures) and LPARAM is the
// task itself; the comments name the exceptions.
#pragma once

#include "platform/WindowMessages.h"

constexpr UINT WM_TASK_ADD_PART_TO_EXIST_AV = WM_USER + 0x01;   // 1025
constexpr UINT WM_TASK_COMMIT_VIDEO = WM_USER + 0x02;           // 1026
// WPARAM 1 when the picture was downloaded, else 0.
constexpr UINT WM_TASK_DOWN_PIX = WM_USER + 0x03;               // 1027
constexpr UINT WM_TASK_EDIT_PART_INFO = WM_USER + 0x04;         // 1028
// WPARAM points at a QImage (null when the picture did not load).
constexpr UINT WM_TASK_GET_CAPTCHA = WM_USER + 0x05;            // 1029
constexpr UINT WM_TASK_GET_MISSION_LIST = WM_USER + 0x06;       // 1030
constexpr UINT WM_TASK_GET_NOTICE = WM_USER + 0x07;             // 1031
constexpr UINT WM_TASK_GET_PARTION = WM_USER + 0x08;            // 1032
constexpr UINT WM_TASK_GET_UGC_INFO = WM_USER + 0x09;           // 1033
// WPARAM points at the task's updateInfo.
constexpr UINT WM_TASK_GET_UPDATE_INFO = WM_USER + 0x10;        // 1040
constexpr UINT WM_TASK_GET_USER_INFO = WM_USER + 0x11;          // 1041
constexpr UINT WM_TASK_GET_USER_UGC = WM_USER + 0x12;           // 1042
constexpr UINT WM_TASK_GET_VIDEO_UPLOAD_INFO = WM_USER + 0x13;  // 1043
constexpr UINT WM_TASK_LOGIN = WM_USER + 0x14;                  // 1044
constexpr UINT WM_TASK_MODIFY_VIDEO_INDEX = WM_USER + 0x15;     // 1045
// WPARAM is a plain code: the renewal's "code", or 100 when the key expired.
constexpr UINT WM_TASK_RENEW_TOKEN = WM_USER + 0x16;            // 1046
constexpr UINT WM_TASK_STORE_ARCHIVE_INFO = WM_USER + 0x18;     // 1048
constexpr UINT WM_TASK_POST_RECORDS = WM_USER + 0x19;           // 1049
constexpr UINT WM_TASK_GET_VIDEO_STAT = WM_USER + 0x20;         // 1056
constexpr UINT WM_TASK_SEARCH_UPLOADED_VIDEO = WM_USER + 0x21;  // 1057
constexpr UINT WM_TASK_DEL_VIDEO = WM_USER + 0x22;              // 1058
constexpr UINT WM_TASK_DEL_PARTION = WM_USER + 0x23;            // 1059
constexpr UINT WM_TASK_MODIFY_VIDEO = WM_USER + 0x24;           // 1060
// WPARAM points at the archive's title text; LPARAM is 1 when it passed
// review, 0 for another final state (not the task).
constexpr UINT WM_TASK_MONITOR_ARCHIVE_STATE = WM_USER + 0x25;  // 1061
constexpr UINT WM_TASK_UPLOAD_LOG_FILE = WM_USER + 0x26;        // 1062
constexpr UINT WM_TASK_GET_USER_TEMPLATE = WM_USER + 0x27;      // 1063
constexpr UINT WM_TASK_FEEDBACK_ADD = WM_USER + 0x28;           // 1064
// WPARAM points at a TaskResult whose code is 0 when nothing stays on the
// site.
constexpr UINT WM_TASK_WITHDRAW_ARCHIVE = WM_USER + 0x29;       // 1065
// Not a completion message: a withdrawal that looked its archive up sends
// it once found, before it views it. WPARAM is the site's aid found. The
// window answers kWithdrawalKept when that archive is to stay on the site.
constexpr UINT WM_TASK_WITHDRAWAL_FOUND = WM_USER + 0x2A;       // 1066
constexpr LRESULT kWithdrawalKept = 2;

static_assert(WM_TASK_GET_UPDATE_INFO == 1040, "message numbers are fixed");
static_assert(WM_TASK_GET_VIDEO_STAT == 1056, "message numbers are fixed");
static_assert(WM_TASK_FEEDBACK_ADD == 1064, "message numbers are fixed");
