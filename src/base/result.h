#pragma once

#include <optional>
#include <string>
#include <utility>

namespace quilmora {

// A value, or the reason there is none. Failures are answered to the page as text,
// so every step hands them back instead of throwing.
template <typename T>
class Result {
public:
    static Result success(T value = T{}) {
        Result result;
        result.value_ = std::move(value);
        return result;
    }
    static Result failure(std::string error) {
        Result result;
        result.error_ = std::move(error);
        return result;
    }

    bool ok() const { return value_.has_value(); }
    const T& value() const& { return *value_; }
    T& value() & { return *value_; }
    T&& value() && { return std::move(*value_); }
    const std::string& error() const { return error_; }

private:
    Result() = default;
    std::optional<T> value_;
    std::string error_;
};

struct Done {};
using Status = Result<Done>;

inline Status succeeded() {
    return Status::success(Done{});
}

}  // namespace quilmora
