// The library's own state and helpers are reached only from within the
// library: on ELF, declaring them hidden lets every access be a direct one,
// without a trip through the global offset table.
#ifndef VETRO_INTERNAL_H
#define VETRO_INTERNAL_H

#if defined(__ELF__)
#define VETRO_INTERNAL_BEGIN _Pragma("GCC visibility push(hidden)")
#define VETRO_INTERNAL_END _Pragma("GCC visibility pop")
#else
#define VETRO_INTERNAL_BEGIN
#define VETRO_INTERNAL_END
#endif

#endif
