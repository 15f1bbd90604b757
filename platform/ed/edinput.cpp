/*
 * Answers requests for points, distances, angles, numbers, texts and entities from a queue of
 * input events, which a script file or a line source fills. A request goes through ask, which
 * reads events with edReadInput, tests keywords, and lets a lambda of the request accept the event
 * or complain and ask again. The acedGet functions that take a prompt use up the bits and keywords
 * left by acedInitGet, so these hold for one request. A matched keyword stays in the shared state
 * for acedGetInput to fetch, and the last point taken is the base of later "@" input.
 */
#include "ed/edinput.h"

#include "db/dbinternal.h"
#include "ed/aced.h"
#include "ed/edselect.h"
#include "ed/hostvars.h"
#include "mfc/wformat.h"

#include <cmath>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <fstream>
#include <optional>
#include <sstream>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

// The carriage return is in the set because loadFile opens files in binary mode, so lines ending
// in CR LF still carry it. A text of blanks gives an empty string.
std::wstring trim(const std::wstring& text) {
    size_t start = text.find_first_not_of(L" \t\r\n");
    if (start == std::wstring::npos) {
        return L"";
    }
    size_t end = text.find_last_not_of(L" \t\r\n");
    return text.substr(start, end - start + 1);
}

std::wstring upper(std::wstring text) {
    for (auto& c : text) {
        c = static_cast<wchar_t>(std::towupper(c));
    }
    return text;
}

// The whole text must be a number: " 2.5 " gives 2.5, while "12abc" stops at the a and is refused,
// as are empty texts, infinities and NaN. The value may be overwritten even when the answer is
// false.
bool parseNumber(const std::wstring& text, double& value) {
    std::wstring t = trim(text);
    if (t.empty()) {
        return false;
    }
    wchar_t* end = nullptr;
    value = std::wcstod(t.c_str(), &end);
    return end != nullptr && *end == 0 && std::isfinite(value);
}

struct Request {
    int bits = 0;
    std::wstring keywords;
};

struct InputState {
    Request pending; // set by acedInitGet, taken by the next request
    // The global name of the last keyword matched, or the raw text when RSG_OTHER let it through.
    // It is replaced by the next such answer and is not cleared by reading it.
    std::wstring lastInput;
};

InputState& state() {
    static InputState s;
    return s;
}

// Copies the pending request and empties it, so the bits and keywords of one acedInitGet cannot
// reach a second request.
Request takeRequest() {
    Request r = state().pending;
    state().pending = Request();
    return r;
}

// Copies at most length - 1 characters and always terminates: "Window" into 5 ACHARs gives "Wind"
// and RTINPUTTRUNCATED. The status is left alone when the text fits, so callers set it to RTNORM
// first.
void copyOut(const std::wstring& text, ACHAR* result, size_t length, int& status) {
    if (result == nullptr || length == 0) {
        status = RTERROR;
        return;
    }
    size_t n = std::min(text.size(), length - 1);
    std::wmemcpy(result, text.c_str(), n);
    result[n] = 0;
    if (n < text.size()) {
        status = RTINPUTTRUNCATED;
    }
}

void echoAnswer(const EdInputEvent& event) {
    switch (event.kind) {
    case EdInputEvent::kEscape:
        acutPrintf(L"*Cancel*\n");
        break;
    case EdInputEvent::kEnter:
        break;
    default:
        // The text is passed as an argument and not as the format, so a percent sign in an answer
        // prints as it is.
        acutPrintf(L"%ls", event.text.c_str());
    }
}

// What a request makes of one event: a status to answer, or a message and ask again.
struct Outcome {
    std::optional<int> status;
    std::wstring complaint;
    static Outcome done(int status) { return {status, L""}; }
    static Outcome again(const std::wstring& why) { return {std::nullopt, why}; }
};

