#include "rooms/hvacRoom.h"

#include "shell/classRegistration.h"

namespace {

AcRxClass* roomClass = nullptr;

const ModuleClassInfo kRoomClassInfo = {
    .name = L"hvacRoom",
    .dwgVersion = 1,
    .maintenanceVersion = 1,
    // A proxy of a room may be erased and nothing else.
    .proxyFlags = 1,
    .dxfName = L"QV_HVACROOM",
    .appName = L"HVAC Room|Velloran Software|www.velloran.example",
};

AcRxObject* makeRoom() {
    return new hvacRoom;
}

} // namespace

AcRxClass* hvacRoom::desc() {
    return moduleClassDesc(roomClass, kRoomClassInfo.name);
}

hvacRoom* hvacRoom::cast(const AcRxObject* object) {
    return castToModuleClass<hvacRoom>(object);
}

AcRxClass* hvacRoom::isA() const {
    return desc();
}

void hvacRoom::rxInit() {
    registerModuleClass(roomClass, kRoomClassInfo, AcDbEntity::desc(), makeRoom);
}

void hvacRoom::rxUninit() {
    deleteModuleClass(roomClass);
}

// The room's own fields are not read yet: the record is kept whole as a proxy instead.
Acad::ErrorStatus hvacRoom::dwgInFields(AcDbDwgFiler* filer) {
    Acad::ErrorStatus es = AcDbEntity::dwgInFields(filer);
    return es != Acad::eOk ? es : Acad::eMakeMeProxy;
}

Acad::ErrorStatus hvacRoom::dxfInFields(AcDbDxfFiler* filer) {
    Acad::ErrorStatus es = AcDbEntity::dxfInFields(filer);
    return es != Acad::eOk ? es : Acad::eMakeMeProxy;
}
