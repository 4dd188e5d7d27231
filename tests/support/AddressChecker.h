#pragma once
// Whether this test is built with the address checker (scripts/test --sanitize). Its allocator
// keeps freed memory in quarantine and ignores the heap's own settings, so resident-memory
// figures under it say nothing about the program.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUIV_UNDER_ASAN 1
#endif
#elif defined(__SANITIZE_ADDRESS__)
#define QUIV_UNDER_ASAN 1
#endif
#ifdef QUIV_UNDER_ASAN
constexpr bool kUnderAddressSanitizer = true;
#else
constexpr bool kUnderAddressSanitizer = false;
#endif
