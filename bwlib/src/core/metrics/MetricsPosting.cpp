/*
 * Decides whether play metrics may be sent and posts the metrics file to the server named by the
 * setting "site". ReadPostSettings answers true when posting is switched off, while
 * CheckPostSettings answers true when it is allowed. A fetched switch travels through
 * kPostSettingsFile: the request stores it there and ReadPostSettings parses it afterwards.
 * PostMetrics does not consult the switch itself, so the decision belongs before the call. Both
 * requests hold the calling thread until they stop running.
 */
#include "core/metrics/MetricsPosting.h"

#include <cstdlib>
#include <ctime>
#include <vector>

#include "core/files/TFile.h"
#include "core/files/TiXmlDocument.h"
#include "core/foundation/LogLine.h"
#include "core/foundation/TPlatform.h"
#include "core/metrics/TMetricsGameStateHandler.h"
#include "core/net/TSimpleHttp.h"

namespace KS50 {

namespace {

// No built-in server: without the setting "site" nothing leaves the machine.
str MetricsSite() { return TPlatform::GetConfig("site"); }

void WaitFor(TSimpleHttp& http) {
    while (http.GetStatus() == TSimpleHttp::kRunning) TSimpleHttp::WaitSlice(kMetricsWaitSliceMs);
}

int TodayAsNumber() {
    // Packs the date so that integer order is calendar order: 7 March 2024 gives 2024 * 10000 + 3
    // * 100 + 7 = 20240307.
    struct tm local;
    MetricsLocalTime(local);
    return (local.tm_year + 1900) * 10000 + (local.tm_mon + 1) * 100 + local.tm_mday;
}

void FetchPostSettings(const str& site) {
    // The format string below adds no separator, so a configured "postsettingsparam" has to bring
    // its own "?", as the default does.
    str query = TPlatform::GetConfig("postsettingsparam", str("?game=") + TPlatform::GetConfig("gamename"));
    TSimpleHttp http;
    http.SetRequest(str::sprintf("http://%s%s%s", site.c_str(), kPostSettingsPath, query.c_str()),
                    str(kPostSettingsFile), TSimpleHttp::kGet);
    http.Start();
    WaitFor(http);
}

}  // namespace

bool TPlatform::ReadPostSettings() {
    // A missing file, broken XML or an absent element or attribute all answer false, which leaves
    // posting on.
    if (!FileExists(kPostSettingsFile)) return false;

    KS50::TiXmlDocument document{str(kPostSettingsFile)};
    if (!document.LoadFile()) {
        LogLine(str::getFormatted("The metrics switch \"%s\" is not valid XML (%s); posting stays on.",
                                  kPostSettingsFile, document.ErrorDesc()));
        return false;
    }
    const TiXmlElement* root = document.FirstChildElement();
    const TiXmlElement* disable = root ? root->FirstChildElement("disablepostmetrics") : nullptr;
    const char* until = disable ? disable->Attribute("until") : nullptr;
    if (!until) return false;

    // A negative number switches posting off for good, and zero or text without a leading number
    // leaves it on. Otherwise the date is exclusive: 20240310 blocks posting through 9 March and
    // allows it again on the 10th.
    const int date = std::atoi(until);
    if (date < 0) return true;
    if (date == 0) return false;
    return TodayAsNumber() < date;
}

bool TPlatform::CheckPostSettings(bool fetch) {
    // A stored switch that is still in force ends the check here, before a request is made.
    if (!GetBoolSetting("postmetrics") || ReadPostSettings()) return false;
    if (!fetch) return true;

    const str site = MetricsSite();
    // Without a server the stored switch has the last word.
    if (site.byteLength() > 0) FetchPostSettings(site);
    return !ReadPostSettings();
}

void TPlatform::PostMetrics() {
    if (!FileExists(kMetricsFile)) return;

    std::vector<char> bytes(kMaxPostedMetricsBytes);
    int count = 0;
    {
        TFile file;
        if (!file.Open(kMetricsFile, kFileRead)) return;
        count = file.Read(bytes.data(), kMaxPostedMetricsBytes);
        file.Close();
    }
    // The text ends at the first zero byte or at the bytes actually read. A count of zero or less
    // leaves the length at 0, and nothing is posted.
    int length = 0;
    while (length < count && bytes[length] != '\0') ++length;
    if (length == 0) return;
    const str metrics(bytes.data(), length);

    const str site = MetricsSite();
    if (site.byteLength() == 0) {
        LogLine("PostMetrics: no metrics server is set (setting \"site\"); nothing is sent.");
        return;
    }

    const str game = GetConfig("bwgamehandle");
    const str version = GetConfig("version");
    const str variant = "macintosh";
    const str portal = GetConfig("portalname");
    str guid = GetConfig("postmetricsid");
    if (guid.byteLength() == 0) guid = GetConfig("computerid");

    TSimpleHttp http;
    http.SetRequest(str::sprintf("http://%s%s", site.c_str(), kExitStatsPath), str(), TSimpleHttp::kPost);
    http.AddParam("game", game);
    http.AddParam("game_version", version);
    http.AddParam("game_variant", variant);
    http.AddParam("portalname", portal);
    http.AddParam("guid", guid);
    http.AddParam("game_data", metrics);

    // The log shows the identifying fields but leaves out the metrics text itself.
    LogLine(
        str::getFormatted("PostMetrics{ game = '%s', game_version = '%s', game_variant = '%s', portalname = "
                          "'%s', guid = '%s' }",
                          game, version, variant, portal, guid));
    http.Start();
    WaitFor(http);
}

}  // namespace KS50
