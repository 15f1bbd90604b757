// The module's entry: the messages the host sends (initialise, unload, a drawing was
// loaded) and the handlers behind them.
#pragma once

#include "rx/rxregsvc.h"

// The text shown in the load banner.
extern const wchar_t* const kVersionText;

int onInitApp(void* appId);
void onUnloadApp();
void onLoadDwg();
void updateMainFrameTitle();

// Runs the handling of one message so that no exception reaches the host: an MFC exception
// prints its message, any other the last system error; both answer kRetError.
int runEntryGuarded(int (*handler)(int message, void* appId), int message, void* appId);

extern "C" int acrxEntryPoint(int message, void* appId);
