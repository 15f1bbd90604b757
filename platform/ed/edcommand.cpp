/*
 * Runs commands by name from a table of handlers keyed in upper case. acedCommand packs its
 * variadic arguments into a chain of result buffers for acedCommandS, which looks up the handler
 * and gives it the rest of the chain as an EdCommandInput. The handler pulls its answers from
 * there in order, and from the user's input once the chain has run out. ZOOM changes the view of
 * the working database and keeps a stack of earlier views for each drawing, which its Previous
 * option steps back through.
 */
#include "ed/edcommand.h"

#include "db/dbmain.h"
#include "ed/aced.h"
#include "ed/edinput.h"
#include "ed/edselect.h"
#include "ed/hostvars.h"

#include <algorithm>
#include <cstdarg>
#include <cwchar>
#include <cwctype>
#include <map>
#include <sstream>

namespace {

std::wstring upper(std::wstring text) {
    for (auto& c : text) {
        c = static_cast<wchar_t>(std::towupper(c));
    }
    return text;
}

AcDbDatabase* drawing() {
    return acdbHostApplicationServices()->workingDatabase();
}

// Writes a point answer as it would be typed: (1, 2, 3) gives "1,2,3", or "1,2" when the buffer
// holds a 2D point.
std::wstring pointText(const ads_real* p, bool threeD) {
    std::wostringstream out;
    out << p[0] << L"," << p[1];
    if (threeD) {
        out << L"," << p[2];
    }
    return out.str();
}

struct View {
    AcGePoint3d center;
    double size;
};

std::map<const AcDbDatabase*, std::vector<View>>& previousViews() {
    static std::map<const AcDbDatabase*, std::vector<View>> views;
    return views;
}

// Saves the current view before changing it, since Previous needs the old values. An eleventh
// entry pushes out the oldest. A size of zero or less moves the center and leaves the size alone.
void setView(AcDbDatabase* db, const AcGePoint3d& center, double size) {
    constexpr size_t kViewsKept = 10;
    auto& stack = previousViews()[db];
    stack.push_back({db->viewCenter(), db->viewSize()});
    if (stack.size() > kViewsKept) {
        stack.erase(stack.begin());
    }
    db->setViewCenter(center);
    if (size > 0) {
        db->setViewSize(size);
    }
}

// The view that shows the rectangle whole, given the screen's shape.
void zoomToBox(AcDbDatabase* db, const AcGePoint3d& a, const AcGePoint3d& b) {
    // The view size is a height, so the box's width is turned into the height that would show it.
    // On an 800 by 400 screen the aspect is 2, and a box 100 wide and 20 high needs max(20, 100 /
    // 2) = 50. The corners may come in any order. Two equal corners give 0, which keeps the
    // current size and only recenters.
    auto& session = HostSessionVariables::instance();
    double aspect = session.screenHeight > 0 ? session.screenWidth / session.screenHeight : 1.0;
    double width = std::fabs(b.x - a.x), height = std::fabs(b.y - a.y);
    double size = std::max(height, width / aspect);
    AcGePoint3d center((a.x + b.x) / 2, (a.y + b.y) / 2, 0);
    setView(db, center, size > 0 ? size : db->viewSize());
}

int zoom(EdCommandInput& input) {
    AcDbDatabase* db = drawing();
    if (db == nullptr) {
        return RTERROR;
    }
    // The first answer decides the form of the command: a point starts a window, Enter leaves the
    // view as it is, and other text arrives in option as a keyword or a scale.
    AcGePoint3d first;
    std::wstring option;
    int status = input.point(
        L"\nSpecify corner of window, enter a scale factor (nX), or [All/Center/Extents/"
        L"Previous/Window] <real time>: ",
        first, option);
    if (status == RTCAN) {
        return RTCAN;
    }
    if (status == RTNONE) {
        return RTNORM;
    }
    if (status == RTNORM) {
        AcGePoint3d second;
        std::wstring unused;
        if (input.point(L"\nSpecify opposite corner: ", second, unused) != RTNORM) {
            return RTCAN;
        }
        zoomToBox(db, first, second);
        return RTNORM;
    }
    std::wstring o = upper(option);
    if (!o.empty() && o[0] == L'_') {
        o.erase(0, 1); // the global name of the option, which is the one we know
    }
    // "V" (the virtual screen) shows everything there is to draw, as extents do here.
    if (o == L"E" || o == L"EXTENTS" || o == L"A" || o == L"ALL" || o == L"V" || o == L"VMAX") {
        // An empty model space has no box to show, so the view stays unchanged and the command
        // still succeeds.
        AcDbExtents box = edselect::modelSpaceExtents(db);
        if (!box.isEmpty()) {
            zoomToBox(db, box.minPoint(), box.maxPoint());
        }
        return RTNORM;
    }
    if (o == L"W" || o == L"WINDOW") {
        AcGePoint3d a, b;
        std::wstring unused;
        if (input.point(L"\nSpecify first corner: ", a, unused) != RTNORM ||
            input.point(L"\nSpecify opposite corner: ", b, unused) != RTNORM) {
            return RTCAN;
        }
        zoomToBox(db, a, b);
        return RTNORM;
    }
    if (o == L"C" || o == L"CENTER") {
        AcGePoint3d center;
        std::wstring unused;
        if (input.point(L"\nSpecify center point: ", center, unused) != RTNORM) {
            return RTCAN;
        }
        std::wstring size;
        if (!input.text(L"\nEnter magnification or height: ", size)) {
            return RTCAN;
        }
        // Enter keeps the current size. With a view size of 100, "2x" gives 50, while a plain "2"
        // makes the view 2 high. Zero, negative or unreadable text ends the command before the
        // view or its history is touched.
        double value = db->viewSize();
        std::wstring s = upper(size);
        wchar_t* end = nullptr;
        double number = std::wcstod(s.c_str(), &end);
        if (!s.empty() && end != nullptr && *end == L'X' && end[1] == 0 && number > 0) {
            value = db->viewSize() / number;
        } else if (!s.empty() && end != nullptr && *end == 0 && number > 0) {
            value = number;
        } else if (!s.empty()) {
            acutPrintf(L"\nRequires a positive height or a magnification nX.");
            return RTERROR;
        }
        setView(db, center, value);
        return RTNORM;
    }
    if (o == L"P" || o == L"PREVIOUS") {
        auto& stack = previousViews()[db];
        if (stack.empty()) {
            acutPrintf(L"\nNo previous view saved.");
            return RTNORM;
        }
        // The view is restored directly and not through setView, which would push the view being
        // left onto the stack and make a second Previous return to it. This way repeated calls
        // walk further back.
        View view = stack.back();
        stack.pop_back();
        db->setViewCenter(view.center);
        db->setViewSize(view.size);
        return RTNORM;
    }
    // What is left must be a positive number, alone or followed by a single X. Checking where
    // wcstod stopped rejects trailing text such as "2XY".
    wchar_t* end = nullptr;
    double factor = std::wcstod(o.c_str(), &end);
    if (!o.empty() && end != nullptr && factor > 0 && (*end == 0 || (*end == L'X' && !end[1]))) {
        // "2X" is relative to the current view: a size of 100 becomes 50. A plain "2" is relative
        // to the larger side of the drawing's extents, so a drawing 80 wide and 30 high gives 40
        // whatever the view was before. An empty drawing falls back on the current size.
        double size = db->viewSize() / factor;
        if (*end == 0) {
            AcDbExtents box = edselect::modelSpaceExtents(db);
            double whole = box.isEmpty() ? db->viewSize()
                                         : std::max(box.maxPoint().y - box.minPoint().y,
                                                    box.maxPoint().x - box.minPoint().x);
            size = whole / factor;
        }
        setView(db, db->viewCenter(), size);
        return RTNORM;
    }
    acutPrintf(L"\nInvalid option \"%ls\" of ZOOM.", option.c_str());
    return RTERROR;
}

int notAvailable(const wchar_t* name) {
    acutPrintf(L"\n%ls is not available yet: drawing files cannot be opened or saved.", name);
    return RTERROR;
}

// Built on the first call and then shared by lookups and by edDefineCommand, which can replace a
// standard entry. Keys must be in upper case because lookups convert the name first.
std::map<std::wstring, EdCommandHandler>& commands() {
    static std::map<std::wstring, EdCommandHandler> table = [] {
        std::map<std::wstring, EdCommandHandler> t;
        t[L"ZOOM"] = zoom;
        t[L"REDRAW"] = [](EdCommandInput&) { return RTNORM; };
        t[L"REGEN"] = [](EdCommandInput&) {
            edselect::regenerate(drawing());
            return RTNORM;
        };
        for (const wchar_t* name : {L"OPEN", L"NEW", L"QSAVE", L"SAVEAS", L"CLOSE"}) {
            // Each handler keeps a copy of the pointer, which stays valid because it points to a
            // string literal.
            t[name] = [name](EdCommandInput&) { return notAvailable(name); };
        }
        return t;
    }();
    return table;
}

} // namespace

