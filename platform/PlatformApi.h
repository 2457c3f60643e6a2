// PlatformApi.h: PLATFORM_API marks what the platform library offers the
// programs and modules that link it (the toolkit's classes and free functions,
// our extensions of platform.h, the text conversion), and nothing else.
//
// - Windows: platform.dll exports exactly what is marked (dllexport while it
//   is built, PLATFORM_BUILDING_DLL), and its users import it (dllimport);
//   everything else in the library, the compiler runtime's code included,
//   stays inside. tests/platform/PlatformExportsTest.cpp reads the export
//   table to hold it to that.
// - Linux: the marked declarations have default visibility, as the rest of
//   libplatform.so has (the Win32 functions of win32.h are its API too).
#pragma once

#if defined(_WIN32)
#if defined(PLATFORM_BUILDING_DLL)
#define PLATFORM_API __declspec(dllexport)
#else
#define PLATFORM_API __declspec(dllimport)
#endif
#else
#define PLATFORM_API __attribute__((visibility("default")))
#endif