// Asks until an event is taken: Esc and an empty queue cancel, Enter answers RTNONE unless
// RSG_NONULL, keywords answer RTKWORD; the rest is the request's own.
template <class Interpret>
int ask(const ACHAR* prompt, const Request& request, Interpret interpret) {
    for (;;) {
        EdInputEvent event;
        if (!edReadInput(prompt, event)) {
            return RTCAN;
        }
        if (event.kind == EdInputEvent::kEscape) {
            return RTCAN;
        }
        // With RSG_NONULL an Enter just prompts again, without a message. Otherwise the request
        // sees the Enter first, which lets acedEntSel answer RTERROR for it.
        if (event.kind == EdInputEvent::kEnter) {
            if (request.bits & RSG_NONULL) {
                continue;
            }
            Outcome outcome = interpret(event);
            if (outcome.status) {
                return *outcome.status;
            }
            return RTNONE;
        }
        // Keywords are tested before the request reads the text, so a keyword wins over any other
        // meaning of the same text. Coordinates arrive as points, not as text, and skip this test.
        if (event.kind == EdInputEvent::kText && !request.keywords.empty()) {
            std::wstring keyword = edMatchKeyword(request.keywords, trim(event.text));
            if (!keyword.empty()) {
                state().lastInput = keyword;
                return RTKWORD;
            }
        }
        Outcome outcome = interpret(event);
        if (outcome.status) {
            return *outcome.status;
        }
        // RSG_OTHER applies after the request has turned the text down, so a text that is a valid
        // answer still counts as that answer and not as free text.
        if (event.kind == EdInputEvent::kText && (request.bits & RSG_OTHER)) {
            state().lastInput = event.text;
            return RTKWORD;
        }
        acutPrintf(L"\n%ls", outcome.complaint.c_str());
    }
}

// An empty result means the value is accepted. Zero passes RSG_NONEG, and only RSG_NOZERO refuses
// it.
std::optional<std::wstring> checkNumber(double value, int bits) {
    if ((bits & RSG_NOZERO) && value == 0.0) {
        return std::wstring(L"Requires a nonzero value.");
    }
    if ((bits & RSG_NONEG) && value < 0.0) {
        return std::wstring(L"Requires a positive value.");
    }
    return std::nullopt;
}

// The point of an event: a pick (with drawing aids), or a text that reads as a point.
bool eventPoint(const EdInputEvent& event, const AcGePoint3d* base, bool aids, AcGePoint3d& p) {
    if (event.kind == EdInputEvent::kPoint) {
        p = aids ? edApplyDrawingAids(event.point, base) : event.point;
        return true;
    }
    return event.kind == EdInputEvent::kText && edParsePoint(event.text, p);
}

int getPoint(const AcGePoint3d* base, const ACHAR* prompt, const Request& request,
             AcGePoint3d& result) {
    int status = ask(prompt, request, [&](const EdInputEvent& event) {
        if (event.kind == EdInputEvent::kEnter) {
            return Outcome::done(RTNONE);
        }
        AcGePoint3d p;
        if (eventPoint(event, base, !(request.bits & RSG_NOOSNAP), p)) {
            // Without RSG_GETZ the point takes the height of the base: base z 5 and a pick at
            // 1,2,0 give 1,2,5. Without a base, the point keeps its own z.
            if (!(request.bits & RSG_GETZ) && base != nullptr &&
                event.kind == EdInputEvent::kPoint) {
                p.z = base->z;
            }
            result = p;
            return Outcome::done(RTNORM);
        }
        return Outcome::again(L"Invalid point.");
    });
    // Only a point that was accepted becomes the last point, so a cancel or a keyword does not
    // move the base of the next "@" input.
    if (status == RTNORM) {
        EdInputQueue::instance().setLastPoint(result);
    }
    return status;
}

AcGePoint3d toPoint(const ads_point p) {
    return {p[0], p[1], p[2]};
}
void fromPoint(const AcGePoint3d& p, ads_point out) {
    out[0] = p.x;
    out[1] = p.y;
    out[2] = p.z;
}

