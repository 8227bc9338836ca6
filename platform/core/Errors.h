#pragma once
// The program's one exception hierarchy. Every failure that the program itself raises
// derives from orv::Exception; the safe dataset operations catch exactly this family and
// let anything else pass. An exception with an empty message is a silent abort: the
// application's handler shows nothing for it.

#include <QByteArray>
#include <QString>
#include <exception>

namespace orv {

class Exception : public std::exception {
public:
    explicit Exception(QString message = QString());
    ~Exception() override;

    const QString &message() const noexcept { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

    // True for the silent abort: nothing is shown for it.
    bool isSilent() const noexcept { return m_message.isEmpty() || m_message == QLatin1String("."); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// A failure of the table engine or of a dataset operation.
class EDatabaseError : public Exception {
public:
    using Exception::Exception;
};

// A failure reported by the storage engine itself, with the engine's error code.
class EDBEngineError : public EDatabaseError {
public:
    explicit EDBEngineError(QString message, int code = 0);
    int errorCode() const noexcept { return m_code; }

private:
    int m_code;
};

// A text that could not be converted to a number, date or time.
class EConvertError : public Exception {
public:
    using Exception::Exception;
};

// A file or folder operation that failed.
class EFileError : public Exception {
public:
    using Exception::Exception;
};

// Raises the silent abort that callers use after a safe operation already showed its
// message: it unwinds the command and the application handler shows nothing.
[[noreturn]] void SilentAbort();

// Runs `step` and ignores whatever it throws: for the steps of a shut-down, each of which
// must run whatever the others did, so that the program always ends.
template <typename F> void IgnoringFailures(F &&step)
{
    try {
        step();
    } catch (...) {
    }
}

// Runs a handler that a silent abort ends quietly (the failure's message has already been
// shown); any other failure goes on to the caller.
template <typename F> void Quietly(F &&handler)
{
    try {
        handler();
    } catch (const Exception &e) {
        if (!e.isSilent())
            throw;
    }
}

// Deletes `object` (ignoring what its destructor throws) and clears the pointer.
template <typename T> void FreeIgnoringFailures(T *&object)
{
    IgnoringFailures([&object] { delete object; });
    object = nullptr;
}

} // namespace orv
