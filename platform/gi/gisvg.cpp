/*
 * Turns the model space of a drawing into an SVG document, as a plan or an isometric view. Both
 * views start with collect(), which records what the visible entities draw and keeps the
 * primitives on shown layers with their joint extents. The plan view then derives scale and origin
 * from those extents, and must do so before it converts primitives to markup, since positions and
 * dash lengths depend on them. The isometric view projects points with a scale of its own and
 * sorts the shell faces by depth. Saving writes to a side file first and renames it over the
 * target.
 */
#include "gi/gisvg.h"

#include "db/dbinternal.h"
#include "db/dbsymtb.h"
#include "gi/girecorder.h"
#include "mfc/wformat.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cwctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <vector>

namespace {

// Dash patterns of the standard linetypes, in drawing units (dash, gap, ...; 0 a dot).
struct DashPattern {
    // Must be in capitals, since patternFor compares it with the start of an upper-cased name.
    const wchar_t* name;
    std::vector<double> lengths;
};
// No name here is the start of another, so the order does not matter. A new name that begins with
// an existing one has to stand before it, because the first match wins.
const DashPattern kDashPatterns[] = {
    {L"DASHED", {0.5, 0.25}},
    {L"HIDDEN", {0.25, 0.125}},
    {L"CENTER", {1.25, 0.25, 0.25, 0.25}},
    {L"PHANTOM", {1.25, 0.25, 0.25, 0.25, 0.25, 0.25}},
    {L"DASHDOT", {0.5, 0.25, 0.0, 0.25}},
    {L"DOT", {0.0, 0.25}},
    {L"DIVIDE", {0.5, 0.25, 0.0, 0.25, 0.0, 0.25}},
    {L"BORDER", {0.5, 0.25, 0.5, 0.25, 0.0, 0.25}},
};
// A pattern shorter than this on the picture would read as a grey line: it is drawn at
// this length instead.
constexpr double kShortestDashCyclePixels = 12.0;

std::wstring upper(std::wstring text) {
    for (auto& c : text) {
        c = static_cast<wchar_t>(std::towupper(c));
    }
    return text;
}

// The result points into the static table and is not to be freed. It is null for a name that no
// entry begins, such as CONTINUOUS, and the line is then drawn solid.
const DashPattern* patternFor(const std::wstring& linetype) {
    std::wstring name = upper(linetype);
    for (const auto& pattern : kDashPatterns) {
        // "DASHED2", "HIDDENX2" and the like are the same pattern at another scale.
        if (name.rfind(pattern.name, 0) == 0) {
            return &pattern;
        }
    }
    return nullptr;
}

// Works on the narrowed bytes and serves both element text and attribute values, hence the escaped
// quote. "a<b" becomes "a&lt;b".
std::string xmlEscaped(const std::wstring& text) {
    std::string out;
    for (char c : qvfmt::narrow(text)) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            // The cast keeps bytes from 0x80 up, which are negative where char is signed and would
            // fail the test. Control characters other than tab are dropped, line breaks included.
            if (static_cast<unsigned char>(c) >= 0x20 || c == '\t') {
                out += c;
            }
        }
    }
    return out;
}

// A number with at most two decimals and no trailing zeros.
std::string num(double value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.2f", value);
    std::string s = buffer;
    // The format always leaves a decimal point, so stripping stops there and never eats zeros of
    // the whole part: "100.00" becomes "100" and "12.50" becomes "12.5".
    while (!s.empty() && s.back() == '0') {
        s.pop_back();
    }
    if (!s.empty() && s.back() == '.') {
        s.pop_back();
    }
    // A tiny negative value such as -0.001 prints as "-0.00" and is stripped to "-0".
    return s == "-0" ? "0" : s;
}

// The defaults also serve an id that leads to no layer record: colour 7, no linetype, shown.
struct LayerStyle {
    std::wstring name;
    int color = 7;
    AcDbObjectId linetypeId;
    bool hidden = false;
};

std::wstring recordName(AcDbObjectId id) {
    auto* record = AcDbSymbolTableRecord::cast(DbInternals::peek(id));
    return record ? record->name() : L"";
}

