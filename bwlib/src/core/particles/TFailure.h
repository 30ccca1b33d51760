#pragma once

namespace KS50 {

// Where particle functions report bad operands: one log line each.
class TFailure {
public:
    TFailure() = default;
    TFailure(const TFailure&) = delete;
    TFailure& operator=(const TFailure&) = delete;
    virtual ~TFailure() = default;

    // "file(line): message".
    virtual void Report(const char* message, int line, const char* file);
    virtual void ReportText(const char* message);

    // The process-wide reporter.
    static TFailure& Get();
};

}  // namespace KS50

// Reports with the reporting source's own file and line.
#define KS50_PARTICLE_FAILURE(message) ::KS50::TFailure::Get().Report((message), __LINE__, __FILE__)
