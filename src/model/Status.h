#pragma once

#include <QString>

namespace linkbar {

// The outcome of an operation that can fail: success, or a failure with its message.
class [[nodiscard]] Status
{
public:
    Status() = default;
    static Status success() { return Status(); }
    static Status failure(const QString& message) { return Status(message); }

    bool ok() const { return !m_failed; }
    explicit operator bool() const { return ok(); }
    const QString& message() const { return m_message; }

private:
    explicit Status(const QString& message) : m_failed(true), m_message(message) {}

    bool m_failed = false;
    QString m_message;
};

} // namespace linkbar
