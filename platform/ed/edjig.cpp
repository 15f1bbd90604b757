/*
 * Runs a drag as a pull loop: drag() calls the jig's sampler(), which takes queue events through
 * one of the acquire calls, and a fresh sample leads to update() and a recording of the entity.
 * All the acquire calls end in acquire(), which turns an event into a point, distance, angle,
 * keyword or status. The two sides share m_final, set by acquire() when the sample is a pick or
 * typed value and read by drag() to stop. append() is separate and stores the entity once the
 * caller wants to keep it.
 */
#include "ed/edjig.h"

#include "db/dbsymtb.h"
#include "ed/aced.h"
#include "ed/edinput.h"
#include "ed/hostvars.h"
#include "gi/girecorder.h"

#include <cmath>
#include <cwchar>
#include <sstream>
#include <vector>

namespace {

// Stops at the first word starting with "_", where the global names begin: "eXit Undo _Exit Undo"
// gives eXit and Undo. The order matters, since a name's position selects its kKWn.
std::vector<std::wstring> localKeywords(const std::wstring& list) {
    std::vector<std::wstring> names;
    std::wistringstream words(list);
    std::wstring word;
    while (words >> word && word[0] != L'_') {
        names.push_back(word);
    }
    return names;
}

// The answer taken, after the prompt (the terminal shows what is typed on it itself).
void echo(const EdInputEvent& event) {
    if (!event.typedOnTerminal) {
        acutPrintf(L"%ls", event.text.c_str());
    }
}

} // namespace

AcEdJig::DragStatus AcEdJig::drag() {
    m_draws = 0;
    m_final = false;
    // Keeps the first sample from being compared with a point left by an earlier drag.
    m_started = false;
    if (!m_prompt.empty()) {
        acutPrintf(L"%ls", m_prompt.c_str());
    }
    for (;;) {
        DragStatus status = sampler();
        if (status == kNormal) {
            update();
            // The answer of update() is not looked at, and a null entity only skips the drawing.
            // The recorder lives for one pass, so just the count remains.
            if (AcDbEntity* shown = entity()) {
                GiRecorder recorder;
                recorder.setDragging(true);
                recorder.record(shown);
                ++m_draws;
            }
            if (m_final) {
                return kNormal;
            }
            continue;
        }
        if (status == kNoChange) {
            if (m_final) {
                return kNormal; // picked where the cursor already was
            }
            continue;
        }
        // Cancel, Enter, keywords and other text end the drag without update(), so the entity
        // stays as the last sample left it.
        return status;
    }
}