// Meant for one picture per object: collect() appends to the primitives and extents, so a second
// write would draw everything twice. The database is only pointed to, while the options are
// copied.
class SvgPicture {
public:
    SvgPicture(AcDbDatabase* db, const GiSvgOptions& options) : m_db(db), m_options(options) {}

    void write(std::ostream& out);
    void writeIsometric(std::ostream& out);

private:
    void collect();
    const LayerStyle& layer(AcDbObjectId id);
    std::string strokeOf(const GiPrimitive& p);
    std::string dashesOf(const GiPrimitive& p);
    // Valid once write() has set scale and origin. With origin 10 and scale 2, x = 15 lands on
    // pixel 10.
    double px(double x) const { return (x - m_originX) * m_scale; }
    // SVG counts y downwards, so the distance is taken from the top edge of the picture.
    double py(double y) const { return (m_originY - y) * m_scale; }
    void element(const GiPrimitive& p, std::string& out);

    AcDbDatabase* m_db;
    GiSvgOptions m_options;
    std::vector<GiPrimitive> m_primitives;
    // Filled on demand by layer(). References into a std::map survive later insertions, which lets
    // layer() hand them out.
    std::map<AcDbObjectId, LayerStyle> m_layers;
    // In drawing units, without the margin. It stays empty when nothing is drawn.
    AcDbExtents m_extents;
    // Pixels per drawing unit. Only the plan view sets it; the isometric view uses local values.
    double m_scale = 1.0;
    double m_originX = 0.0, m_originY = 0.0;
};

const LayerStyle& SvgPicture::layer(AcDbObjectId id) {
    auto found = m_layers.find(id);
    if (found != m_layers.end()) {
        return found->second;
    }
    LayerStyle style;
    if (auto* record = AcDbLayerTableRecord::cast(DbInternals::peek(id))) {
        style.name = record->name();
        style.color = record->colorIndex();
        style.linetypeId = record->linetypeObjectId();
        style.hidden = record->isOff() || record->isFrozen();
    } else {
        style.name = L"0";
    }
    return m_layers[id] = style;
}

// Without a model space record nothing is collected, and the views fall back to a default empty
// picture.
void SvgPicture::collect() {
    auto* space = AcDbBlockTableRecord::cast(DbInternals::peek(m_db->modelSpaceId()));
    if (space == nullptr) {
        return;
    }
    GiRecorder recorder;
    for (AcDbObjectId id : space->entityIds()) {
        AcDbEntity* entity = nullptr;
        // An entity that does not open is skipped, so one failure does not cost the whole picture.
        if (acdbOpenObject(entity, id, AcDb::kForRead) != Acad::eOk) {
            continue;
        }
        if (entity->visibility() == AcDb::kVisible) {
            recorder.record(entity);
        }
        // Each entity opened above is closed here, whether it was recorded or not.
        entity->close();
    }
    for (GiPrimitive& p : recorder.takePrimitives()) {
        if (!layer(p.layerId).hidden) {
            // The extents have to be taken first, because the next line moves the contents out of
            // p.
            m_extents.addExt(giExtents(p));
            m_primitives.push_back(std::move(p));
        }
    }
}

// BYLAYER is resolved through the layer of the primitive itself. BYBLOCK has no block colour to
// draw on here and becomes 7, which shows black.
std::string SvgPicture::strokeOf(const GiPrimitive& p) {
    int color = p.color;
    if (color == AcDb::kByLayerColor) {
        color = layer(p.layerId).color;
    } else if (color == AcDb::kByBlockColor) {
        color = 7;
    }
    return giColorOfIndex(color);
}

