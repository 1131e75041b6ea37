/*
 * Loads a FakeSite with demo content: a two-level partition tree, three missions, three upload
 * templates and a notices text. The builders in the anonymous namespace only make fixed JSON from
 * literals. Fill passes them to the site's FakeArchiveState, connects that state's key check and
 * owner lookup to the account routes, and then stores the notices in the account module while
 * holding the site lock.
 */
#include "fakesite/FakeSiteDemo.h"

#include <string>

#include <nlohmann/json.hpp>

#include "fakesite/FakeAccountRoutes.h"
#include "fakesite/FakeArchiveState.h"
#include "fakesite/FakeSite.h"

using nlohmann::json;

namespace {

// Each partition lists exactly four sub-partitions, because children is a fixed array of four that
// the loop in Partitions() walks in full.
struct Partition {
  const char* name;
  const char* description;
  const char* children[4];
};

// Ids: partition n is n, its sub-partitions 100 * n + 1 ... (no clashes).
const Partition kPartitions[] = {
    {"动画", "与动画相关的视频", {"动画短片", "手书", "动画配音", "动画综合"}},
    {"番剧", "连载与完结的番剧", {"连载番剧", "完结番剧", "番剧资讯", "番剧杂谈"}},
    {"音乐", "原创、翻唱与演奏", {"原创音乐", "翻唱", "演奏", "音乐综合"}},
    {"舞蹈", "舞蹈作品与教程", {"宅舞", "街舞", "舞蹈教程", "舞蹈综合"}},
    {"游戏", "游戏实况与攻略", {"单机游戏", "网络游戏", "手机游戏", "游戏攻略"}},
    {"科技", "科普与技术分享", {"科学科普", "数码", "编程", "手工"}},
    {"生活", "记录日常生活", {"日常", "美食", "旅行", "运动"}},
    {"鬼畜", "鬼畜与音频剪辑", {"鬼畜调教", "音频剪辑", "人力合成", "鬼畜综合"}},
    {"时尚", "美妆与穿搭", {"美妆", "服饰", "健身", "时尚资讯"}},
    {"娱乐", "综艺与明星", {"综艺", "明星", "娱乐杂谈", "粉丝创作"}},
    {"影视", "影视剪辑与杂谈", {"影视杂谈", "影视剪辑", "短片", "预告资讯"}},
};

// Numbers partitions from 1 in table order. For example, 音乐 is the third entry, so it gets id 3,
// and its second child 翻唱 gets 100 * 3 + 2 = 302.
json Partitions() {
  json list = json::array();
  int id = 1;
  for (const Partition& p : kPartitions) {
    json children = json::array();
    int child = 1;
    for (const char* name : p.children) {
      // Each child's description is built from its own name, so all children share the same
      // sentence pattern.
      children.push_back({{"id", 100 * id + child},
                          {"name", name},
                          {"description", std::string("与") + name +
                                              "相关的原创或转载视频，包括剪辑、翻唱与现场记录"}});
      ++child;
    }
    list.push_back({{"id", id}, {"name", p.name}, {"description", p.description},
                    {"children", children}});
    ++id;
  }
  return list;
}

json Missions() {
  return json::array({{{"id", 7}, {"title", "夏日摄影大赛"}},
                      {{"id", 8}, {"title", "新人投稿计划"}},
                      {{"id", 9}, {"title", "城市骑行记录"}}});
}

// Ids and typeid are sent as strings, not numbers, and each typeid is a sub-partition id from
// Partitions(), such as "302".
json Templates() {
  return json::array({{{"tid", "100"},
                       {"name", "日常Vlog"},
                       {"title", "周末Vlog："},
                       {"tags", "Vlog,日常"},
                       {"description", "记录一个普通的周末。"},
                       {"arctype", "Original"},
                       {"typeid", "702"}},
                      {{"tid", "101"},
                       {"name", "翻唱模板（带伴奏出处）"},
                       {"title", "【翻唱】"},
                       {"tags", "翻唱,音乐"},
                       {"description", "伴奏出处见视频末尾。"},
                       {"arctype", "Original"},
                       {"typeid", "302"}},
                      {{"tid", "102"},
                       {"name", "游戏实况"},
                       {"title", "【实况】"},
                       {"tags", "游戏,实况"},
                       {"description", "第一期。"},
                       {"arctype", "Original"},
                       {"typeid", "501"}}});
}

// Returns serialized JSON text rather than a json value, since the account module stores
// notices_data as a string.
std::string Notices() {
  return json({{"a",
                json::array({{{"message",
                               "投稿工具新版本上线：支持多个视频同时上传，断点续传更稳定"},
                              {"link", "http://example.com/notice/1"}}})},
               {"b",
                json::array({{{"message", "夏日摄影大赛开始报名，投稿时选择活动即可参加"},
                              {"link", "http://example.com/notice/2"}}})}})
      .dump();
}

}  // namespace

void FakeSiteDemo::Fill(FakeSite& site) {
  FakeArchiveState& archives = FakeArchiveState::Of(site);
  archives.SetTypes(Partitions());
  archives.SetMissions(Missions());
  archives.SetTemplates(Templates());
  // The lambdas keep a raw pointer to site, so they are only usable while this FakeSite exists.
  FakeSite* s = &site;
  archives.SetKeyChecker(
      [s](const std::string& key) { return FakeAccounts::MidForKey(*s, key) >= 0; });
  archives.SetOwnerOf([s](const std::string& key) {
    return "mid:" + std::to_string(FakeAccounts::MidForKey(*s, key));
  });
  // Module() locks only while it looks up the slot, so writing a field of the module needs Lock()
  // held.
  auto lock = site.Lock();
  site.Module<FakeAccountState>().notices_data = Notices();
}
