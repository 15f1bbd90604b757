/*
 * Moves duct data between three places: the settings kept in the current document's project,
 * QvDuctDbInfo records and rows of the project's duct table. A LISP reply is walked item by item,
 * and a table of keys decides which project member receives each value. Records are then built
 * from those settings or read from a row, and the saving functions go through one helper that
 * seeks the row, opens the edit, sets columns and updates. Making a record from the settings does
 * not ask LISP again, so refreshDuctSettings has to run first when current values matter.
 */
#include "shell/ductSettings.h"

#include "database/tblDuct.h"
#include "lisp/adslib.h"
#include "shell/hvacApp.h"
#include "shell/lispArgs.h"
#include "shell/productLisp.h"

#include <variant>

namespace {

// "Z1" sets both elevations: a duct drawn flat needs only one.
struct BothElevations {};

using SettingField = std::variant<SettingText hvacPerProjectData::*, double hvacPerProjectData::*,
                                  long hvacPerProjectData::*, BothElevations>;

// Ties a reply key to the project member it fills. The member's type selects the reader, so a new
// text, double or long setting needs one more row in kSettingKeys and no new code.
struct SettingKey {
    const wchar_t* key;
    SettingField field;
};

// The keys of the product's settings reply; each is read as its field's type (a long is
// truncated toward zero from a real).
const SettingKey kSettingKeys[] = {
    {L"SIZEFOR", &hvacPerProjectData::SIZEFOR},
    {L"SIZESHAPE", &hvacPerProjectData::SIZESHAPE},
    {L"SIZEVAL1", &hvacPerProjectData::SIZEVAL1},
    {L"SIZEVAL2", &hvacPerProjectData::SIZEVAL2},
    {L"SIZEMAX", &hvacPerProjectData::SIZEMAX},
    {L"DOUBLE_LINE", &hvacPerProjectData::DOUBLE_LINE},
    {L"LINING", &hvacPerProjectData::LINING},
    {L"dExteriorLining", &hvacPerProjectData::dExteriorLining},
    {L"OFFSET", &hvacPerProjectData::OFFSET},
    {L"VERTICALOFFSET", &hvacPerProjectData::VERTICALOFFSET},
    {L"AIRFLOW", &hvacPerProjectData::AIRFLOW},
    {L"MATERIAL", &hvacPerProjectData::MATERIAL},
    {L"WIDTH", &hvacPerProjectData::WIDTH},
    {L"DEPTH", &hvacPerProjectData::DEPTH},
    {L"SHAPE", &hvacPerProjectData::SHAPE},
    {L"Z1", BothElevations{}},
    {L"Z2", &hvacPerProjectData::Z2},
    {L"ixLayerSystem", &hvacPerProjectData::ixLayerSystem},
    {L"iHangerType", &hvacPerProjectData::iHangerType},
    {L"dHangerZ", &hvacPerProjectData::dHangerZ},
    {L"dHangerSize", &hvacPerProjectData::dHangerSize},
    {L"dHangerDepth", &hvacPerProjectData::dHangerDepth},
    {L"dHangerStartOffset", &hvacPerProjectData::dHangerStartOffset},
    {L"dHangerSpacing", &hvacPerProjectData::dHangerSpacing},
    {L"dHangerEndOffset", &hvacPerProjectData::dHangerEndOffset},
    {L"dHangerLeftExtension", &hvacPerProjectData::dHangerLeftExtension},
    {L"dHangerRightExtension", &hvacPerProjectData::dHangerRightExtension},
};

// Null when the application data, the current document's data or its project is missing; callers
// test for that before touching a setting.
hvacPerProjectData* currentProject() {
    hvacAppData* app = getAppData();
    hvacPerDocData* current = app ? app->getCurrentDocData() : nullptr;
    return current ? current->pHvacProject : nullptr;
}

tblDuct* currentDuctTable() {
    hvacAppData* app = getAppData();
    return app ? app->getTblDuct() : nullptr;
}

// Reads the value at the cursor into the setting; on failure the cursor stays on the value.
void readSetting(resbuf*& cursor, hvacPerProjectData& project, const SettingField& field) {
    // The visit picks the reader at compile time from the alternative held by field. The values
    // are read into locals first, so a failed read leaves the setting as it was.
    std::visit(
        [&](auto member) {
            using Member = decltype(member);
            // This case has to be split off with if constexpr, because BothElevations is not a
            // member pointer and project.*member would not compile for it. A Z1 of 10.5 gives Z1 =
            // 10.5 and Z2 = 10.5; a Z2 entry later in the reply then replaces Z2 alone.
            if constexpr (std::is_same_v<Member, BothElevations>) {
                double value = 0.0;
                if (lispReadNumber(cursor, value)) {
                    project.Z1 = value;
                    project.Z2 = value;
                }
            } else {
                using Value = std::remove_reference_t<decltype(project.*member)>;
                // project.*member is an lvalue, so its decltype is a reference; without
                // remove_reference_t above, neither comparison would match and text and doubles
                // would fall through to the integer reader.
                if constexpr (std::is_same_v<Value, SettingText>) {
                    CString text;
                    if (lispReadString(cursor, text)) {
                        project.*member = text;
                    }
                } else if constexpr (std::is_same_v<Value, double>) {
                    double value = 0.0;
                    if (lispReadNumber(cursor, value)) {
                        project.*member = value;
                    }
                } else {
                    long value = 0;
                    if (lispReadInt(cursor, value)) {
                        project.*member = value;
                    }
                }
            }
        },
        field);
}

// The comparison is case-sensitive, so the mixed-case keys such as dHangerZ must arrive spelled
// exactly as in the table. Null for an unknown key, which the caller skips.
const SettingKey* findSettingKey(const wchar_t* key) {
    for (const SettingKey& entry : kSettingKeys) {
        if (CString(entry.key) == key) {
            return &entry;
        }
    }
    return nullptr;
}

// Seeks the row, sets its columns and writes them; false without the table or the row.
template <class SetColumns> bool editDuctRow(long ixDuct, SetColumns setColumns) {
    // Seek makes the row current, and the edit that follows works on that row, so nothing may move
    // the table between here and Update. setColumns runs once at most, and not at all when the row
    // is missing.
    tblDuct* table = currentDuctTable();
    if (!table || !table->Seek(ixDuct)) {
        return false;
    }
    table->BeginEdit();
    setColumns(*table);
    table->Update();
    return true;
}

} // namespace

