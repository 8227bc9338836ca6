// Part of the scanner program (orv_scanner) only.
//
// Drivers built on SANE's thread helpers switch their reader threads to asynchronous
// cancellation and stop them with pthread_cancel as soon as the last byte of a page has been
// read. A thread stopped that way inside malloc or free keeps the heap's lock for ever: the
// thread's own exit, and the join that waits for it, then hang the program (SANE's own test
// driver does it within a few hundred small pages). Here a driver's thread can be stopped
// only where it waits (read, write, sleep), which is where a reader spends its time; a thread
// that never waits is caught by the screen's bound on a silent program as before.

#include <pthread.h>

#include <cerrno>

#include <dlfcn.h>

extern "C" int pthread_setcanceltype(int, int *oldType)
{
    using Real = int (*)(int, int *);
    static const auto real = reinterpret_cast<Real>(::dlsym(RTLD_NEXT, "pthread_setcanceltype"));
    return real ? real(PTHREAD_CANCEL_DEFERRED, oldType) : EINVAL;
}
