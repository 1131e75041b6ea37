/*
 * Loads the logged-in member's name and face and posts a TaskResult through WM_TASK_GET_USER_INFO.
 * Once a key exists the name is set from the reply. face_path is set only when the face is not the
 * site's default, both fields are present, and a path inside the user folder can be made. The
 * picture is fetched only when no file of that name exists yet.
 */
#include "server/endpoints/GetUserInfoTask.h"

#include <QFile>
#include <QString>

#include <cstdio>

#include "foundation/DataDir.h"
#include "foundation/GetJsonValue.h"
#include "foundation/Profile.h"
#include "foundation/SecretMask.h"
#include "foundation/TaskResult.h"
#include "platform/Logging.h"
#include "server/endpoints/PictureFileName.h"
#include "server/transport/QuorApi.h"
#include "server/transport/ServerSettings.h"
#include "server/tasks/TaskMessages.h"

namespace {
// QuorApi::GetFace's text for a failed transfer: {code:N}.
bool IsFetchFailure(const std::string& bytes) {
  // A reply shorter than 24 bytes that opens with "{code:" and ends with "}", such as "{code:7}",
  // is taken as a failed transfer, not picture bytes.
  return bytes.size() < 24 && bytes.compare(0, 6, "{code:") == 0 && bytes.back() == '}';
}
}  // namespace

GetUserInfoTask::GetUserInfoTask(HWND window) : Task(window) {}
GetUserInfoTask::~GetUserInfoTask() = default;

void GetUserInfoTask::Run() {
  Profile* profile = Profile::GetInstance();
  const std::string access_key = profile->GetAccessKey();
  if (access_key.empty()) {
    LOG(INFO) << "access_key empty in get user info";
    Notify(WM_TASK_GET_USER_INFO, 0);
    return;
  }
  std::string reply;
  {
    QuorApi api;
    reply = api.GetMyInfo(access_key);
  }
  const std::string face = GetJsonValue<std::string>(reply, "face");
  const std::string uname = GetJsonValue<std::string>(reply, "uname");

  TaskResult result;
  result.user_name = uname;
  const std::string default_face =
      ServerSettings::Current().Url(ServerKind::kStaticCdn, "/images/member/noface.gif");
  // The face is compared as a whole address built on the static CDN host of the current server
  // settings; a match leaves face_path empty.
  if (face == default_face) {
    Notify(WM_TASK_GET_USER_INFO, reinterpret_cast<WPARAM>(&result));
    return;
  }
  if (face.empty() || uname.empty()) {
    LOG(WARNING) << "default user or no face.";
    Notify(WM_TASK_GET_USER_INFO, reinterpret_cast<WPARAM>(&result));
    return;
  }
  // The face's name comes from the reply: one that could leave the user
  // folder is refused and the default face is shown.
  const QString path =
      PictureFileName::PathInFolder(QString::fromStdWString(profile->GetUserDir()), face);
  if (path.isEmpty()) {
    LOG(WARNING) << "refused face file name, the url is " << TextForLog(face);
    Notify(WM_TASK_GET_USER_INFO, reinterpret_cast<WPARAM>(&result));
    return;
  }
  LOG(INFO) << "user's face path: " << path;
  // An existing file of that name is reused without any request.
  if (!QFile::exists(path)) {
    std::string bytes;
    {
      QuorApi api;
      bytes = api.GetFace(face);
    }
    if (!IsFetchFailure(bytes)) {
      // Owner-only, like every other file of the user.
      std::FILE* file = OpenPrivateFile(path);
      bool written = file && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
      // fclose is checked as well, since buffered bytes may only fail to reach the disk there. A
      // failed fetch or write is only logged, and face_path is still set afterwards.
      if (file) written = std::fclose(file) == 0 && written;
      if (!written) LOG(ERROR) << "write face file failed.";
    }
  }
  result.face_path = path.toStdWString();
  Notify(WM_TASK_GET_USER_INFO, reinterpret_cast<WPARAM>(&result));
}
