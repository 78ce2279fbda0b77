// Results of the platform's device and framework calls: a failing step returns its error
// at once, and callers hand it on.
#pragma once

namespace platform {

enum class [[nodiscard]] Result {
    Ok,
    Fail,
    OutOfMemory,
    InvalidCall,
    NotAvailable,
    NotFound,
};

constexpr bool Failed(Result result) { return result != Result::Ok; }
constexpr bool Succeeded(Result result) { return result == Result::Ok; }

// Drops a result on purpose: a comment beside the call says why its failure is harmless.
constexpr void IgnoreResult(Result) {}

}  // namespace platform
