// ZERKALON_API marks what libzerkalon exports; everything else in the
// library is hidden, so only this API is its binary interface.
#pragma once

#if defined(ZERKALON_BUILDING_LIBRARY) || !defined(ZERKALON_STATIC)
#define ZERKALON_API __attribute__((visibility("default")))
#else
#define ZERKALON_API
#endif