bool refreshDuctSettings() {
    hvacPerProjectData* project = currentProject();
    if (!project) {
        return false;
    }
    ProductLispCall call = callDuctGetSettings();
    resbuf* reply = call.reply();
    // An empty answer and nil both end here, before a setting is touched. Past this point the
    // result is true even if no key matches, and settings absent from the reply keep their old
    // values.
    if (!reply || reply->restype == RTNIL) {
        return false;
    }
    for (resbuf* cursor = reply; cursor;) {
        // Strings are taken as possible keys; list markers and other items between them are
        // stepped over.
        if (cursor->restype != RTSTR) {
            cursor = cursor->rbnext;
            continue;
        }
        const SettingKey* entry = findSettingKey(cursor->resval.rstring);
        // The key is passed before its value is read, so each round moves on by at least one item
        // and the walk ends even when a read fails. A value left unread is then looked at as a
        // possible key in the next round.
        cursor = cursor->rbnext;
        // A dot marker between key and value is optional: WIDTH, dot, 12.0 and WIDTH, 12.0 both
        // set WIDTH to 12.0.
        if (cursor && cursor->restype == RTDOTE) {
            cursor = cursor->rbnext;
        }
        // The cursor is null when the key was the last item of the chain.
        if (entry && cursor) {
            readSetting(cursor, *project, entry->field);
        }
    }
    return true;
}

// Without a project the record stays at its defaults. Fields with no counterpart here, such as the
// fitting, damper and flow ones, keep their defaults in any case, and saving such a record writes
// the fitting and damper defaults into the row.
QvDuctDbInfo makeDuctDbInfoFromSettings() {
    QvDuctDbInfo info;
    const hvacPerProjectData* project = currentProject();
    if (!project) {
        return info;
    }
    info.MATERIAL = project->MATERIAL.c_str();
    info.SHAPE = project->SHAPE.c_str();
    info.OFFSET = project->OFFSET.c_str();
    info.VERTICALOFFSET = project->VERTICALOFFSET.c_str();
    info.ixLayerSystem = project->ixLayerSystem;
    info.AIRFLOW = project->AIRFLOW.c_str();
    info.DOUBLE_LINE = project->DOUBLE_LINE.c_str();
    info.LINING = project->LINING;
    info.dExteriorLining = project->dExteriorLining;
    info.WIDTH = project->WIDTH;
    info.DEPTH = project->DEPTH;
    info.SIZEFOR = project->SIZEFOR.c_str();
    info.SIZESHAPE = project->SIZESHAPE.c_str();
    info.SIZEVAL1 = project->SIZEVAL1;
    info.SIZEVAL2 = project->SIZEVAL2;
    info.SIZEVAL3 = project->SIZEVAL3;
    info.SIZEMAX = project->SIZEMAX;
    info.Z1 = project->Z1;
    info.Z2 = project->Z2;
    info.dHangerZ = project->dHangerZ;
    info.dHangerSize = project->dHangerSize;
    info.dHangerDepth = project->dHangerDepth;
    info.dHangerStartOffset = project->dHangerStartOffset;
    info.dHangerSpacing = project->dHangerSpacing;
    info.dHangerEndOffset = project->dHangerEndOffset;
    info.dHangerLeftExtension = project->dHangerLeftExtension;
    info.dHangerRightExtension = project->dHangerRightExtension;
    info.iHangerType = project->iHangerType;
    return info;
}

