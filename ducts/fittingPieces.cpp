/*
 * Loads ducts for the fitting builders, checks that fitting lengths fit on them, and holds a
 * fitting's solids until all can enter the drawing together. A builder calls make for each solid,
 * shapes it, and then calls append once; whatever append has not handed over is deleted with the
 * FittingPieces object.
 */
#include "ducts/fittingPieces.h"

#include "companion/qvSolidInterface.h"
#include "db/dbsymtb.h"
#include "ducts/ductNetwork.h"
#include "ducts/solidGeometry.h"
#include "shell/drawingUtils.h"

#include <cwchar>

namespace {

// Lengths a fitting takes are compared with this slack, the rounding of points read back.
constexpr double kLengthSlack = 1e-6;

} // namespace

bool FittingDuct::shapeCode() const {
    return isRectangularShape(rec.SHAPE);
}

bool loadFittingDuct(long ixDuct, bool bConvert, FittingDuct& out) {
    if (ixDuct == 0 || !loadDuctSectionOutside(ixDuct, &out.rec, true)) {
        return false;
    }
    getDuctFrame(out.rec, out.frame, bConvert, true);
    out.rec.getStartPoint(out.start, out.frame, bConvert);
    out.rec.getEndPoint(out.end, out.frame, bConvert);
    return true;
}

bool nextDucts(long ixDuct, long& next1, long& next2, long& next3) {
    return getNextDucts(ixDuct, next1, next2, next3, true);
}

bool headFits(const FittingDuct& duct, double head) {
    long ixPrev = 0;
    const double tail = findPrevDuct(duct.rec.ixDuct, ixPrev) ? duct.rec.TAILLENGTH3D : 0.0;
    return head >= -kLengthSlack && head + tail <= duct.length() + kLengthSlack;
}

bool tailFits(const FittingDuct& duct, double tail) {
    return tail >= -kLengthSlack && tail <= duct.length() + kLengthSlack;
}

double leadingNumber(const CString& text) {
    const wchar_t* begin = text.GetString();
    wchar_t* end = nullptr;
    const double value = std::wcstod(begin, &end);
    return end == begin ? 0.0 : value;
}

FittingPieces::~FittingPieces() {
    for (auto& [solid, id] : m_pending) {
        delete solid;
    }
}

// The address of id is kept, so the caller's variable must outlive the append call.
qv_hvacSolid* FittingPieces::make(AcDbObjectId& id) {
    auto* solid = new qv_hvacSolid;
    m_pending.emplace_back(solid, &id);
    return solid;
}

bool FittingPieces::append() {
    AcDbDatabase* db = currentDatabase();
    AcDbBlockTable* blockTable = nullptr;
    if (db == nullptr || db->getBlockTable(blockTable, AcDb::kForRead) != Acad::eOk) {
        return false;
    }
    AcDbBlockTableRecord* model = nullptr;
    const Acad::ErrorStatus opened = blockTable->getAt(ACDB_MODEL_SPACE, model, AcDb::kForWrite);
    blockTable->close();
    if (opened != Acad::eOk) {
        return false;
    }
    std::vector<AcDbObjectId> appended;
    bool complete = true;
    for (auto& entry : m_pending) {
        AcDbObjectId id;
        if (model->appendAcDbEntity(id, entry.first) != Acad::eOk) {
            complete = false;
            // The solid that failed keeps its pointer in the list, so the destructor deletes it
            // along with those not yet tried.
            break;
        }
        entry.first->close();
        entry.first = nullptr; // the drawing's now
        appended.push_back(id);
    }
    model->close();
    if (!complete) {
        for (AcDbObjectId id : appended) {
            AcDbEntity* entity = nullptr;
            if (acdbOpenObject(entity, id, AcDb::kForWrite) == Acad::eOk) {
                entity->erase();
                entity->close();
            }
        }
        return false;
    }
    // Ids are written only once every append has succeeded, so callers never see one of an erased
    // solid.
    for (std::size_t i = 0; i < m_pending.size(); ++i) {
        *m_pending[i].second = appended[i];
    }
    m_pending.clear();
    return true;
}
