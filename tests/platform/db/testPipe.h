// A custom entity for the drawing-file tests: registered like a module's class (a
// pseudo-constructor, a DXF name, an application text), with versioned fields, so the
// class table, proxies and the CLASSES section have something of their own to keep.
#pragma once

#include "db/dbfiler.h"
#include "db/dbmain.h"
#include "rx/rxclass.h"

class TestPipe : public AcDbEntity {
public:
    static constexpr Adesk::Int32 kVersion = 2;
    // The version the next dwgOut writes, so a test can make a record "from the future".
    static Adesk::Int32& writtenVersion() {
        // One value shared by all pipes: a test that raises it has to set it back to kVersion, or
        // later writes carry the raised number too.
        static Adesk::Int32 version = kVersion;
        return version;
    }

    // Looked up at each call and null until rxInit has registered the class.
    static AcRxClass* desc() { return acrxClassNamed(L"TestPipe"); }
    static TestPipe* cast(const AcRxObject* object) {
        return dynamic_cast<TestPipe*>(const_cast<AcRxObject*>(object));
    }
    AcRxClass* isA() const override { return desc(); }
    static void rxInit() {
        // The check lets buildSample and the tests call this repeatedly without registering the
        // class twice.
        if (desc() == nullptr) {
            newAcRxClass(
                L"TestPipe", L"AcDbEntity", 25, 0, 1, []() -> AcRxObject* { return new TestPipe; },
                L"TESTPIPE", L"TestPipe|Product: drawing-file tests");
        }
    }
    static void rxUninit() { deleteAcRxClass(desc()); }

    double diameter = 0.0;
    std::wstring label;

    // dwgInFields reads in this same order: base fields, version, diameter, label. A new field
    // needs a change in both and a higher kVersion.
    Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override {
        Acad::ErrorStatus es = AcDbEntity::dwgOutFields(filer);
        if (es != Acad::eOk) {
            return es;
        }
        filer->writeInt32(writtenVersion());
        filer->writeDouble(diameter);
        filer->writeString(label.c_str());
        return filer->filerStatus();
    }
    Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override {
        Acad::ErrorStatus es = AcDbEntity::dwgInFields(filer);
        if (es != Acad::eOk) {
            return es;
        }
        Adesk::Int32 version = 0;
        if (filer->readInt32(&version) != Acad::eOk) {
            return filer->filerStatus();
        }
        // A record written as version 3 is refused here, since 3 > 2, before its own fields are
        // read, and the status asks for a proxy in its place.
        if (version > kVersion) {
            return Acad::eMakeMeProxy;
        }
        AcString text;
        filer->readDouble(&diameter);
        filer->readString(text);
        label = text.str();
        return filer->filerStatus();
    }
    Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override {
        Acad::ErrorStatus es = AcDbEntity::dxfOutFields(filer);
        if (es != Acad::eOk) {
            return es;
        }
        filer->writeString(AcDb::kDxfSubclass, L"TestPipe");
        // Writes kVersion itself, so raising writtenVersion() affects DWG output alone.
        filer->writeInt32(90, kVersion);
        filer->writeDouble(40, diameter);
        filer->writeString(1, label.c_str());
        return filer->filerStatus();
    }
    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override {
        Acad::ErrorStatus es = AcDbEntity::dxfInFields(filer);
        if (es != Acad::eOk) {
            return es;
        }
        if (!filer->atSubclassData(L"TestPipe")) {
            return Acad::eBadDxfSequence;
        }
        resbuf item;
        // Items are matched by group code and may come in any order; others, such as the version
        // under 90, are passed over.
        while (filer->readItem(&item) == Acad::eOk) {
            if (item.restype == 40) {
                diameter = item.resval.rreal;
            } else if (item.restype == 1) {
                label = item.resval.rstring;
            }
        }
        // Running out of items is how the loop normally ends, so that status is cleared and other
        // errors still reach the caller.
        if (filer->filerStatus() == Acad::eEndOfFile) {
            filer->resetFilerStatus();
        }
        return filer->filerStatus();
    }
};
