#pragma once

#include <cassert>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace vaxo {

// A short message meant for the user (or, for system errors, the system's own words).
struct Error {
    std::string message;
};

// A value or a user-facing message. Exceptions never carry these across threads or the event loop.
template<typename T> class [[nodiscard]] Result {
public:
    Result(T value)
        : m_state(std::in_place_index<0>, std::move(value))
    {
    }
    Result(Error error)
        : m_state(std::in_place_index<1>, std::move(error))
    {
    }

    bool ok() const { return m_state.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() &
    {
        assert(ok());
        return std::get<0>(m_state);
    }
    T const& value() const&
    {
        assert(ok());
        return std::get<0>(m_state);
    }
    T&& value() &&
    {
        assert(ok());
        return std::get<0>(std::move(m_state));
    }
    T* operator->() { return &value(); }
    T const* operator->() const { return &value(); }
    T& operator*() & { return value(); }
    T const& operator*() const& { return value(); }

    Error const& error() const
    {
        assert(!ok());
        return std::get<1>(m_state);
    }
    std::string const& message() const { return error().message; }

private:
    std::variant<T, Error> m_state;
};

template<> class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Error error)
        : m_error(std::move(error))
        , m_failed(true)
    {
    }

    bool ok() const { return !m_failed; }
    explicit operator bool() const { return ok(); }
    Error const& error() const
    {
        assert(m_failed);
        return m_error;
    }
    std::string const& message() const { return error().message; }

private:
    Error m_error;
    bool m_failed = false;
};

using Status = Result<void>;

// Takes a view so that the named message constants (string_views) need no wrapping at each return.
inline Error make_error(std::string_view message)
{
    return Error { std::string(message) };
}

}
