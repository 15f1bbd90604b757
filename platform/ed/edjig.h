// Stands in for the host's drag sequence (AcEdJig): while the user moves the cursor the host
// asks the jig to sample the input, update its entity and draws the entity, once for every
// input event; the sequence ends with a pick, Enter, Esc or a keyword. Here the events come
// from the input queue (ed/edinput.h): "move" events are cursor moves, a point is the pick.
#pragma once

#include "ge/gepnt.h"
#include "rx/acstring.h"

#include <string>

class AcDbEntity;
class AcDbDatabase;
class AcDbObjectId;

class AcEdJig {
public:
    enum DragStatus {
        kModeless = -17,
        kNoChange = -6,
        kCancel = -4,
        kOther = -3,
        kNull = -1,
        kNormal = 0,
        kKW1,
        kKW2,
        kKW3,
        kKW4,
        kKW5,
        kKW6,
        kKW7,
        kKW8,
        kKW9,
    };
    enum UserInputControls {
        kGovernedByOrthoMode = 0x0001,
        kNullResponseAccepted = 0x0002,
        kDontEchoCancelForCtrlC = 0x0004,
        kDontUpdateLastPoint = 0x0008,
        kNoDwgLimitsChecking = 0x0010,
        kNoZeroResponseAccepted = 0x0020,
        kNoNegativeResponseAccepted = 0x0040,
        kAccept3dCoordinates = 0x0080,
        kAcceptMouseUpAsPoint = 0x0100,
        kAnyBlankTerminatesInput = 0x0200,
        kInitialBlankTerminatesInput = 0x0400,
        kAcceptOtherInputString = 0x0800,
        kGovernedByUCSDetect = 0x1000,
        kNoOrthoMode = 0x2000,
    };
    enum CursorType {
        kNoSpecialCursor = -1,
        kCrosshair = 0,
        kRectCursor,
        kRubberBand,
        kNotRotated,
        kTargetBox,
        kRotatedCrosshair,
        kCrosshairNoRotate,
        kInvisible,
        kEntitySelect,
        kParallelogram,
        kEntitySelectNoPersp,
        kPkfirstOrGrips,
        kCrosshairDashed,
    };

    AcEdJig() = default;
    virtual ~AcEdJig() = default;

    // Runs the sequence: for every event sampler(), then, unless it answered kNoChange,
    // update() and the entity drawn. Answers the status that ended it: kNormal for a pick
    // (or a typed value), kNull for Enter (when accepted), kCancel for Esc or no more input,
    // kKW1... for the keywords of the keyword list, kOther for other text when accepted.
    DragStatus drag();
    virtual DragStatus sampler() = 0;
    virtual bool update() = 0;
    virtual AcDbEntity* entity() const = 0;
    // Adds entity() to the working database's model space; its id, or null.
    AcDbObjectId append();

    // For sampler(): the point (or distance, angle) of the next event.
    DragStatus acquirePoint(AcGePoint3d& point);
    DragStatus acquirePoint(AcGePoint3d& point, const AcGePoint3d& basePoint);
    DragStatus acquireDist(double& distance);
    DragStatus acquireDist(double& distance, const AcGePoint3d& basePoint);
    DragStatus acquireAngle(double& angle);
    DragStatus acquireAngle(double& angle, const AcGePoint3d& basePoint);

    const ACHAR* dispPrompt() const { return m_prompt.c_str(); }
    void setDispPrompt(const ACHAR* prompt) { m_prompt = prompt ? prompt : L""; }
    const ACHAR* keywordList() const { return m_keywords.c_str(); }
    void setKeywordList(const ACHAR* keywords) { m_keywords = keywords ? keywords : L""; }
    UserInputControls userInputControls() const { return m_controls; }
    void setUserInputControls(UserInputControls controls) { m_controls = controls; }
    CursorType specialCursorType() const { return m_cursor; }
    void setSpecialCursorType(CursorType cursor) { m_cursor = cursor; }

    // How often the entity was drawn during the last drag (tests look).
    int drawCount() const { return m_draws; }
    // The keyword or text the last kKWn / kOther answered.
    const std::wstring& lastInput() const { return m_input; }

private:
    enum class Want { kPoint, kDistance, kAngle };
    DragStatus acquire(Want want, const AcGePoint3d* base, AcGePoint3d* point, double* value);

    std::wstring m_prompt;
    std::wstring m_keywords;
    std::wstring m_input;
    UserInputControls m_controls = static_cast<UserInputControls>(0);
    CursorType m_cursor = kNoSpecialCursor;
    int m_draws = 0;
    bool m_final = false;   // the event sampled last ends the drag
    bool m_started = false; // sampled at least once
    AcGePoint3d m_lastSample;
    double m_lastValue = 0.0;
};
