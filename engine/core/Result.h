#pragma once
// Expected failures (a missing asset, a damaged save, bad content) come back as a Result whose
// error message says what went wrong and how to fix it. Bugs are asserts, not Results.
#include <cassert>
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace sl {

struct Error {
    std::string message;
};

template <class T>
class [[nodiscard]] Result {
  public:
    Result(T value) : data_(std::move(value)) {}
    Result(Error error) : data_(std::move(error)) {}

    bool ok() const { return data_.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() & {
        assert(ok() && "Result::value() on an error");
        return std::get<0>(data_);
    }
    T&& value() && {
        assert(ok() && "Result::value() on an error");
        return std::get<0>(std::move(data_));
    }
    const T& value() const& {
        assert(ok() && "Result::value() on an error");
        return std::get<0>(data_);
    }
    T* operator->() { return &value(); }
    T& operator*() { return value(); }

    const std::string& error() const {
        assert(!ok() && "Result::error() on a value");
        return std::get<1>(data_).message;
    }

  private:
    std::variant<T, Error> data_;
};

// A Result without a value: success, or an error message.
class [[nodiscard]] Status {
  public:
    Status() = default;
    Status(Error error) : error_(std::move(error.message)) {}
    static Status Ok() { return {}; }

    bool ok() const { return !error_.has_value(); }
    explicit operator bool() const { return ok(); }
    const std::string& error() const {
        assert(!ok());
        return *error_;
    }

  private:
    std::optional<std::string> error_;
};

}  // namespace sl