// A distance or an angle: a number typed, or measured from base (or a first point) to a
// point given.
int measure(const ads_point base, const ACHAR* prompt, const Request& request, bool angle,
            ads_real* result) {
    if (result == nullptr) {
        return RTERROR;
    }
    std::optional<AcGePoint3d> from;
    if (base != nullptr) {
        from = toPoint(base);
    }
    double value = 0.0;
    for (;;) {
        // Both are declared inside the loop, so a measurement that is refused starts over with a
        // new first point.
        AcGePoint3d first;
        bool needSecond = false;
        int status = ask(prompt, request, [&](const EdInputEvent& event) {
            if (event.kind == EdInputEvent::kEnter) {
                return Outcome::done(RTNONE);
            }
            double number = 0.0;
            if (event.kind == EdInputEvent::kText && parseNumber(event.text, number)) {
                // Angles are typed in degrees and answered in radians: 90 becomes about 1.5708.
                // The zero and sign tests then run on the converted value.
                value = angle ? number * kPi / 180.0 : number;
                if (auto why = checkNumber(value, request.bits)) {
                    return Outcome::again(*why);
                }
                return Outcome::done(RTNORM);
            }
            AcGePoint3d p;
            if (!eventPoint(event, from ? &*from : nullptr, true, p)) {
                return Outcome::again(angle ? L"Requires valid numeric angle or second point."
                                            : L"Requires numeric distance or two points.");
            }
            // With no base, the first point settles nothing yet. RTNORM just ends this round of
            // asking, and needSecond makes the code below ask for the other point.
            if (!from) {
                first = p;
                needSecond = true;
                return Outcome::done(RTNORM);
            }
            AcGeVector3d d = p - *from;
            // An angle is measured in the XY plane, and RSG_2D does the same for a distance: from
            // 0,0,0 to 3,4,12 is 13 in space but 5 with RSG_2D.
            if (request.bits & RSG_2D || angle) {
                d.z = 0.0;
            }
            value = angle ? std::atan2(d.y, d.x) : d.length();
            // atan2 answers from -pi to pi, and negative angles are turned into the range up to 2
            // pi: a point straight below the base gives -pi/2, answered as 3 pi/2.
            if (angle && value < 0) {
                value += 2 * kPi;
            }
            if (auto why = checkNumber(value, request.bits)) {
                return Outcome::again(*why);
            }
            return Outcome::done(RTNORM);
        });
        if (status != RTNORM) {
            return status;
        }
        if (!needSecond) {
            *result = value;
            return RTNORM;
        }
        AcGePoint3d second;
        // The second prompt keeps only RSG_NONULL. Keywords were offered with the first prompt and
        // are not matched here, and the limits on the value are tested after the measuring.
        Request plain;
        plain.bits = request.bits & RSG_NONULL;
        status = getPoint(&first, L"\nSpecify second point: ", plain, second);
        if (status != RTNORM) {
            return status;
        }
        AcGeVector3d d = second - first;
        if (request.bits & RSG_2D || angle) {
            d.z = 0.0;
        }
        value = angle ? std::atan2(d.y, d.x) : d.length();
        if (angle && value < 0) {
            value += 2 * kPi;
        }
        // A refused value, such as two equal points with RSG_NOZERO, goes back to the first
        // prompt. The result is written only once the value has passed.
        if (!checkNumber(value, request.bits)) {
            *result = value;
            return RTNORM;
        }
    }
}

// The OSMODE bits and the snap each asks of an entity (intersections need two entities and
// are not snapped).
struct SnapBit {
    int bit;
    AcDb::OsnapMode mode;
};
constexpr SnapBit kSnapBits[] = {
    {1, AcDb::kOsModeEnd},    {2, AcDb::kOsModeMid},   {4, AcDb::kOsModeCen},
    {8, AcDb::kOsModeNode},   {16, AcDb::kOsModeQuad}, {64, AcDb::kOsModeIns},
    {128, AcDb::kOsModePerp}, {256, AcDb::kOsModeTan}, {512, AcDb::kOsModeNear},
};

} // namespace

EdInputEvent EdInputEvent::pointAt(const AcGePoint3d& p) {
    EdInputEvent e;
    e.kind = kPoint;
    e.point = p;
    // The text is what edReadInput echoes for the point. It has the stream's usual six digits, so
    // a large coordinate is rounded there while e.point stays exact. It never begins with "@", so
    // next takes the point as absolute.
    std::wostringstream text;
    text << p.x << L"," << p.y << L"," << p.z;
    e.text = text.str();
    return e;
}

// A cursor position and not an answer: edReadInput reads past such events.
EdInputEvent EdInputEvent::moveTo(const AcGePoint3d& p) {
    EdInputEvent e = pointAt(p);
    e.kind = kMove;
    return e;
}

