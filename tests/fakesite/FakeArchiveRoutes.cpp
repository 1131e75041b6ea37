// Archive API server, archive statistics, update configuration with release
// notes and installer, and the image CDN's cover pictures. The state lives in
// FakeArchiveState.
#include <functional>
#include <set>

#include "fakesite/FakeArchiveState.h"
#include "fakesite/FakeSite.h"
#include "fakesite/FakeSiteRoutes.h"

namespace {

using Endpoint = std::function<std::string(FakeArchiveState&, const FakeRequest&)>;

// Free texts the client escapes itself before a form POST; the site decodes
// them the way the real one does.
const std::set<std::string>& EscapedFormKeys() {
  // ParamsOf percent-decodes only these keys, and only for POST requests; every other value
  // reaches the endpoints exactly as the request parser left it.
  static const std::set<std::string> keys = {"videos", "title", "tags", "description",
                                             "eptitle"};
  return keys;
}

// Copies the request's parameters into Params, percent-decoding a POST value under one of the
// escaped keys, so a title sent as form text arrives as the client wrote it before escaping.
FakeArchiveState::Params ParamsOf(const FakeRequest& request) {
  FakeArchiveState::Params params;
  const bool form = request.method == "POST";
  for (const auto& pair : request.params) {
    const bool escaped = form && EscapedFormKeys().count(pair.first) > 0;
    params.emplace(pair.first, escaped ? FakeSite::PercentDecode(pair.second) : pair.second);
  }
  return params;
}

// Registers path so that each request first takes one injected reply, which skips the endpoint and
// leaves the state untouched. Otherwise the endpoint runs, then a pending drop cuts the reply
// short, or else a pending substitute replaces it. Each request takes at most one queued entry,
// for this exact path.
void Serve(FakeSite& site, const std::string& method, const std::string& path, bool signed_request,
           Endpoint endpoint) {
  site.Route(
      method, path,
      [&site, path, endpoint](const FakeRequest& request, httplib::Response& response) {
        FakeArchiveState& state = FakeArchiveState::Of(site);
        if (std::optional<std::string> injected = state.TakeInjectedReply(path)) {
          FakeSite::ReplyJson(response, *injected);
          return;
        }
        const std::string reply = endpoint(state, request);
        // The endpoint has already run at this point, so a dropped reply stands for a change the
        // site made whose answer the client never received.
        if (state.TakeDroppedReply(path)) {
          FakeSite::CutReply(response, reply.size());
          return;
        }
        if (std::optional<std::string> instead = state.TakeAnswerInstead(path)) {
          FakeSite::ReplyJson(response, *instead);
          return;
        }
        FakeSite::ReplyJson(response, reply);
      },
      signed_request);
}

// Adapts a FakeArchiveState member that takes Params into an Endpoint, building fresh Params
// through ParamsOf on every request.
Endpoint WithParams(std::string (FakeArchiveState::*operation)(const FakeArchiveState::Params&)) {
  return [operation](FakeArchiveState& state, const FakeRequest& request) {
    return (state.*operation)(ParamsOf(request));
  };
}

}  // namespace

FakeArchiveState& FakeArchiveState::Of(FakeSite& site) { return site.Module<FakeArchiveState>(); }

