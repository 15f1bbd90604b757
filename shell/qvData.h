// A drawing object holding one value, an integer, a real or a text, filed with the drawing.
// It belongs to the product's shared code: other modules of the product write it, and this
// module carries the class so that it can read their drawings.
#pragma once

#include "db/dbmain.h"
#include "mfc/afxstr.h"
#include "rx/rxclass.h"

class CQVData : public AcDbObject {
public:
    static AcRxClass* desc();
    static CQVData* cast(const AcRxObject* object);
    AcRxClass* isA() const override;
    // Registers the class, or checks that the registered one is this module's (the host is
    // stopped on a mismatch). The second form passes the host's application-name callback.
    static void rxInit();
    static void rxInit(AppNameChangeFuncPtr appNameChange);
    // Removes the registered class.
    static void rxUninit();

    CQVData() = default;
    ~CQVData() override = default;

    void setInt(long value);
    void setReal(double value);
    void setString(const CString& value);
    // False, with nothing written, unless the value is of that kind.
    bool getInt(long& value) const;
    bool getReal(double& value) const;
    bool getString(CString& value) const;

    Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;
    Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;
    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
    Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;

private:
    bool bIsInt = false;
    Adesk::Int32 iValue = 0;
    bool bIsReal = false;
    double dValue = 0.0;
    bool bIsString = false;
    CString sValue;
};