EdInputEvent EdInputEvent::escape() {
    EdInputEvent e;
    e.kind = kEscape;
    return e;
}

// The text is kept as text even when it looks like coordinates, unlike a line read by
// edParseInputLine. That is why eventPoint also tries to read a text as a point.
EdInputEvent EdInputEvent::typed(const std::wstring& text) {
    EdInputEvent e;
    e.kind = kText;
    e.text = text;
    return e;
}

// Splits at the commas and needs two or three numbers: "1,2" gives 1,2,0, while "5" and "1,,2" are
// refused. The point is set only on success. Refusing a single number matters to edParseInputLine,
// which then leaves it as text for the number requests.
bool edParsePoint(const std::wstring& text, AcGePoint3d& point) {
    std::vector<double> values;
    size_t start = 0;
    std::wstring t = trim(text);
    for (;;) {
        size_t comma = t.find(L',', start);
        double v = 0.0;
        if (!parseNumber(t.substr(start, comma == std::wstring::npos ? comma : comma - start), v)) {
            return false;
        }
        values.push_back(v);
        if (comma == std::wstring::npos) {
            break;
        }
        start = comma + 1;
    }
    if (values.size() < 2 || values.size() > 3) {
        return false;
    }
    point.set(values[0], values[1], values.size() == 3 ? values[2] : 0.0);
    return true;
}

// The order of the tests decides the meaning: a blank line is Enter, then ESC, then MOVE with
// coordinates, then a relative point, then a plain point, and whatever is left is text. "MOVE"
// without valid coordinates thus ends up as text and can still match a keyword.
EdInputEvent edParseInputLine(const std::wstring& line) {
    std::wstring t = trim(line);
    EdInputEvent e;
    e.text = t;
    if (t.empty()) {
        e.kind = EdInputEvent::kEnter;
        return e;
    }
    if (upper(t) == L"ESC") {
        e.kind = EdInputEvent::kEscape;
        return e;
    }
    AcGePoint3d p;
    if (upper(t.substr(0, 5)) == L"MOVE " && edParsePoint(t.substr(5), p)) {
        e.kind = EdInputEvent::kMove;
        e.point = p;
        return e;
    }
    if (t[0] == L'@' && edParsePoint(t.substr(1), p)) {
        e.kind = EdInputEvent::kPoint;
        e.point = p; // relative: made absolute when taken
        e.text = t;
        return e;
    }
    if (edParsePoint(t, p)) {
        e.kind = EdInputEvent::kPoint;
        e.point = p;
        return e;
    }
    e.kind = EdInputEvent::kText;
    return e;
}

EdInputQueue& EdInputQueue::instance() {
    static EdInputQueue queue;
    return queue;
}

void EdInputQueue::pushLine(const std::wstring& line) {
    m_events.push_back(edParseInputLine(line));
}

// Adds one event per line behind those already queued, so a blank line in the file counts as
// Enter. False, with an error text, comes only from a file that cannot be opened.
bool EdInputQueue::loadFile(const std::string& path, std::wstring& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = L"cannot read the input file " + qvfmt::widen(path);
        return false;
    }
    std::string line;
    while (std::getline(in, line)) {
        pushLine(qvfmt::widen(line));
    }
    return true;
}

bool EdInputQueue::next(EdInputEvent& event) {
    // The line source is asked only when the queue is empty, and for one line at a time, so
    // scripted events go first. Its events are marked because their text is already on the
    // terminal and must not be echoed again.
    if (m_events.empty() && m_source) {
        std::wstring line;
        if (m_source(line)) {
            pushLine(line);
            m_events.back().typedOnTerminal = true;
        }
    }
    if (m_events.empty()) {
        return false;
    }
    event = m_events.front();
    m_events.pop_front();
    // Relative points are resolved when taken, not when read, because a whole script is parsed
    // before its earlier points have been answered. With the last point at 10,5,0, "@3,4" becomes
    // 13,9,0.
    if (event.kind == EdInputEvent::kPoint && !event.text.empty() && event.text[0] == L'@') {
        event.point = m_lastPoint + (event.point - AcGePoint3d());
    }
    return true;
}