void InstallArchiveRoutes(FakeSite& site) {
  // Cover builds its URLs on this base, so they point back at this server's /pictures/ route.
  FakeArchiveState::Of(site).SetImageBase("http://" + site.HttpHost());

  Serve(site, "GET", "/api/archive/missionlist", false, WithParams(&FakeArchiveState::MissionList));
  Serve(site, "GET", "/api/archive/typelist", false, WithParams(&FakeArchiveState::TypeList));
  Serve(site, "GET", "/api/atp/all", false, WithParams(&FakeArchiveState::Templates));
  Serve(site, "GET", "/api/archive/all", false, WithParams(&FakeArchiveState::UserArchives));
  Serve(site, "GET", "/api/search/adminSubVideo", true, WithParams(&FakeArchiveState::Search));
  Serve(site, "GET", "/api/archive/view", false, WithParams(&FakeArchiveState::View));
  Serve(site, "GET", "/archive_stat/stat", false, WithParams(&FakeArchiveState::Stat));
  Serve(site, "POST", "/api/archive/add", true, WithParams(&FakeArchiveState::Add));
  Serve(site, "GET", "/api/archive/submit", false, WithParams(&FakeArchiveState::Submit));
  Serve(site, "POST", "/api/archive/edit", true, WithParams(&FakeArchiveState::Edit));
  Serve(site, "POST", "/api/archive/del", false, WithParams(&FakeArchiveState::Delete));
  Serve(site, "POST", "/api/archive/updateIndex", false,
        WithParams(&FakeArchiveState::UpdateIndex));
  Serve(site, "POST", "/api/archive/video/add", false, WithParams(&FakeArchiveState::PartAdd));
  Serve(site, "POST", "/api/archive/video/edit", false, WithParams(&FakeArchiveState::PartEdit));
  Serve(site, "POST", "/api/archive/video/del", false, WithParams(&FakeArchiveState::PartDelete));
  // The cover arrives as multipart parts, not form fields; a missing access_key reaches the key
  // checker as an empty string, and a missing cover gives the no-picture error.
  Serve(site, "POST", "/api/archive/cover", false,
        [](FakeArchiveState& state, const FakeRequest& request) {
          const FakePart* key = request.Part("access_key");
          const FakePart* cover = request.Part("cover");
          return state.Cover(key ? key->content : std::string(),
                             cover ? cover->content : std::string());
        });

  // Update configuration on the download CDN, with its notes and installer.
  Serve(site, "GET", "/winclient/uploader/lastest/config.txt", false,
        [&site](FakeArchiveState& state, const FakeRequest&) {
          // The notes and installer addresses in the configuration are built from this site's own
          // host, so the client fetches them from the same server.
          return state.UpdateConfig("http://" + site.HttpHost());
        });
  Serve(site, "GET", "/winclient/uploader/lastest/notes.json", false,
        [](FakeArchiveState& state, const FakeRequest&) { return state.UpdateNotes(); });
  // Served raw rather than through Serve, so the installer skips injected, dropped and substituted
  // replies and is never sent as JSON.
  site.Route("GET", "/winclient/uploader/lastest/setup.bin",
             [&site](const FakeRequest&, httplib::Response& response) {
               response.set_content(FakeArchiveState::Of(site).Installer(),
                                    "application/octet-stream");
             });
  // The installer's detached signature, at the installer's address + ".sig".
  site.Route("GET", "/winclient/uploader/lastest/setup.bin.sig",
             [&site](const FakeRequest&, httplib::Response& response) {
               const FakeArchiveState::UpdateSettings update = FakeArchiveState::Of(site).Update();
               // A test can withhold the signature so that the client gets a 404 for it.
               if (!update.signature_served) {
                 response.status = 404;
                 response.set_content("not found", "text/plain");
                 return;
               }
               // An explicit signature wins; with none set, the site signs the current installer
               // bytes as the publisher.
               response.set_content(update.signature.empty()
                                        ? site.SignAsPublisher(update.installer)
                                        : update.signature,
                                    "application/octet-stream");
             });

  // Cover pictures on the image CDN.
  site.Route("GET", "/pictures/.*", [&site](const FakeRequest& request, httplib::Response& response) {
    // The whole request path is the lookup key, so only the exact path under which Cover or
    // PutPicture stored a picture finds it; any other path gives 404.
    if (std::optional<std::string> bytes = FakeArchiveState::Of(site).Picture(request.path)) {
      response.set_content(*bytes, "image/png");
    } else {
      response.status = 404;
      response.set_content("not found", "text/plain");
    }
  });
}
