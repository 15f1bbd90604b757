// Where the download offers send the user, and whom to call. Values of the build.
#pragma once

#ifndef QV_COMPONENTS_URL
#define QV_COMPONENTS_URL L"https://downloads.velloran.example/QVComponents.exe"
#endif
#ifndef QV_DRIVER_FIX_URL
#define QV_DRIVER_FIX_URL L"https://downloads.velloran.example/QVDatabaseDrivers.exe"
#endif
#ifndef QV_DRIVER_FIX_FILE
#define QV_DRIVER_FIX_FILE L"QVDatabaseDrivers.exe"
#endif
#ifndef QV_SUPPORT_PHONE
#define QV_SUPPORT_PHONE L"(555) 010-0199"
#endif
