#pragma once

#include <QString>
#include <exception>
#include <string>

namespace platform {

// Base of every exception the program raises; the message is the design's text
// (mostly Polish), kept as UTF-16 and also as UTF-8 for what().
class Exception : public std::exception
{
public:
    explicit Exception(QString message);
    const QString& Message() const noexcept { return message_; }
    const char* what() const noexcept override { return utf8_.c_str(); }

private:
    QString message_;
    std::string utf8_;
};

// A text that does not convert to a number or a date.
class EConvertError : public Exception
{
public:
    using Exception::Exception;
};

// Destroying an object that is still referenced, and similar misuse of pointers.
class EInvalidPointer : public Exception
{
public:
    EInvalidPointer();
};

// A list index out of range, or a duplicate refused by a sorted list.
class EListError : public Exception
{
public:
    using Exception::Exception;
};

// An index of a value array out of range.
class ERangeError : public Exception
{
public:
    using Exception::Exception;
};

// Integer or floating-point arithmetic that the design reports as an error.
class EMathError : public Exception
{
public:
    using Exception::Exception;
};

// A file that cannot be opened, created, read or written through a stream.
class EStreamError : public Exception
{
public:
    using Exception::Exception;
};

// "Nie można otworzyć pliku "%s": %s"
class EFOpenError : public EStreamError
{
public:
    using EStreamError::EStreamError;
};

// "Nie można utworzyć pliku "%s": %s"
class EFCreateError : public EStreamError
{
public:
    using EStreamError::EStreamError;
};

// "Nie można zapisać pliku "%s": %s"
class EWriteError : public EStreamError
{
public:
    using EStreamError::EStreamError;
};

} // namespace platform
