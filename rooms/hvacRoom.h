// The room outline entity. Until rooms are drawn and filed by this module, the class is
// registered so that drawings holding rooms keep them: a room read from a drawing stays the
// record it was read as (a proxy), written back unchanged.
#pragma once

#include "db/dbmain.h"

class hvacRoom : public AcDbEntity {
public:
    static AcRxClass* desc();
    static hvacRoom* cast(const AcRxObject* object);
    AcRxClass* isA() const override;
    static void rxInit();
    static void rxUninit();

    hvacRoom() = default;

    Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;
    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
};