// Also puts the base for "@" input back to 0,0,0. The line source stays in place.
void EdInputQueue::clear() {
    m_events.clear();
    m_lastPoint = AcGePoint3d();
}

// Prints the prompt once, however many moves are skipped before the answer. When no input is left
// it returns false and also fills in an escape event, so both ways of testing see a cancel.
bool edReadInput(const ACHAR* prompt, EdInputEvent& event) {
    if (prompt != nullptr) {
        acutPrintf(L"%ls", prompt);
    }
    EdInputQueue& queue = EdInputQueue::instance();
    do {
        if (!queue.next(event)) {
            acutPrintf(L"*Cancel*\n");
            event = EdInputEvent::escape();
            return false;
        }
    } while (event.kind == EdInputEvent::kMove);
    if (!event.typedOnTerminal) {
        echoAnswer(event);
    }
    return true;
}

// Uses an empty request and does not touch the pending one, so bits and keywords from acedInitGet
// stay waiting for the next acedGet call.
int edGetPoint(const AcGePoint3d* base, const ACHAR* prompt, AcGePoint3d& point) {
    return getPoint(base, prompt, Request(), point);
}

AcGePoint3d edApplyDrawingAids(const AcGePoint3d& pick, const AcGePoint3d* base) {
    auto& vars = HostSessionVariables::instance();
    AcDbDatabase* db = acdbHostApplicationServices()->workingDatabase();
    // A flag bit that switches snapping off while the chosen modes stay in osMode.
    constexpr int kSnapSuspended = 16384;
    if (vars.osMode != 0 && !(vars.osMode & kSnapSuspended) && db != nullptr) {
        constexpr double kApertureToPickBox = 3.0;
        double aperture = edselect::pickAperture(db) * kApertureToPickBox;
        AcGePoint3d corner1(pick.x - aperture, pick.y - aperture, 0);
        AcGePoint3d corner2(pick.x + aperture, pick.y + aperture, 0);
        std::optional<AcGePoint3d> best;
        // The point a perpendicular or tangent snap is drawn from: the base of the request, or the
        // last point given when there is none.
        AcGePoint3d last = base ? *base : EdInputQueue::instance().lastPoint();
        for (AcDbObjectId id : edselect::select(db, edselect::Mode::kCrossing, corner1, corner2)) {
            AcDbObjectPointer<AcDbEntity> entity(id, AcDb::kForRead);
            if (entity.openStatus() != Acad::eOk) {
                continue;
            }
            for (const SnapBit& snap : kSnapBits) {
                if (!(vars.osMode & snap.bit)) {
                    continue;
                }
                AcGePoint3dArray points;
                AcDbIntArray geomIds;
                entity->getOsnapPoints(snap.mode, 0, pick, last, AcGeMatrix3d(), points, geomIds);
                for (int i = 0; i < points.length(); ++i) {
                    // The distance is taken in XY only, so the height of a snap point does not
                    // count against it.
                    double d = std::hypot(points[i].x - pick.x, points[i].y - pick.y);
                    // The selection finds entities that cross the box, but their snap points can
                    // lie far outside it, such as the ends of a long line, so the distance is
                    // tested again. The comparison is strict, so of two equally near points the
                    // first one found stays.
                    if (d <= aperture &&
                        (!best || d < std::hypot(best->x - pick.x, best->y - pick.y))) {
                        best = points[i];
                    }
                }
            }
        }
        // A snap point is returned as it is; ortho is applied only when nothing was snapped.
        if (best) {
            return *best;
        }
    }
    if (vars.orthoMode != 0 && base != nullptr) {
        AcGePoint3d p = pick;
        // Keeps the larger of the two offsets: from base 0,0 a pick at 5,2 becomes 5,0 and one at
        // 2,5 becomes 0,5. Equal offsets go along X.
        if (std::fabs(pick.x - base->x) >= std::fabs(pick.y - base->y)) {
            p.y = base->y;
        } else {
            p.x = base->x;
        }
        return p;
    }
    return pick;
}