// Loops until an event gives a status; refused events are dropped without returning to sampler().
// kPoint writes only point, the other wants only value, so the unused pointer may be null.
AcEdJig::DragStatus AcEdJig::acquire(Want want, const AcGePoint3d* base, AcGePoint3d* point,
                                     double* value) {
    EdInputQueue& queue = EdInputQueue::instance();
    for (;;) {
        EdInputEvent event;
        if (!queue.next(event) || event.kind == EdInputEvent::kEscape) {
            if (!(m_controls & kDontEchoCancelForCtrlC)) {
                acutPrintf(L"*Cancel*\n");
            }
            return kCancel;
        }
        if (event.kind == EdInputEvent::kEnter) {
            if (m_controls & kNullResponseAccepted) {
                return kNull;
            }
            continue;
        }
        AcGePoint3d p;
        bool final = event.kind != EdInputEvent::kMove;
        if (event.kind == EdInputEvent::kText) {
            std::wstring text = event.text;
            std::vector<std::wstring> names = localKeywords(m_keywords);
            std::wstring keyword = edMatchKeyword(m_keywords, text);
            // Limited to nine names because the statuses end at kKW9; the second name answers
            // kKW2.
            for (size_t i = 0; i < names.size() && i < 9 && !keyword.empty(); ++i) {
                if (keyword == names[i] || edMatchKeyword(names[i], keyword) == names[i]) {
                    m_input = keyword;
                    echo(event);
                    return static_cast<DragStatus>(kKW1 + static_cast<int>(i));
                }
            }
            wchar_t* end = nullptr;
            double number = std::wcstod(text.c_str(), &end);
            // The whole text must be a number: "12" passes, "12abc" goes on to the point test. An
            // angle of 90 is stored as about 1.5708.
            if (want != Want::kPoint && !text.empty() && end != nullptr && *end == 0) {
                if (want == Want::kAngle) {
                    number = number * M_PI / 180.0;
                }
                if (((m_controls & kNoZeroResponseAccepted) && number == 0.0) ||
                    ((m_controls & kNoNegativeResponseAccepted) && number < 0.0)) {
                    continue;
                }
                *value = number;
                m_final = true;
                m_lastValue = number;
                echo(event);
                return kNormal;
            }
            if (!edParsePoint(text, p)) {
                if (m_controls & kAcceptOtherInputString) {
                    m_input = text;
                    return kOther;
                }
                acutPrintf(L"\nInvalid input.%ls", m_prompt.c_str());
                continue;
            }
        } else {
            p = event.point;
            bool ortho = (m_controls & kGovernedByOrthoMode) && !(m_controls & kNoOrthoMode) &&
                         HostSessionVariables::instance().orthoMode != 0 && base != nullptr;
            if (ortho) {
                // The larger offset wins and a tie keeps x: from base 0,0 a pick at 5,3 becomes
                // 5,0.
                if (std::fabs(p.x - base->x) >= std::fabs(p.y - base->y)) {
                    p.y = base->y;
                } else {
                    p.x = base->x;
                }
            }
        }
        if (!(m_controls & kAccept3dCoordinates) && base != nullptr) {
            p.z = base->z;
        }
        m_final = final;
        if (final) {
            echo(event);
            if (!(m_controls & kDontUpdateLastPoint)) {
                queue.setLastPoint(p);
            }
        }
        // A pick on the last cursor position counts as unchanged, yet the result is still written
        // below and m_final still ends the drag.
        bool same = m_started && p.isEqualTo(m_lastSample);
        m_started = true;
        m_lastSample = p;
        if (want == Want::kPoint) {
            *point = p;
        } else {
            AcGePoint3d from = base ? *base : queue.lastPoint();
            AcGeVector3d d = p - from;
            double measured = want == Want::kAngle ? std::atan2(d.y, d.x) : d.length();
            // atan2 answers negative angles below the x axis; straight down turns from -pi/2 into
            // 3*pi/2.
            if (want == Want::kAngle && measured < 0) {
                measured += 2 * M_PI;
            }
            *value = measured;
            m_lastValue = measured;
        }
        return same ? kNoChange : kNormal;
    }
}

// With no base, ortho has no effect and z stays as given.
AcEdJig::DragStatus AcEdJig::acquirePoint(AcGePoint3d& point) {
    return acquire(Want::kPoint, nullptr, &point, nullptr);
}
AcEdJig::DragStatus AcEdJig::acquirePoint(AcGePoint3d& point, const AcGePoint3d& basePoint) {
    return acquire(Want::kPoint, &basePoint, &point, nullptr);
}
AcEdJig::DragStatus AcEdJig::acquireDist(double& distance) {
    return acquire(Want::kDistance, nullptr, nullptr, &distance);
}
AcEdJig::DragStatus AcEdJig::acquireDist(double& distance, const AcGePoint3d& basePoint) {
    return acquire(Want::kDistance, &basePoint, nullptr, &distance);
}
AcEdJig::DragStatus AcEdJig::acquireAngle(double& angle) {
    return acquire(Want::kAngle, nullptr, nullptr, &angle);
}
AcEdJig::DragStatus AcEdJig::acquireAngle(double& angle, const AcGePoint3d& basePoint) {
    return acquire(Want::kAngle, &basePoint, nullptr, &angle);
}

// Answers a null id when there is no database or entity, or the entity is already in a database.
AcDbObjectId AcEdJig::append() {
    AcDbDatabase* db = acdbHostApplicationServices()->workingDatabase();
    AcDbEntity* made = entity();
    AcDbObjectId id;
    if (db == nullptr || made == nullptr || made->isDatabaseResident()) {
        return id;
    }
    AcDbBlockTableRecord* space = nullptr;
    if (acdbOpenObject(space, db->modelSpaceId(), AcDb::kForWrite) != Acad::eOk) {
        return id;
    }
    if (space->appendAcDbEntity(id, made) == Acad::eOk) {
        // Once appended the database owns the entity, which is still open; closing it lets others
        // open it. If appending fails it stays with the jig.
        made->close();
    }
    space->close();
    return id;
}