// Returns the whole attribute with a leading space, ready to be put inside a tag, or nothing for a
// solid line.
std::string SvgPicture::dashesOf(const GiPrimitive& p) {
    AcDbObjectId linetype = p.linetypeId;
    // A primitive without a linetype is treated like BYLAYER.
    if (linetype.isNull() || linetype == m_db->byLayerLinetype()) {
        linetype = layer(p.layerId).linetypeId;
    }
    const DashPattern* pattern = patternFor(recordName(linetype));
    if (pattern == nullptr) {
        return "";
    }
    double cycle = 0.0;
    for (double length : pattern->lengths) {
        cycle += length;
    }
    // For DASHED the cycle is 0.75 units. At 20 pixels per unit and linetype scale 1 it takes 15
    // pixels and gives "10,5". At 10 pixels per unit it would take 7.5, so the unit is raised to
    // 12 / 0.75 = 16 and gives "8,4". The division needs every pattern to have a length above
    // zero.
    double unit = p.linetypeScale * m_scale;
    if (cycle * unit < kShortestDashCyclePixels) {
        unit = kShortestDashCyclePixels / cycle;
    }
    std::string dashes;
    for (double length : pattern->lengths) {
        // A dot is a short dash, so it shows with round caps too.
        dashes += (dashes.empty() ? "" : ",") + num(std::max(length * unit, 0.5));
    }
    return " stroke-dasharray=\"" + dashes + "\"";
}

// Appends the markup of one primitive to the text of its layer. Circles lying in the plan and
// texts become SVG elements of their own, shells one path per face, and the rest a path along the
// outline.
void SvgPicture::element(const GiPrimitive& p, std::string& out) {
    std::string color = strokeOf(p);
    // True when the normal points straight up or down. Only then does a circle look round from
    // above; a tilted one goes on to the outline code.
    bool plan = std::fabs(std::fabs(p.normal.normal().z) - 1.0) < 1e-9;
    switch (p.kind) {
    case GiPrimitive::Kind::kCircle:
        if (plan) {
            out += "<circle cx=\"" + num(px(p.center.x)) + "\" cy=\"" + num(py(p.center.y)) +
                   "\" r=\"" + num(std::fabs(p.radius) * m_scale) + "\" stroke=\"" + color + "\"" +
                   dashesOf(p) + "/>\n";
            return;
        }
        break;
    case GiPrimitive::Kind::kText: {
        if (p.text.empty()) {
            return;
        }
        // Counterclockwise degrees from the x axis. SVG turns clockwise for positive angles
        // because its y axis points down, hence the minus sign in rotate.
        double angle = std::atan2(p.direction.y, p.direction.x) * 180.0 / M_PI;
        double x = px(p.position.x), y = py(p.position.y);
        double width = giTextWidth(p.text, p.height, p.widthFactor) * m_scale;
        std::string transform;
        if (std::fabs(angle) > 1e-9) {
            transform += "rotate(" + num(-angle) + " " + num(x) + " " + num(y) + ")";
        }
        if (std::fabs(p.oblique) > 1e-9) {
            // skewX works about the origin, so the text position is moved there and back. The
            // rightmost transform acts first, which means the slant comes before the rotation. The
            // minus sign makes a positive oblique angle lean the tops to the right.
            transform += (transform.empty() ? "" : " ") + std::string("translate(") + num(x) + " " +
                         num(y) + ") skewX(" + num(-p.oblique * 180.0 / M_PI) + ") translate(" +
                         num(-x) + " " + num(-y) + ")";
        }
        // The text needs a fill of its own, as the layer group sets fill to none.
        out += "<text x=\"" + num(x) + "\" y=\"" + num(y) + "\" font-size=\"" +
               num(p.height * m_scale) + "\" textLength=\"" + num(width) +
               "\" lengthAdjust=\"spacingAndGlyphs\" fill=\"" + color + "\" stroke=\"none\"" +
               (transform.empty() ? "" : " transform=\"" + transform + "\"") + ">" +
               xmlEscaped(p.text) + "</text>\n";
        return;
    }
    case GiPrimitive::Kind::kShell: {
        // Each face as its outline.
        const auto& faces = p.faceList;
        // The list holds a corner count followed by that many point indices, face after face:
        // 3,0,1,2,4,0,2,3,4 is a triangle and a quadrilateral. A negative count is used by its
        // size.
        for (size_t i = 0; i < faces.size();) {
            int n = std::abs(faces[i++]);
            std::string d;
            // The second condition ends a face whose count runs past the end of the list.
            for (int k = 0; k < n && i < faces.size(); ++k, ++i) {
                int index = faces[i];
                // A bad index is passed over, but both counters still advance, so the next count
                // is read from the right place.
                if (index < 0 || static_cast<size_t>(index) >= p.points.size()) {
                    continue;
                }
                d += (d.empty() ? "M" : " L") + num(px(p.points[index].x)) + " " +
                     num(py(p.points[index].y));
            }
            if (!d.empty()) {
                out += "<path d=\"" + d + " Z\" stroke=\"" + color + "\"/>\n";
            }
        }
        return;
    }
    default:
        break;
    }
    // Everything else, and curves out of the plan, as their outline.
    std::vector<AcGePoint3d> outline = giOutline(p, 0.25 / m_scale);
    // The value 0.25 / m_scale handed over above is a quarter of a pixel in drawing units, for
    // example 0.0125 at 20 pixels per unit.
    if (outline.empty()) {
        return;
    }
    std::string d;
    for (const AcGePoint3d& point : outline) {
        d += (d.empty() ? "M" : " L") + num(px(point.x)) + " " + num(py(point.y));
    }
    if (outline.size() == 1) {
        // A segment without length still shows as a dot, thanks to the round line caps set on the
        // layer group.
        d += " l0 0"; // a dot
    }
    // Other outlines inherit fill "none" from the group.
    bool filled = p.kind == GiPrimitive::Kind::kPolygon && p.fillType == kAcGiFillAlways;
    out += "<path d=\"" + d + "\" stroke=\"" + color + "\"" +
           (filled ? " fill=\"" + color + "\"" : "") + dashesOf(p) + "/>\n";
}