bool EdCommandInput::text(const ACHAR* prompt, std::wstring& answer) {
    if (m_next != nullptr) {
        const resbuf* rb = m_next;
        // Moves on before the type is examined, so an answer is used up even when it has no text
        // form. Such an answer, an entity name for example, reads as empty text, just like Enter.
        m_next = m_next->rbnext;
        switch (rb->restype) {
        case RTSTR:
            answer = rb->resval.rstring ? rb->resval.rstring : L"";
            return true;
        case RTREAL:
            answer = std::to_wstring(rb->resval.rreal);
            return true;
        case RTSHORT:
            answer = std::to_wstring(rb->resval.rint);
            return true;
        case RTLONG:
            answer = std::to_wstring(rb->resval.rlong);
            return true;
        case RTPOINT:
        case RT3DPOINT:
            answer = pointText(rb->resval.rpoint, rb->restype == RT3DPOINT);
            return true;
        case RTNONE:
        case RTNIL:
            answer.clear();
            return true;
        default:
            answer.clear();
            return true;
        }
    }
    EdInputEvent event;
    if (!edReadInput(prompt, event) || event.kind == EdInputEvent::kEscape) {
        return false;
    }
    answer = event.kind == EdInputEvent::kEnter ? L"" : event.text;
    return true;
}