std::wstring edMatchKeyword(const std::wstring& keywords, const std::wstring& text) {
    std::vector<std::wstring> local, global;
    std::wistringstream words(keywords);
    std::wstring word;
    bool globals = false;
    while (words >> word) {
        // Two spellings start the global names: a lone "_", or an underscore on the first of them.
        // "Ja Nein _Yes No" gives the local names Ja and Nein and the global names Yes and No,
        // paired by position.
        if (word == L"_") {
            globals = true;
            continue;
        }
        if (!globals && word[0] == L'_') {
            globals = true;
            word.erase(0, 1);
        }
        (globals ? global : local).push_back(word);
    }
    std::wstring input = upper(trim(text));
    if (input.empty()) {
        return L"";
    }
    // A leading "_" asks for the global name.
    bool wantGlobal = input[0] == L'_';
    if (wantGlobal) {
        input.erase(0, 1);
    }
    // If the list has no global names, "_yes" is compared with the local ones, its underscore
    // already removed.
    const std::vector<std::wstring>& names = wantGlobal && !global.empty() ? global : local;
    for (size_t i = 0; i < names.size(); ++i) {
        const std::wstring& name = names[i];
        std::wstring abbreviation;
        size_t lastCapital = 0;
        // The capitals form the abbreviation, and a prefix must reach at least the last of them.
        // For "LType" that is LT and 2, so "lt" and "lty" match but "l" does not. For "eXit" it is
        // X and 2, so "x" and "ex" match but "e" does not.
        for (size_t k = 0; k < name.size(); ++k) {
            if (std::iswupper(name[k])) {
                abbreviation += name[k];
                lastCapital = k + 1;
            }
        }
        std::wstring full = upper(name);
        bool prefix = input.size() <= full.size() && full.compare(0, input.size(), input) == 0 &&
                      input.size() >= std::max<size_t>(lastCapital, 1);
        if (input == full || input == abbreviation || prefix) {
            // The answer is the global name in the same position, so callers compare against one
            // spelling whatever the user typed. The local name is used where the global list is
            // shorter, and the first keyword that matches wins.
            return i < global.size() ? global[i] : name;
        }
    }
    return L"";
}

// Replaces the pending request as a whole; a null keyword list clears keywords set before.
int acedInitGet(int bits, const ACHAR* keywords) {
    state().pending.bits = bits;
    state().pending.keywords = keywords ? keywords : L"";
    return RTNORM;
}

int acedGetPoint(const ads_point base, const ACHAR* prompt, ads_point result) {
    // The request is taken before the arguments are checked, so a call that fails does not leave
    // its bits and keywords to the next one.
    Request request = takeRequest();
    if (result == nullptr) {
        return RTERROR;
    }
    AcGePoint3d from = base ? toPoint(base) : AcGePoint3d();
    AcGePoint3d p;
    int status = getPoint(base ? &from : nullptr, prompt, request, p);
    if (status == RTNORM) {
        fromPoint(p, result);
    }
    return status;
}

int acedGetCorner(const ads_point base, const ACHAR* prompt, ads_point result) {
    if (base == nullptr) {
        // Drops the pending request on this error too; acedGetPoint takes it in the normal case.
        takeRequest();
        return RTERROR;
    }
    return acedGetPoint(base, prompt, result);
}

int acedGetDist(const ads_point base, const ACHAR* prompt, ads_real* result) {
    return measure(base, prompt, takeRequest(), false, result);
}

int acedGetAngle(const ads_point base, const ACHAR* prompt, ads_real* result) {
    return measure(base, prompt, takeRequest(), true, result);
}

int acedGetInt(const ACHAR* prompt, int* result) {
    Request request = takeRequest();
    if (result == nullptr) {
        return RTERROR;
    }
    return ask(prompt, request, [&](const EdInputEvent& event) {
        if (event.kind == EdInputEvent::kEnter) {
            return Outcome::done(RTNONE);
        }
        std::wstring t = trim(event.text);
        wchar_t* end = nullptr;
        // The whole text has to be an integer in the 16-bit range: "3.5" stops at the dot, and
        // 40000 is too large. A number too big for long comes back as its limit, which the range
        // test refuses as well.
        long value = std::wcstol(t.c_str(), &end, 10);
        if (event.kind != EdInputEvent::kText || t.empty() || *end != 0 || value < -32768 ||
            value > 32767) {
            return Outcome::again(L"Requires an integer value.");
        }
        if (auto why = checkNumber(static_cast<double>(value), request.bits)) {
            return Outcome::again(*why);
        }
        *result = static_cast<int>(value);
        return Outcome::done(RTNORM);
    });
}

