/*
 * Files one B-rep body to and from drawing records and draws it. The writers turn the shape into
 * Open CASCADE's binary or text form and split that into filer items; the readers rebuild the form
 * from the items in the same order and parse it. A null shape is a valid value in both formats: a
 * false flag in DWG, no items in DXF. A reader changes the caller's shape only when it returns
 * eOk.
 */
#include "solid/solidbody.h"

#include <cstring>

namespace qvocc {

namespace {

// A DXF text item holds at most this many characters.
constexpr size_t kDxfTextChunk = 255;
// Writing and reading share this limit, so a body that was written is not refused for its size.
constexpr Adesk::UInt32 kMaxBodyBytes = 0x7fffffff;

// Copies one char to one wchar_t, which is right only for ASCII; dxfInBody refuses codes above
// 0x7f to match.
std::wstring widenAscii(const std::string& text) {
    return std::wstring(text.begin(), text.end());
}

} // namespace

Acad::ErrorStatus dwgOutBody(AcDbDwgFiler* filer, const TopoDS_Shape& shape) {
    filer->writeBool(!shape.IsNull());
    if (shape.IsNull()) {
        return filer->filerStatus();
    }
    std::string bytes;
    if (!writeBinary(shape, bytes) || bytes.size() > kMaxBodyBytes) {
        // The true flag is already out by now, so the filer is put in error as well as the return
        // value.
        filer->setFilerStatus(Acad::eGeneralModelingFailure);
        return Acad::eGeneralModelingFailure;
    }
    filer->writeUInt32(static_cast<Adesk::UInt32>(bytes.size()));
    filer->writeBytes(bytes.data(), bytes.size());
    return filer->filerStatus();
}

Acad::ErrorStatus dwgInBody(AcDbDwgFiler* filer, TopoDS_Shape& shape) {
    bool hasBody = false;
    if (filer->readBool(&hasBody) != Acad::eOk) {
        return filer->filerStatus();
    }
    if (!hasBody) {
        shape = TopoDS_Shape();
        return Acad::eOk;
    }
    Adesk::UInt32 size = 0;
    if (filer->readUInt32(&size) != Acad::eOk) {
        return filer->filerStatus();
    }
    // Checked before a string is allocated from a size read out of the file.
    if (size > kMaxBodyBytes) {
        return Acad::eDwgObjectImproperlyRead;
    }
    std::string bytes(size, '\0');
    if (filer->readBytes(bytes.data(), size) != Acad::eOk) {
        return filer->filerStatus();
    }
    TopoDS_Shape read;
    if (!readBinary(bytes, read) || read.IsNull()) {
        return Acad::eDwgObjectImproperlyRead;
    }
    shape = read;
    return Acad::eOk;
}

Acad::ErrorStatus dxfOutBody(AcDbDxfFiler* filer, const TopoDS_Shape& shape) {
    if (shape.IsNull()) {
        return filer->filerStatus();
    }
    std::string text;
    if (!writeText(shape, text)) {
        filer->setFilerStatus(Acad::eGeneralModelingFailure);
        return Acad::eGeneralModelingFailure;
    }
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        int group = AcDb::kDxfText;
        size_t offset = 0;
        // A do loop, so that an empty line still yields one group 1 item and keeps its place. A
        // line of 600 characters goes out as 255 (group 1), then 255 and 90 (group 3).
        do {
            std::wstring chunk = widenAscii(line.substr(offset, kDxfTextChunk));
            filer->writeString(group, chunk.c_str());
            group = AcDb::kDxfXTextString;
            offset += kDxfTextChunk;
        } while (offset < line.size());
        start = end + 1;
    }
    return filer->filerStatus();
}

Acad::ErrorStatus dxfInBody(AcDbDxfFiler* filer, TopoDS_Shape& shape) {
    std::string text;
    bool any = false;
    resbuf item;
    while (!filer->atEndOfObject() && !filer->atExtendedData() &&
           filer->readItem(&item) == Acad::eOk) {
        if (item.restype != AcDb::kDxfText && item.restype != AcDb::kDxfXTextString) {
            // The item belongs to whatever is filed after the body, so it goes back for the next
            // reader.
            filer->pushBackItem();
            break;
        }
        // Group 1 starts a new line and group 3 continues the one before; the first item has no
        // line to end.
        if (item.restype == AcDb::kDxfText && any) {
            text += '\n';
        }
        any = true;
        for (const wchar_t* c = item.resval.rstring; c != nullptr && *c != 0; ++c) {
            if (*c > 0x7f) {
                return Acad::eBadDxfSequence;
            }
            text += static_cast<char>(*c);
        }
    }
    if (!any) {
        shape = TopoDS_Shape();
        return Acad::eOk;
    }
    // dxfOutBody files no item for the end of the text, so the last line's newline is put back
    // here.
    text += '\n';
    TopoDS_Shape read;
    if (!readText(text, read) || read.IsNull()) {
        return Acad::eBadDxfSequence;
    }
    shape = read;
    return Acad::eOk;
}

bool drawBody(AcGiWorldDraw* mode, const TopoDS_Shape& shape) {
    Mesh mesh;
    if (mode == nullptr || !triangulate(shape, mesh)) {
        return false;
    }
    std::vector<Adesk::Int32> faceList(mesh.faceList.begin(), mesh.faceList.end());
    mode->geometry().shell(static_cast<Adesk::UInt32>(mesh.vertices.size()), mesh.vertices.data(),
                           static_cast<Adesk::UInt32>(faceList.size()), faceList.data());
    return true;
}

} // namespace qvocc