// A point buffer is taken directly, with z set to 0 for a 2D point. An answer of another type goes
// through text() and is then treated like typed input: empty text is RTNONE, text that parses as
// coordinates is a point, and the rest is RTKWORD. The keyword is not set when a point buffer or a
// picked point answers.
int EdCommandInput::point(const ACHAR* prompt, AcGePoint3d& result, std::wstring& keyword) {
    if (m_next != nullptr && (m_next->restype == RTPOINT || m_next->restype == RT3DPOINT)) {
        result.set(m_next->resval.rpoint[0], m_next->resval.rpoint[1],
                   m_next->restype == RT3DPOINT ? m_next->resval.rpoint[2] : 0.0);
        m_next = m_next->rbnext;
        return RTNORM;
    }
    if (m_next == nullptr) {
        EdInputEvent event;
        if (!edReadInput(prompt, event) || event.kind == EdInputEvent::kEscape) {
            return RTCAN;
        }
        if (event.kind == EdInputEvent::kEnter) {
            return RTNONE;
        }
        if (event.kind == EdInputEvent::kPoint) {
            result = event.point;
            return RTNORM;
        }
        keyword = event.text;
    } else if (!text(prompt, keyword)) {
        return RTCAN;
    }
    if (keyword.empty()) {
        return RTNONE;
    }
    if (edParsePoint(keyword, result)) {
        return RTNORM;
    }
    return RTKWORD;
}

void edDefineCommand(const std::wstring& name, EdCommandHandler handler) {
    commands()[upper(name)] = std::move(handler);
}

bool edHasCommand(const std::wstring& name) {
    return commands().count(upper(name)) != 0;
}

