// The HVAC module's project record: the shared project part, the record objects of the six
// HVAC tables, the duct settings for the next duct drawn and the metric flag.
#pragma once

#include "database/qvPerProjectData.h"

#include <cstddef>

class tblDuct;
class tblDiffL;
class tblDiffS;
class tblDwgDiff;
class tblLoadRoomCooling;
class tblLoadRoomHeating;

// A text setting: at most kCapacity - 1 characters; a longer value is cut there.
class SettingText {
public:
    static constexpr std::size_t kCapacity = 20;
    SettingText() = default;
    SettingText(const wchar_t* text) { *this = text; }
    SettingText& operator=(const wchar_t* text);
    operator const wchar_t*() const { return m_text; }
    const wchar_t* c_str() const { return m_text; }

private:
    wchar_t m_text[kCapacity] = {};
};

class hvacPerProjectData : public qvPerProjectData {
public:
    hvacPerProjectData();
    explicit hvacPerProjectData(const CString& folder);
    ~hvacPerProjectData();

    void setDefaults();
    // Makes the missing HVAC record objects on an open connection; false without the
    // application object or without a connection object.
    bool createRecords(bool bPrint);
    void releaseRecords();

    tblDuct* pTblDuct = nullptr;
    tblDiffL* pTblDiffL = nullptr;
    tblDiffS* pTblDiffS = nullptr;
    tblDwgDiff* pTblDwgDiff = nullptr;
    tblLoadRoomCooling* pTblLoadRoomCooling = nullptr;
    tblLoadRoomHeating* pTblLoadRoomHeating = nullptr;

    // The duct the user would draw next when no neighbouring duct supplies the data.
    SettingText MATERIAL;
    SettingText SHAPE;
    SettingText OFFSET;
    SettingText VERTICALOFFSET;
    long ixLayerSystem = 0;
    SettingText AIRFLOW;
    SettingText DOUBLE_LINE;
    double LINING = 0.0;
    double dExteriorLining = 0.0;
    double WIDTH = 0.0;
    double DEPTH = 0.0;
    SettingText SIZEFOR;
    SettingText SIZESHAPE;
    double SIZEVAL1 = 0.0;
    double SIZEVAL2 = 0.0;
    double SIZEVAL3 = 0.0;
    long SIZEMAX = 0;
    double Z1 = 0.0;
    double Z2 = 0.0;
    double dHangerZ = 0.0;
    double dHangerSize = 0.0;
    double dHangerDepth = 0.0;
    double dHangerStartOffset = 0.0;
    double dHangerSpacing = 0.0;
    double dHangerEndOffset = 0.0;
    double dHangerLeftExtension = 0.0;
    double dHangerRightExtension = 0.0;
    long iHangerType = 0;

    // While set, diffuser sizes come out in millimetres.
    bool bIsMetric = false;
};

// The body of qv_hvac-setIsMetric.
int lispSetIsMetric();