QvDuctDbInfo loadDuctDbInfo(long ixDuct) {
    tblDuct* table = currentDuctTable();
    if (!table) {
        return makeDuctDbInfoFromSettings();
    }
    // GetDuctDbInfo takes no key and reads the row the table stands on, so Seek must succeed
    // first. A caller cannot tell a missing row from a row of default values by the record alone.
    return table->Seek(ixDuct) ? table->GetDuctDbInfo() : QvDuctDbInfo();
}

// Passes false, so the row's CFM, PDROPLOCK and CFMDIVERSITY survive whatever the record holds in
// them.
bool saveDuctDbInfo(long ixDuct, QvDuctDbInfo info) {
    return saveDuctDbInfoEx(ixDuct, std::move(info), false);
}

bool saveDuctDbInfoEx(long ixDuct, QvDuctDbInfo info, bool bFlowColumns) {
    // The key, the plan coordinates, the label, the drawings, the pressures and lengths and
    // the alignment numbers belong to the drawn duct and are never written from a record.
    return editDuctRow(ixDuct, [&](tblDuct& t) {
        // These columns are written unconditionally, so the record must be complete: to change a
        // few values, load it with loadDuctDbInfo, alter it and save it back. A half-filled record
        // overwrites the rest with its defaults.
        t.SetixLayerSystem(info.ixLayerSystem);
        t.SetAIRFLOW(info.AIRFLOW);
        t.SetLINING(info.LINING);
        t.SetdExteriorLining(info.dExteriorLining);
        t.SetSHAPE(info.SHAPE);
        t.SetOFFSET(info.OFFSET);
        t.SetVERTICALOFFSET(info.VERTICALOFFSET);
        t.SetWIDTH(info.WIDTH);
        t.SetDEPTH(info.DEPTH);
        t.SetZ1(info.Z1);
        t.SetZ2(info.Z2);
        t.SetMATERIAL(info.MATERIAL);
        t.SetDOUBLE_LINE(info.DOUBLE_LINE);
        t.SetSIZEFOR(info.SIZEFOR);
        t.SetSIZESHAPE(info.SIZESHAPE);
        t.SetSIZEVAL1(info.SIZEVAL1);
        t.SetSIZEVAL2(info.SIZEVAL2);
        t.SetSIZEVAL3(info.SIZEVAL3);
        t.SetSIZEMAX(info.SIZEMAX);
        t.SetFITTING(info.FITTING);
        t.SetFIT1(info.FIT1);
        t.SetFIT2(info.FIT2);
        t.SetFIT3(info.FIT3);
        t.SetFIT4(info.FIT4);
        t.SetDAMPERLOCATION(info.DAMPERLOCATION);
        t.SetDAMPERTYPE(info.DAMPERTYPE);
        t.SetiHangerType(info.iHangerType);
        t.SetdHangerEndOffset(info.dHangerEndOffset);
        t.SetdHangerSize(info.dHangerSize);
        t.SetdHangerDepth(info.dHangerDepth);
        t.SetdHangerSpacing(info.dHangerSpacing);
        t.SetdHangerStartOffset(info.dHangerStartOffset);
        t.SetdHangerLeftExtension(info.dHangerLeftExtension);
        t.SetdHangerRightExtension(info.dHangerRightExtension);
        t.SetdHangerZ(info.dHangerZ);
        if (bFlowColumns) {
            t.SetCFM(info.CFM);
            t.SetPDROPLOCK(info.PDROPLOCK);
            t.SetCFMDIVERSITY(info.CFMDIVERSITY);
        }
    });
}

// Type and location are reset within one edit, so the row is not updated with one of them cleared
// and the other still set.
bool clearDuctDamper(long ixDuct) {
    return editDuctRow(ixDuct, [](tblDuct& t) {
        t.SetDAMPERTYPE(0);
        t.SetDAMPERLOCATION(0.0);
    });
}

// Changes a single column and needs no loaded record. Capturing sizeFor by reference is sound
// because editDuctRow runs the lambda before it returns.
bool setDuctSizeFor(long ixDuct, CString sizeFor) {
    return editDuctRow(ixDuct, [&](tblDuct& t) { t.SetSIZEFOR(sizeFor); });
}
