// Stands in for the host's point and keyword input: every request (acedGetPoint and the rest,
// selections, jigs) reads the one input queue of events a user would give: a picked point,
// a cursor move (seen only by jigs), Enter, Esc, a text. cadhost fills the queue from a file
// or from the terminal as a person types; tests push events. An empty queue answers as Esc
// would, so a script that runs out of input cancels instead of waiting.
//
// Prompts and the answers taken go to the command line. Picked points are taken as the
// pointing device gives them: ORTHOMODE (1: a point relative to a base point keeps to the
// axis nearest its direction) and OSMODE (object snap bits: 1 end, 2 middle, 4 centre,
// 8 node, 16 quadrant, 64 insertion, 128 perpendicular, 256 tangent, 512 nearest;
// 16384 suspends them) apply to them. A point typed as text is exact.
#pragma once

#include "ge/gepnt.h"
#include "lisp/adsdef.h"

#include <deque>
#include <functional>
#include <string>

struct EdInputEvent {
    enum Kind { kPoint, kMove, kEnter, kEscape, kText } kind = kEnter;
    AcGePoint3d point;
    std::wstring text; // as given (a point's line too)
    bool typedOnTerminal = false; // the terminal showed it as it was typed

    static EdInputEvent pointAt(const AcGePoint3d& p);
    static EdInputEvent moveTo(const AcGePoint3d& p);
    static EdInputEvent enter() { return {}; }
    static EdInputEvent escape();
    static EdInputEvent typed(const std::wstring& text);
};

// One line of an input file or of the terminal as an event:
//   x,y or x,y,z      a picked point (numbers as LISP reads them)
//   @dx,dy[,dz]       a point picked relative to the last point taken
//   move x,y[,z]      the cursor moved there (jigs sample it; other requests skip it)
//   (empty line)      Enter
//   ESC               Esc (any case)
//   anything else     the text typed (a keyword, a number, a string)
// Surrounding blanks are ignored.
EdInputEvent edParseInputLine(const std::wstring& line);
// Whether text reads as a point "x,y" or "x,y,z"; the point it gives.
bool edParsePoint(const std::wstring& text, AcGePoint3d& point);

class EdInputQueue {
public:
    static EdInputQueue& instance();

    void push(const EdInputEvent& event) { m_events.push_back(event); }
    void pushLine(const std::wstring& line);
    // Every line of the file as an event. False (and why) when it cannot be read.
    bool loadFile(const std::string& path, std::wstring& error);
    // Asked for a line when the queue is empty (the terminal); false at its end.
    void setLineSource(std::function<bool(std::wstring&)> source) { m_source = std::move(source); }
    // The next event; false when there is none (answered as Esc).
    bool next(EdInputEvent& event);
    size_t pending() const { return m_events.size(); }
    void clear();

    // The last point taken: relative input and the "@" answer start from it.
    AcGePoint3d lastPoint() const { return m_lastPoint; }
    void setLastPoint(const AcGePoint3d& p) { m_lastPoint = p; }

private:
    std::deque<EdInputEvent> m_events;
    std::function<bool(std::wstring&)> m_source;
    AcGePoint3d m_lastPoint;
};

// acedInitGet bits (they and the keywords hold for the next request only).
enum EdInitGetBits : int {
    RSG_NONULL = 1,
    RSG_NOZERO = 2,
    RSG_NONEG = 4,
    RSG_NOLIM = 8,
    RSG_GETZ = 16,
    RSG_DASH = 32,
    RSG_2D = 64,
    RSG_OTHER = 128,
    RSG_DDISTFIRST = 256,
    RSG_TRACKUCS = 512,
    RSG_NOORTHOZ = 1024,
    RSG_NOOSNAP = 2048,
    RSG_NODDIST = 4096,
};

// keywords: names separated by blanks; capitals mark the abbreviation a user may type
// ("eXit" takes "x", "ex", "exi", "exit"); after a "_" the same number of global names,
// which are what a match answers.
int acedInitGet(int bits, const ACHAR* keywords);
// RTNORM with the point; RTNONE for Enter; RTCAN for Esc; RTKWORD for a keyword (or any
// text with RSG_OTHER), read with acedGetInput. base may be null.
int acedGetPoint(const ads_point base, const ACHAR* prompt, ads_point result);
int acedGetCorner(const ads_point base, const ACHAR* prompt, ads_point result);
// A number typed, or the distance from base (or from a first point asked for) to a point.
int acedGetDist(const ads_point base, const ACHAR* prompt, ads_real* result);
// Degrees typed (answered in radians), or the angle from base (or a first point) to a point.
int acedGetAngle(const ads_point base, const ACHAR* prompt, ads_real* result);
int acedGetInt(const ACHAR* prompt, int* result);
int acedGetReal(const ACHAR* prompt, ads_real* result);
// cronly zero: the text ends at its first blank. RTINPUTTRUNCATED when it does not fit
// (what fits is kept).
int acedGetString(int cronly, const ACHAR* prompt, ACHAR* result, size_t bufferLength);
int acedGetKword(const ACHAR* prompt, ACHAR* result, size_t bufferLength);
// The keyword (or other text) of the last request that answered RTKWORD.
int acedGetInput(ACHAR* result, size_t bufferLength);
// A pick: the entity nearest the point within the pick box. RTERROR when it finds nothing
// or for Enter.
int acedEntSel(const ACHAR* prompt, ads_name entity, ads_point point);

// The platform's own requests (selection, jigs): the next event with the prompt shown;
// false when the queue is empty (the caller cancels).
bool edReadInput(const ACHAR* prompt, EdInputEvent& event);
// A point (keywords and options do not apply); RTNORM, RTNONE or RTCAN.
int edGetPoint(const AcGePoint3d* base, const ACHAR* prompt, AcGePoint3d& point);
// A picked point with object snap and ortho applied as the variables say.
AcGePoint3d edApplyDrawingAids(const AcGePoint3d& pick, const AcGePoint3d* base);
// The keyword that text matches in a keyword list (the global name), or empty.
std::wstring edMatchKeyword(const std::wstring& keywords, const std::wstring& text);
