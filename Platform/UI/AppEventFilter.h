#pragma once

// An event filter of the whole application sees every object an event goes to, the web engine's own
// among them. That library is built without run-time type information, so the undefined-behaviour
// checker's type check (vptr) cannot read those objects' types and reports any call on them as if
// they were no objects at all. Such a filter's eventFilter is marked with this: the type check stays
// off there only, every other check stays on.
#if defined(__clang__)
#define QUIV_FILTERS_EVERY_OBJECT __attribute__((no_sanitize("vptr")))
#else
#define QUIV_FILTERS_EVERY_OBJECT
#endif
