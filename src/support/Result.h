#pragma once

#include <QString>

#include <optional>
#include <utility>
#include <variant>

// Why a core operation did not do its work.
enum class FailureKind {
    Cancelled, // the caller stopped it; there is nothing to tell the user
    FileError, // a file could not be opened, read or written
    BadFormat, // the input is not what it claims to be
    OutOfMemory,
    Invalid, // an argument or a state the operation cannot work with
};

// A failure as the core reports it: its kind, for the caller to react to, and
// the text the user is shown (empty where the caller words it).
class CFailure {
public:
    CFailure(FailureKind kind, QString strMessage = {})
        : m_kind(kind)
        , m_strMessage(std::move(strMessage))
    {
    }

    static CFailure Cancelled() { return CFailure(FailureKind::Cancelled); }

    FailureKind Kind() const { return m_kind; }
    const QString& Message() const { return m_strMessage; }

private:
    FailureKind m_kind;
    QString m_strMessage;
};

// The outcome of a core operation that can fail: its value, or a failure.
// The core's only way to report what went wrong; it never shows a message.
template <typename T = void>
class CResult {
public:
    CResult(T value)
        : m_state(std::in_place_index<0>, std::move(value))
    {
    }
    CResult(CFailure failure)
        : m_state(std::in_place_index<1>, std::move(failure))
    {
    }

    bool Ok() const { return m_state.index() == 0; }
    explicit operator bool() const { return Ok(); }
    bool IsCancelled() const { return !Ok() && Failure().Kind() == FailureKind::Cancelled; }

    // Only on success.
    T& Value() { return std::get<0>(m_state); }
    const T& Value() const { return std::get<0>(m_state); }
    T TakeValue() { return std::move(std::get<0>(m_state)); }
    // Only on failure.
    const CFailure& Failure() const { return std::get<1>(m_state); }

private:
    std::variant<T, CFailure> m_state;
};

template <>
class CResult<void> {
public:
    CResult() = default;
    CResult(CFailure failure)
        : m_failure(std::move(failure))
    {
    }

    bool Ok() const { return !m_failure; }
    explicit operator bool() const { return Ok(); }
    bool IsCancelled() const { return m_failure && m_failure->Kind() == FailureKind::Cancelled; }

    // Only on failure.
    const CFailure& Failure() const { return *m_failure; }

private:
    std::optional<CFailure> m_failure;
};
