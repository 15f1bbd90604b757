// Stands in for the host editor's command-line functions.
#pragma once

#include "lisp/adsdef.h"

int acutPrintf(const ACHAR* format, ...);
int acedTextScr();
int acedGraphScr();
int acedAlert(const ACHAR* message);
