#pragma once

// Names and limits shared by the metrics switch and the metrics post
// (TPlatform::ReadPostSettings, CheckPostSettings, PostMetrics).
namespace KS50 {

constexpr const char kPostSettingsFile[] = "user:postsettings.xml";
constexpr const char kMetricsFile[] = "user:metrics.txt";
constexpr const char kPostSettingsPath[] = "/servlet/postSettings";
constexpr const char kExitStatsPath[] = "/servlet/exitStats";
// The most of the metrics file one post carries.
constexpr int kMaxPostedMetricsBytes = 65536;
// How long one wait for a request lasts before its status is asked again.
constexpr int kMetricsWaitSliceMs = 200;

}  // namespace KS50
