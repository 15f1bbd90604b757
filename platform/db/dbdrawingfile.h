// Stands in for the host's drawing files: the native drawing file (this host's own binary
// format) and DXF. The readers and writers are AcDbDatabase::readDwgFile, save, saveAs,
// readDxfFile and dxfOut; this header holds what they share with their callers.
//
// The native file: the magic text kNativeDrawingMagic and the format version, then framed
// blocks (length, CRC-32 of the contents, contents): the header values, the class table
// (per class its name, DXF name, application text, proxy flags, versions and whether it is
// an entity), then one block per object (class index, handle, owner handle, the items its
// dwgOutFields wrote, each tagged with its type). Handles stand in for object ids.
#pragma once

#include "db/dbmain.h"

#include <string>

constexpr char kNativeDrawingMagic[] = "QVDRAWG\n"; // 8 bytes in the file
constexpr Adesk::UInt32 kNativeDrawingFormat = 1;

// The one-line message of the last failed read or write of a drawing file, naming the file
// and the place ("plan.dwg: record 12 (handle 3F) at byte 4711: ..."); empty after a success.
const ACHAR* acdbDrawingFileMessage();
// Notes of the last successful read that did not stop it (DXF entities of kinds this host
// does not know, which are left out); empty when there are none.
const ACHAR* acdbDrawingFileNotes();
// Keeps a failure of a caller of the drawing files (the document manager) as the message;
// answers the status.
Acad::ErrorStatus acdbDrawingFileFailure(Acad::ErrorStatus status, const std::wstring& message);

// Fault seam for tests: writes of drawing files fail once this many bytes have gone into the
// new file, as on a full disk (negative: no fault, the default).
void acdbSetDrawingWriteFault(long long failAfterBytes);

// Objects of the platform's classes (which have no pseudo-constructor) are made by class name
// when a file is read; each class registers how.
typedef AcDbObject* (*AcDbObjectFactory)();
void acdbRegisterObjectFactory(const ACHAR* className, AcDbObjectFactory factory);
// A new object of the class: its pseudo-constructor, else its registered factory; null when
// it has neither or makes no database object.
AcDbObject* acdbCreateObjectOf(const AcRxClass* cls);
// A module's own class (registered with newAcRxClass and a pseudo-constructor), as opposed
// to one of the platform's.
bool acdbIsCustomClass(const AcRxClass* cls);

// Registers the factory of a platform class once, at load time.
#define QV_DB_OBJECT_FACTORY(CLASS_NAME)                                                           \
    namespace {                                                                                    \
    const bool kFactory##CLASS_NAME = [] {                                                         \
        acdbRegisterObjectFactory(QV_RX_WIDEN(#CLASS_NAME),                                        \
                                  []() -> AcDbObject* { return new CLASS_NAME; });                 \
        return true;                                                                               \
    }();                                                                                           \
    }