void SvgPicture::write(std::ostream& out) {
    if (m_options.isometric) {
        writeIsometric(out);
        return;
    }
    collect();
    // A copy, so that the default 10 by 10 area sizes the picture while data-extents can still
    // report "empty".
    AcDbExtents box = m_extents;
    if (box.isEmpty()) {
        box = AcDbExtents({0, 0, 0}, {10, 10, 0});
    }
    double width = box.maxPoint().x - box.minPoint().x;
    double height = box.maxPoint().y - box.minPoint().y;
    // The small floor keeps the scale finite when all that is drawn is a single point.
    double longest = std::max({width, height, 1e-9});
    double margin = longest * m_options.marginRatio;
    // Extents of 100 by 50 with a margin ratio of 0.04 give a margin of 4 and a scale of 1600 /
    // 108 = 14.81, so the picture measures 1600 by 859.26 pixels.
    m_scale = m_options.longSidePixels / (longest + 2 * margin);
    // The origin is the top left corner of the picture, margin included.
    m_originX = box.minPoint().x - margin;
    m_originY = box.maxPoint().y + margin;
    double pictureWidth = (width + 2 * margin) * m_scale;
    double pictureHeight = (height + 2 * margin) * m_scale;

    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << num(pictureWidth)
        << "\" height=\"" << num(pictureHeight) << "\" viewBox=\"0 0 " << num(pictureWidth) << " "
        << num(pictureHeight) << "\" data-extents=\"";
    if (m_extents.isEmpty()) {
        out << "empty";
    } else {
        // Written in the stream's own number format, not through num(), so small drawings are not
        // cut to two decimals.
        out << m_extents.minPoint().x << " " << m_extents.minPoint().y << " "
            << m_extents.maxPoint().x << " " << m_extents.maxPoint().y;
    }
    out << "\" data-scale=\"" << m_scale << "\">\n"
        << "<rect x=\"0\" y=\"0\" width=\"" << num(pictureWidth) << "\" height=\""
        << num(pictureHeight) << "\" fill=\"#ffffff\"/>\n";

    // Layers in the order the layer table holds them, each with what it draws in order.
    std::vector<AcDbObjectId> order;
    std::map<AcDbObjectId, std::string> bodies;
    for (const GiPrimitive& p : m_primitives) {
        // Only the first primitive of a layer adds it to the order; later ones append to the same
        // text.
        auto [at, added] = bodies.try_emplace(p.layerId);
        if (added) {
            order.push_back(p.layerId);
        }
        element(p, at->second);
    }
    if (auto* table = AcDbLayerTable::cast(DbInternals::peek(m_db->layerTableId()))) {
        const auto& records = table->recordIds();
        // A layer missing from the table compares as the end and goes last. The stable sort keeps
        // such layers in the order they were first drawn. The order matters because later groups
        // paint over earlier ones.
        std::stable_sort(order.begin(), order.end(), [&](AcDbObjectId a, AcDbObjectId b) {
            return std::find(records.begin(), records.end(), a) <
                   std::find(records.begin(), records.end(), b);
        });
    }
    for (AcDbObjectId id : order) {
        out << "<g class=\"layer\" data-layer=\"" << xmlEscaped(layer(id).name)
            << "\" fill=\"none\" stroke-width=\"1\" stroke-linecap=\"round\" "
               "stroke-linejoin=\"round\" font-family=\"monospace\">\n"
            << bodies[id] << "</g>\n";
    }
    out << "</svg>\n";
}

} // namespace

