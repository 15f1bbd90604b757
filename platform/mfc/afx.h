// The MFC stand-in as one header: strings, collections, exceptions, variants, the tree
// control model, the database engine start and the UI service.
#pragma once

#include "mfc/afxcoll.h"
#include "mfc/afxdaostate.h"
#include "mfc/afxexcept.h"
#include "mfc/afxobject.h"
#include "mfc/afxstr.h"
#include "mfc/afxtree.h"
#include "mfc/afxtypes.h"
#include "mfc/oleauto.h"
#include "mfc/uiservice.h"
