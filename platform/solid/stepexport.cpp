/*
 * Collects the bodies of a drawing's model-space entities into one STEP file, and reads such a
 * file back to count and measure what it holds. Entities are asked through SolidBodySource, so no
 * entity class is named here; the STEP work itself is done by qvocc::writeStep and readStep.
 */
#include "db/dbsymtb.h"
#include "solid/occtbody.h"
#include "solid/solidbodies.h"

#include <filesystem>

namespace {

std::string narrowPath(const std::wstring& path) {
    return std::filesystem::path(path).string();
}

} // namespace

bool acdbWriteSolidsAsStep(AcDbDatabase* database, const std::wstring& path, int& count,
                           std::wstring& error) {
    count = 0;
    if (database == nullptr) {
        error = L"there is no drawing";
        return false;
    }
    AcDbBlockTableRecord* space = nullptr;
    if (acdbOpenObject(space, database->modelSpaceId(), AcDb::kForRead) != Acad::eOk) {
        error = L"the model space cannot be read";
        return false;
    }
    SolidBodyList bodies;
    AcDbBlockTableRecordIterator* it = nullptr;
    if (space->newIterator(it) == Acad::eOk) {
        for (; !it->done(); it->step()) {
            AcDbEntity* entity = nullptr;
            if (it->getEntity(entity, AcDb::kForRead) != Acad::eOk) {
                // An entity that cannot be opened is left out and the export goes on.
                continue;
            }
            // A cross cast: an entity without the SolidBodySource interface gives null and is
            // passed over, but still has to be closed below.
            if (auto* source = dynamic_cast<const SolidBodySource*>(entity)) {
                source->collectSolidBodies(bodies);
            }
            entity->close();
        }
        delete it;
    }
    space->close();
    std::string why;
    if (!qvocc::writeStep(bodies.shapes, narrowPath(path), why)) {
        error = std::wstring(why.begin(), why.end());
        return false;
    }
    // Set only after the write succeeded; on the failure paths count stays 0.
    count = static_cast<int>(bodies.shapes.size());
    return true;
}

bool acdbCheckStepFile(const std::wstring& path, int& solids, int& validSolids, double* volume) {
    solids = 0;
    validSolids = 0;
    std::vector<TopoDS_Shape> bodies;
    if (!qvocc::readStep(narrowPath(path), bodies)) {
        return false;
    }
    solids = static_cast<int>(bodies.size());
    if (volume != nullptr) {
        *volume = 0.0;
    }
    for (const auto& body : bodies) {
        validSolids += qvocc::isValidSolid(body) ? 1 : 0;
        if (volume != nullptr) {
            *volume += qvocc::volume(body);
        }
    }
    return true;
}
