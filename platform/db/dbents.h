// The platform's entity kinds, for code that uses several.
#pragma once

#include "db/dbarc.h"
#include "db/dbcircle.h"
#include "db/dbline.h"