int acedGetReal(const ACHAR* prompt, ads_real* result) {
    Request request = takeRequest();
    if (result == nullptr) {
        return RTERROR;
    }
    return ask(prompt, request, [&](const EdInputEvent& event) {
        if (event.kind == EdInputEvent::kEnter) {
            return Outcome::done(RTNONE);
        }
        double value = 0.0;
        if (event.kind != EdInputEvent::kText || !parseNumber(event.text, value)) {
            return Outcome::again(L"Requires numeric value.");
        }
        if (auto why = checkNumber(value, request.bits)) {
            return Outcome::again(*why);
        }
        *result = value;
        return Outcome::done(RTNORM);
    });
}

int acedGetString(int cronly, const ACHAR* prompt, ACHAR* result, size_t bufferLength) {
    // Taken and thrown away: this request reads its event directly and not through ask, so
    // keywords are not matched and the bits have no effect.
    takeRequest();
    EdInputEvent event;
    if (!edReadInput(prompt, event) || event.kind == EdInputEvent::kEscape) {
        return RTCAN;
    }
    // Points keep the text they were typed with, so "1,2" comes back as "1,2". Enter gives an
    // empty string with RTNORM, not RTNONE.
    std::wstring text = event.kind == EdInputEvent::kEnter ? L"" : event.text;
    // With cronly zero the text ends at its first blank, so "two words" gives "two".
    if (!cronly) {
        size_t blank = text.find(L' ');
        if (blank != std::wstring::npos) {
            text.erase(blank);
        }
    }
    int status = RTNORM;
    copyOut(text, result, bufferLength, status);
    return status;
}

int acedGetKword(const ACHAR* prompt, ACHAR* result, size_t bufferLength) {
    Request request = takeRequest();
    int status = ask(prompt, request, [&](const EdInputEvent& event) {
        if (event.kind == EdInputEvent::kEnter) {
            return Outcome::done(RTNONE);
        }
        return Outcome::again(L"Invalid option keyword.");
    });
    // The lambda accepts no text itself, so an answer arrives as RTKWORD from ask and is turned
    // into RTNORM here. copyOut may still change that when the buffer is too small.
    if (status == RTKWORD) {
        status = RTNORM;
        copyOut(state().lastInput, result, bufferLength, status);
    }
    return status;
}

int acedGetInput(ACHAR* result, size_t bufferLength) {
    int status = RTNORM;
    copyOut(state().lastInput, result, bufferLength, status);
    return status;
}

int acedEntSel(const ACHAR* prompt, ads_name entity, ads_point point) {
    Request request = takeRequest();
    if (entity == nullptr || point == nullptr) {
        return RTERROR;
    }
    AcDbDatabase* db = acdbHostApplicationServices()->workingDatabase();
    AcGePoint3d picked;
    AcDbObjectId found;
    int status =
        ask(prompt ? prompt : L"\nSelect object: ", request, [&](const EdInputEvent& event) {
            // Enter and a pick that hits nothing both end the request with RTERROR, so a caller
            // that wants another try has to call again.
            if (event.kind == EdInputEvent::kEnter) {
                return Outcome::done(RTERROR);
            }
            // Drawing aids are off here, so the search uses the point as given and a snap cannot
            // pull it to another entity.
            if (!eventPoint(event, nullptr, false, picked)) {
                return Outcome::again(L"Invalid point.");
            }
            found = edselect::pick(db, picked, edselect::pickAperture(db));
            return Outcome::done(found.isNull() ? RTERROR : RTNORM);
        });
    if (status == RTNONE) {
        status = RTERROR;
    }
    // The name and point are written only for a hit; after a keyword, a miss or a cancel the
    // caller's arrays keep their contents.
    if (status == RTNORM) {
        acdbGetAdsName(entity, found);
        fromPoint(picked, point);
    }
    return status;
}
