/*
 * Implements a database object that stores one value as an integer, a real or a text, with three
 * flags telling which kind is valid. The setters raise one flag and clear the other two, and each
 * getter answers only when its own flag is set. All three values and flags are filed whatever the
 * kind, so dwgInFields and dwgOutFields must keep the same field order. The runtime class
 * descriptor is cached in one static pointer shared by registration, lookup and removal.
 */
#include "shell/qvData.h"

#include "db/dbfiler.h"
#include "rx/rxdict.h"

#include <cstdlib>

namespace {

// Registration, lookup and removal go by this name, and drawings record it with the DXF name, so a
// change to either cuts the link to objects already filed.
constexpr const wchar_t* kClassName = L"CQVData";
constexpr const wchar_t* kParentName = L"AcDbObject";
constexpr const wchar_t* kDxfName = L"QV_DATA";
constexpr const wchar_t* kAppName = L"Velloran Data|Company: Velloran Software";
constexpr int kDwgVersion = 1;
constexpr int kMaintenanceVersion = 1;
constexpr int kProxyFlags = 1;
constexpr Adesk::Int32 kFiledVersion = 1;

AcRxClass* gpCQVDataDesc = nullptr;

AcRxObject* makeCQVData() {
    return new CQVData;
}

} // namespace

AcRxClass* CQVData::desc() {
    // Looked up by name on first use, so it also finds a class that was registered elsewhere. A
    // failed lookup leaves null and is tried again next time.
    if (!gpCQVDataDesc) {
        gpCQVDataDesc = acrxClassNamed(kClassName);
    }
    return gpCQVDataDesc;
}

CQVData* CQVData::cast(const AcRxObject* object) {
    if (!object) {
        return nullptr;
    }
    AcRxClass* cls = desc();
    // The runtime class test needs both descriptors. While the class is not registered, desc() and
    // therefore isA() give null, and the C++ type decides instead.
    if (cls && object->isA()) {
        return object->isKindOf(cls) ? static_cast<CQVData*>(const_cast<AcRxObject*>(object))
                                     : nullptr;
    }
    return dynamic_cast<CQVData*>(const_cast<AcRxObject*>(object));
}

AcRxClass* CQVData::isA() const {
    return desc();
}

void CQVData::rxInit() {
    rxInit(nullptr);
}

void CQVData::rxInit(AppNameChangeFuncPtr appNameChange) {
    if (gpCQVDataDesc) {
        AcRxClass* registered = acrxClassNamed(kClassName);
        // With a cached descriptor there are three cases: the same class is still registered and
        // nothing is done, a different one stops the host, or none is registered and it is
        // registered anew below.
        if (registered == gpCQVDataDesc) {
            return;
        }
        if (registered) {
            acrx_abort(L"Class mismatch");
        }
    }
    gpCQVDataDesc = newAcRxClass(kClassName, kParentName, kDwgVersion, kMaintenanceVersion,
                                 kProxyFlags, makeCQVData, kDxfName, kAppName, appNameChange);
}

void CQVData::rxUninit() {
    deleteAcRxClass(acrxClassNamed(kClassName));
    // Cleared so that desc() does not hand out a deleted descriptor and a later rxInit registers
    // again.
    gpCQVDataDesc = nullptr;
}

// Only the flags say which value counts; a real or text set earlier stays in its field and is
// still filed.
void CQVData::setInt(long value) {
    assertWriteEnabled();
    bIsInt = true;
    bIsReal = false;
    bIsString = false;
    // A long is 32 bits where the drawings are written.
    iValue = static_cast<Adesk::Int32>(value);
}

void CQVData::setReal(double value) {
    assertWriteEnabled();
    bIsInt = false;
    bIsReal = true;
    bIsString = false;
    dValue = value;
}

void CQVData::setString(const CString& value) {
    assertWriteEnabled();
    bIsInt = false;
    bIsReal = false;
    bIsString = true;
    sValue = value;
}

bool CQVData::getInt(long& value) const {
    assertReadEnabled();
    // A new object has no flag set, so all three getters return false until a setter or
    // dwgInFields has run.
    if (!bIsInt) {
        return false;
    }
    value = iValue;
    return true;
}

bool CQVData::getReal(double& value) const {
    assertReadEnabled();
    if (!bIsReal) {
        return false;
    }
    value = dValue;
    return true;
}

bool CQVData::getString(CString& value) const {
    assertReadEnabled();
    if (!bIsString) {
        return false;
    }
    value = sValue;
    return true;
}

Acad::ErrorStatus CQVData::dwgInFields(AcDbDwgFiler* filer) {
    assertWriteEnabled();
    Acad::ErrorStatus es = AcDbObject::dwgInFields(filer);
    if (es != Acad::eOk) {
        return es;
    }
    // Every version so far files the same fields, so the number is read but not tested.
    Adesk::Int32 version = 0;
    // The chain stops at the first failed read and es keeps its error; fields read before that
    // keep their new values.
    if ((es = filer->readInt32(&version)) != Acad::eOk ||
        (es = filer->readBool(&bIsInt)) != Acad::eOk ||
        (es = filer->readInt32(&iValue)) != Acad::eOk ||
        (es = filer->readBool(&bIsReal)) != Acad::eOk ||
        (es = filer->readDouble(&dValue)) != Acad::eOk ||
        (es = filer->readBool(&bIsString)) != Acad::eOk) {
        return es;
    }
    ACHAR* text = nullptr;
    if ((es = filer->readString(&text)) != Acad::eOk) {
        return es;
    }
    // The filer allocates the string and the caller frees it, so it is copied into the member
    // first.
    sValue = text;
    std::free(text);
    return Acad::eOk;
}

Acad::ErrorStatus CQVData::dwgOutFields(AcDbDwgFiler* filer) const {
    assertReadEnabled();
    Acad::ErrorStatus es = AcDbObject::dwgOutFields(filer);
    if (es != Acad::eOk) {
        return es;
    }
    if ((es = filer->writeInt32(kFiledVersion)) != Acad::eOk ||
        (es = filer->writeBool(bIsInt)) != Acad::eOk ||
        (es = filer->writeInt32(iValue)) != Acad::eOk ||
        (es = filer->writeBool(bIsReal)) != Acad::eOk ||
        (es = filer->writeDouble(dValue)) != Acad::eOk ||
        (es = filer->writeBool(bIsString)) != Acad::eOk) {
        return es;
    }
    return filer->writeString(static_cast<const ACHAR*>(sValue));
}

// The value itself is not part of DXF.
Acad::ErrorStatus CQVData::dxfInFields(AcDbDxfFiler* filer) {
    // An object newly created from DXF therefore has no kind set.
    assertWriteEnabled();
    return AcDbObject::dxfInFields(filer);
}

Acad::ErrorStatus CQVData::dxfOutFields(AcDbDxfFiler* filer) const {
    assertReadEnabled();
    return AcDbObject::dxfOutFields(filer);
}
