/*
 * Writes particle failures to the log, one formatted line each, through a single static reporter.
 */
#include "core/particles/TFailure.h"

#include "core/foundation/LogLine.h"
#include "core/foundation/str.h"

namespace KS50 {

namespace {

TFailure gFailure;

}  // namespace

void TFailure::Report(const char* message, int line, const char* file) {
    LogLine(str::sprintf("%s(%d): %s", file, line, message));
}

// Goes through "%s" so that percent signs in the message are not read as formats.
void TFailure::ReportText(const char* message) { LogLine(str::sprintf("%s", message)); }

TFailure& TFailure::Get() { return gFailure; }

}  // namespace KS50