// Name prefixes are stripped in any mix, so "_.zoom" finds ZOOM. The handler's result is returned
// as it is, and answers it did not read are ignored.
int acedCommandS(const resbuf* request) {
    if (request == nullptr) {
        return RTNORM; // an empty request ends nothing and is no fault
    }
    if (request->restype != RTSTR || request->resval.rstring == nullptr) {
        return RTERROR;
    }
    std::wstring name = upper(request->resval.rstring);
    // "_" asks for the command's global name, "." for the standard command; both are ours.
    while (!name.empty() && (name[0] == L'_' || name[0] == L'.')) {
        name.erase(0, 1);
    }
    auto found = commands().find(name);
    if (found == commands().end()) {
        acutPrintf(L"\nUnknown command \"%ls\".", request->resval.rstring);
        return RTERROR;
    }
    // The echo comes after the lookup, so an unknown name gives only its error message.
    if (HostSessionVariables::instance().commandEcho != 0) {
        acutPrintf(L"\nCommand: %ls", name.c_str());
    }
    EdCommandInput input(request->rbnext);
    return found->second(input);
}

int acedCommand(int type, ...) {
    va_list args;
    va_start(args, type);
    std::vector<resbuf> items;
    std::vector<std::wstring> texts;
    texts.reserve(64);
    bool ok = true;
    // The first pass only collects values. Strings are copied into texts and their pointers filled
    // in later, because both vectors may still be growing.
    for (int t = type; t != 0 && t != RTNONE; t = va_arg(args, int)) {
        resbuf rb;
        rb.restype = static_cast<short>(t);
        switch (t) {
        case RTSTR:
            texts.emplace_back(va_arg(args, const ACHAR*));
            break;
        case RTREAL:
        case RTANG:
            rb.resval.rreal = va_arg(args, double);
            break;
        case RTSHORT:
            // A short is promoted to int when passed through an ellipsis, so it must be read as
            // int and then narrowed.
            rb.resval.rint = static_cast<short>(va_arg(args, int));
            break;
        case RTLONG:
            rb.resval.rlong = va_arg(args, int);
            break;
        case RTPOINT:
        case RT3DPOINT: {
            const ads_real* p = va_arg(args, const ads_real*);
            rb.resval.rpoint[0] = p[0];
            rb.resval.rpoint[1] = p[1];
            rb.resval.rpoint[2] = t == RT3DPOINT ? p[2] : 0.0;
            break;
        }
        case RTENAME:
        case RTPICKS: {
            const int64_t* name = va_arg(args, const int64_t*);
            rb.resval.rlname[0] = name[0];
            rb.resval.rlname[1] = name[1];
            break;
        }
        default:
            ok = false;
        }
        // An unsupported type ends the reading at once, since the size of its argument is unknown
        // and later ones could not be found. A call whose strings fill the reserved room is
        // refused too. Either way no command runs.
        if (!ok || texts.size() == texts.capacity()) {
            ok = false;
            break;
        }
        items.push_back(rb);
    }
    va_end(args);
    if (!ok) {
        return RTERROR;
    }
    // Now that the vectors have stopped growing, addresses into them hold and the chain can be
    // linked. The strings are matched to their buffers by order. Both vectors outlive the
    // acedCommandS call, which uses the chain before returning.
    size_t text = 0;
    for (size_t i = 0; i < items.size(); ++i) {
        if (items[i].restype == RTSTR) {
            items[i].resval.rstring = texts[text++].data();
        }
        items[i].rbnext = i + 1 < items.size() ? &items[i + 1] : nullptr;
    }
    return acedCommandS(items.empty() ? nullptr : items.data());
}

// The mode is checked first, so a bad one fails even for a null name. For an entity, the result
// depends only on whether its name converts to an object id.
int acedRedraw(const ads_name entity, int mode) {
    if (mode < 0 || mode > 4) {
        return RTERROR;
    }
    if (entity == nullptr || ads_name_nil(entity)) {
        return RTNORM;
    }
    AcDbObjectId id;
    return acdbGetObjectId(id, entity) == Acad::eOk ? RTNORM : RTERROR;
}
