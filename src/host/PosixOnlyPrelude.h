#pragma once

// Included ahead of every file of the host layer when it is built from POSIX calls only
// (_POSIX_C_SOURCE, no _GNU_SOURCE). The standard library of g++ is configured for glibc
// with _GNU_SOURCE and its thread and atomic-wait headers call three GNU functions; they are
// declared here for those headers alone, so that the layer's own code sees POSIX and
// nothing more. Other standard libraries need nothing.

#include <version> // the standard library's configuration, before it is used

#if defined(__GLIBCXX__) && defined(__GLIBC__)
#include <pthread.h>
#include <time.h>

#if defined(__USE_TIME_BITS64) && __TIMESIZE == 32
#error "the time64 names of pthread_mutex_clocklock and pthread_cond_clockwait are not declared here"
#endif

extern "C" {
#ifdef _GLIBCXX_USE_PTHREAD_COND_CLOCKWAIT
int pthread_cond_clockwait(pthread_cond_t* __restrict cond, pthread_mutex_t* __restrict mutex,
                           clockid_t clock, const struct timespec* __restrict abstime);
#endif
#ifdef _GLIBCXX_USE_PTHREAD_MUTEX_CLOCKLOCK
int pthread_mutex_clocklock(pthread_mutex_t* __restrict mutex, clockid_t clock,
                            const struct timespec* __restrict abstime) __THROWNL;
#endif
#ifdef _GLIBCXX_USE_PTHREAD_RWLOCK_CLOCKLOCK
int pthread_rwlock_clockrdlock(pthread_rwlock_t* __restrict lock, clockid_t clock,
                               const struct timespec* __restrict abstime) __THROWNL;
int pthread_rwlock_clockwrlock(pthread_rwlock_t* __restrict lock, clockid_t clock,
                               const struct timespec* __restrict abstime) __THROWNL;
#endif
#ifdef _GLIBCXX_HAVE_LINUX_FUTEX
long syscall(long number, ...) __THROW;
#endif
}
#endif