namespace {

// The isometric view: screen right, screen up and towards the viewer, from the south-east.
const AcGeVector3d kIsoRight = AcGeVector3d(1, 1, 0).normal();
// The three view axes have unit length and are perpendicular to each other, so dot products with
// them give undistorted screen coordinates and depth. Changing one means changing the others to
// match.
const AcGeVector3d kIsoUp = AcGeVector3d(-1, 1, 2).normal();
const AcGeVector3d kIsoToViewer = AcGeVector3d(1, -1, 1).normal();
// Light from over the viewer's left shoulder.
const AcGeVector3d kIsoLight = AcGeVector3d(0.3, -1.0, 1.6).normal();
// Faces of solids drawn in black (colour 7) show in this steel grey instead.
constexpr int kSolidGrey[3] = {0x9a, 0xa7, 0xb4};

struct IsoFace {
    // Mean position of the corners along the line to the viewer; a larger value is nearer.
    double depth;
    std::string path;
    std::string fill;
};

// Multiplies each channel by the light: "#ff0000" at 0.5 gives "#7f0000".
std::string shaded(const std::string& color, double light) {
    int rgb[3] = {0, 0, 0};
    std::sscanf(color.c_str(), "#%2x%2x%2x", &rgb[0], &rgb[1], &rgb[2]);
    // Black times any light stays black and the faces would merge into one blot. A colour that
    // cannot be read ends up here too.
    if (rgb[0] == 0 && rgb[1] == 0 && rgb[2] == 0) {
        std::copy(std::begin(kSolidGrey), std::end(kSolidGrey), rgb);
    }
    char text[8];
    // Clamping holds each channel to two digits, so the text always fits the buffer.
    std::snprintf(text, sizeof text, "#%02x%02x%02x",
                  std::clamp(static_cast<int>(rgb[0] * light), 0, 255),
                  std::clamp(static_cast<int>(rgb[1] * light), 0, 255),
                  std::clamp(static_cast<int>(rgb[2] * light), 0, 255));
    return text;
}

} // namespace

