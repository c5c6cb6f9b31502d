#pragma once

#include <QString>
#include <stdexcept>

// The error kinds that end an event handler and reach the operator as the standard error box.
// what() carries UTF-8 text, because most messages are Russian.

class ZetraError : public std::runtime_error
{
public:
    explicit ZetraError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString text() const { return QString::fromUtf8(what()); }
};

// A text that is not a number, a date-time that does not exist.
class ConversionError : public ZetraError
{
public:
    using ZetraError::ZetraError;
};

// A file that cannot be read or written.
class InOutError : public ZetraError
{
public:
    using ZetraError::ZetraError;
};

// The operator stopped a long piece of work; nothing to report.
class Cancelled : public std::exception
{
public:
    const char* what() const noexcept override { return "cancelled"; }
};

// Text of any standard exception, decoded from UTF-8.
inline QString errorText(const std::exception& e)
{
    return QString::fromUtf8(e.what());
}
