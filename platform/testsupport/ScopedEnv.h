#pragma once
// An environment variable set for the length of a test.

#include <QByteArray>
#include <QtGlobal>

#include <ctime>

namespace orv::test {

// Sets the environment variable `name` (unsets it where `value` is null) for its lifetime
// and puts back what it was.
class ScopedEnv {
public:
    ScopedEnv(const char *name, const QByteArray &value) : m_name(name), m_old(qgetenv(name))
    {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    ~ScopedEnv()
    {
        if (m_old.isNull())
            qunsetenv(m_name);
        else
            qputenv(m_name, m_old);
    }
    ScopedEnv(const ScopedEnv &) = delete;
    ScopedEnv &operator=(const ScopedEnv &) = delete;

private:
    const char *m_name;
    QByteArray m_old;
};

// The local time zone set to `zone` (a TZ value such as "America/New_York") for its
// lifetime, the one before put back after.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char *zone) : m_tz("TZ", QByteArray(zone)) { ::tzset(); }
    ScopedTimeZone(const ScopedTimeZone &) = delete;
    ScopedTimeZone &operator=(const ScopedTimeZone &) = delete;

private:
    // Destroyed after m_tz has put the old value back.
    struct Reset {
        ~Reset() { ::tzset(); }
    } m_reset;
    ScopedEnv m_tz;
};

} // namespace orv::test