// Goes over the primitives twice: first to measure them on the screen plane, then to draw them, as
// the scale is not known before all points are seen.
void SvgPicture::writeIsometric(std::ostream& out) {
    collect();
    // Extents on the screen plane.
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    bool any = false;
    auto extend = [&](const AcGePoint3d& p) {
        const double x = kIsoRight.dotProduct(p.asVector());
        const double y = kIsoUp.dotProduct(p.asVector());
        // The first point sets all four bounds, otherwise the origin would always count as part of
        // the picture.
        if (!any) {
            minX = maxX = x;
            minY = maxY = y;
            any = true;
        }
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    };
    // Runs parallel to m_primitives. Entries of shells and texts stay empty, so a text draws
    // nothing in this view.
    std::vector<std::vector<AcGePoint3d>> outlines(m_primitives.size());
    for (size_t i = 0; i < m_primitives.size(); ++i) {
        const GiPrimitive& p = m_primitives[i];
        if (p.kind == GiPrimitive::Kind::kShell) {
            for (const AcGePoint3d& point : p.points) {
                extend(point);
            }
        } else if (p.kind != GiPrimitive::Kind::kText) {
            // A fixed value in drawing units, because there is no pixel scale yet.
            outlines[i] = giOutline(p, 0.01);
            for (const AcGePoint3d& point : outlines[i]) {
                extend(point);
            }
        }
    }
    if (!any) {
        maxX = maxY = 10.0;
    }
    // Fitted in the same way as the plan, but from the projected bounds.
    const double width = maxX - minX, height = maxY - minY;
    const double margin = std::max({width, height, 1e-9}) * m_options.marginRatio;
    const double scale = m_options.longSidePixels / (std::max({width, height, 1e-9}) + 2 * margin);
    const double pictureWidth = (width + 2 * margin) * scale;
    const double pictureHeight = (height + 2 * margin) * scale;
    auto sx = [&](const AcGePoint3d& p) {
        return (kIsoRight.dotProduct(p.asVector()) - minX + margin) * scale;
    };
    auto sy = [&](const AcGePoint3d& p) {
        return (maxY + margin - kIsoUp.dotProduct(p.asVector())) * scale;
    };

    std::string lines;
    std::vector<IsoFace> faces;
    for (size_t i = 0; i < m_primitives.size(); ++i) {
        const GiPrimitive& p = m_primitives[i];
        const std::string color = strokeOf(p);
        // Dashes are left out here: dashesOf relies on m_scale, which this view does not set.
        if (p.kind != GiPrimitive::Kind::kShell) {
            std::string d;
            for (const AcGePoint3d& point : outlines[i]) {
                d += (d.empty() ? "M" : " L") + num(sx(point)) + " " + num(sy(point));
            }
            if (!d.empty()) {
                lines += "<path d=\"" + d + "\" stroke=\"" + color + "\"/>\n";
            }
            continue;
        }
        const auto& list = p.faceList;
        for (size_t k = 0; k < list.size();) {
            const int n = std::abs(list[k++]);
            std::vector<AcGePoint3d> corners;
            for (int c = 0; c < n && k < list.size(); ++c, ++k) {
                const int index = list[k];
                if (index >= 0 && static_cast<size_t>(index) < p.points.size()) {
                    corners.push_back(p.points[index]);
                }
            }
            if (corners.size() < 3) {
                continue;
            }
            // The first three corners decide the plane. If they lie on one line the product is
            // zero and the face is skipped below.
            AcGeVector3d normal = (corners[1] - corners[0]).crossProduct(corners[2] - corners[0]);
            if (normal.length() < 1e-12) {
                continue;
            }
            normal.normalize();
            // Shells of solids wind their faces outwards: the far side is hidden.
            if (normal.dotProduct(kIsoToViewer) < 0.0) {
                // Faces seen exactly edge-on give zero and are kept.
                continue;
            }
            IsoFace face;
            face.depth = 0.0;
            std::string d;
            for (const AcGePoint3d& corner : corners) {
                face.depth += kIsoToViewer.dotProduct(corner.asVector()) / corners.size();
                d += (d.empty() ? "M" : " L") + num(sx(corner)) + " " + num(sy(corner));
            }
            face.path = d + " Z";
            // Runs from 0.45 for a face along the light to 1.0 for one square to it. A level top
            // face gets 0.45 + 0.55 * 0.837 = 0.91, which turns "#ff0000" into "#e80000".
            face.fill = shaded(color, 0.45 + 0.55 * std::fabs(normal.dotProduct(kIsoLight)));
            faces.push_back(std::move(face));
        }
    }
    // Farthest first, so that nearer faces paint over them. Faces of equal depth stay in recorded
    // order.
    std::stable_sort(faces.begin(), faces.end(),
                     [](const IsoFace& a, const IsoFace& b) { return a.depth < b.depth; });

    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << num(pictureWidth)
        << "\" height=\"" << num(pictureHeight) << "\" viewBox=\"0 0 " << num(pictureWidth) << " "
        << num(pictureHeight) << "\" data-view=\"isometric\" data-faces=\"" << faces.size()
        << "\">\n"
        << "<rect x=\"0\" y=\"0\" width=\"" << num(pictureWidth) << "\" height=\""
        << num(pictureHeight) << "\" fill=\"#ffffff\"/>\n"
        << "<g class=\"outlines\" fill=\"none\" stroke-width=\"1\">\n"
        << lines << "</g>\n<g class=\"faces\" stroke-width=\"0.4\" stroke-linejoin=\"round\">\n";
    for (const IsoFace& face : faces) {
        // The thin stroke in the face's own colour closes the hairline gaps that smoothing leaves
        // between neighbours.
        out << "<path d=\"" << face.path << "\" fill=\"" << face.fill << "\" stroke=\"" << face.fill
            << "\"/>\n";
    }
    out << "</g>\n</svg>\n";
}

