// The platform's entity kinds, for code that uses several.
#pragma once

#include "db/db2dpoly.h"
#include "db/dbarc.h"
#include "db/dbattdef.h"
#include "db/dbattrib.h"
#include "db/dbblockref.h"
#include "db/dbcircle.h"
#include "db/dbface.h"
#include "db/dbleader.h"
#include "db/dbline.h"
#include "db/dbmtext.h"
#include "db/dbpolyline.h"
#include "db/dbspline.h"
#include "db/dbtext.h"