// Indices 0 to 9 come from the table, 250 to 255 are greys, 10 to 249 are computed from hue and
// shade, and anything else shows black.
std::string giColorOfIndex(int index) {
    static const char* const kFirst[] = {"#000000", "#ff0000", "#ffff00", "#00ff00", "#00ffff",
                                         "#0000ff", "#ff00ff", "#000000", "#808080", "#c0c0c0"};
    char buffer[8];
    if (index >= 0 && index <= 9) {
        return kFirst[index];
    }
    if (index >= 250 && index <= 255) {
        // Gives 51, 91, 131, 171, 211 and 251.
        int grey = 51 + (index - 250) * 40;
        std::snprintf(buffer, sizeof buffer, "#%02x%02x%02x", grey, grey, grey);
        return buffer;
    }
    if (index < 10 || index > 255) {
        return kFirst[7];
    }
    // Hue in steps of 15 degrees; within a step, five shades, each full and half saturated.
    double hue = ((index / 10) - 1) * 15.0;
    // The last digit picks brightness and saturation. Index 41 has hue 45, brightness 1.0 and half
    // saturation, which works out as "#ffdf80".
    int shade = (index % 10) / 2;
    bool half = (index % 10) % 2 == 1;
    static const double kValue[] = {1.0, 0.8, 0.6, 0.5, 0.3};
    double v = kValue[shade];
    double s = half ? 0.5 : 1.0;
    double c = v * s;
    double h = hue / 60.0;
    double x = c * (1 - std::fabs(std::fmod(h, 2.0) - 1));
    double r = 0, g = 0, b = 0;
    // h goes from 0 to 5.75, one case for each sixth of the colour circle.
    switch (static_cast<int>(h) % 6) {
    case 0:
        r = c, g = x;
        break;
    case 1:
        r = x, g = c;
        break;
    case 2:
        g = c, b = x;
        break;
    case 3:
        g = x, b = c;
        break;
    case 4:
        r = x, b = c;
        break;
    default:
        r = c, b = x;
    }
    // Lifts all three channels by the same amount; it is zero at full saturation.
    double m = v - c;
    std::snprintf(buffer, sizeof buffer, "#%02x%02x%02x", static_cast<int>((r + m) * 255 + 0.5),
                  static_cast<int>((g + m) * 255 + 0.5), static_cast<int>((b + m) * 255 + 0.5));
    return buffer;
}

// A null database leaves the stream untouched.
void giWriteModelSpaceSvg(AcDbDatabase* db, std::ostream& out, const GiSvgOptions& options) {
    if (db == nullptr) {
        return;
    }
    SvgPicture(db, options).write(out);
}

bool giSaveModelSpaceSvg(AcDbDatabase* db, const std::string& path, std::wstring& error,
                         const GiSvgOptions& options) {
    if (db == nullptr) {
        error = L"there is no drawing to draw";
        return false;
    }
    // The side file lies next to the target, so the rename stays within one file system. Until
    // then an existing picture remains as it was.
    std::string temporary = path + ".part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) {
            error = L"cannot write " + std::wstring(path.begin(), path.end());
            return false;
        }
        giWriteModelSpaceSvg(db, out, options);
        // Pushes out buffered bytes so that the test below also notices late failures such as a
        // full disk. The block around the stream closes it before the rename.
        out.flush();
        if (!out) {
            error = L"cannot write " + std::wstring(path.begin(), path.end());
            std::remove(temporary.c_str());
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temporary, path, ec);
    if (ec) {
        error = L"cannot write " + std::wstring(path.begin(), path.end());
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}
