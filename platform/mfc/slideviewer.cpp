// The stand-in slide viewer. A slide file is a header (the slide magic text, CR LF ^Z NUL, a type
// byte, a level byte, the drawing's width and height in dots, an aspect ratio, a fill flag
// and the test number 0x1234 that tells the byte order) followed by records of 16-bit
// words: a vector (from x, from y, to x, to y), an offset vector, a vector from the last
// point, a fill, a colour, and the end (0xFC00).
#include "mfc/afxctl.h"

#include "mfc/afxwin.h"
#include "mfc/uipicture.h"
#include "mfc/uiservice.h"
#include "mfc/wformat.h"

#include <fstream>
#include <map>

const wchar_t* const kSlideViewerClassId = L"{8695A9D3-8E23-11D0-AFB0-B4F2CFB06B7E}";

namespace {

constexpr char kSlideMagic[] = "AutoCAD Slide\r\n\x1a";
constexpr size_t kSlideHeaderSize = 31;
constexpr DISPID kSlideFileProperty = 1;
constexpr DISPID kLoadSlideMethod = 10;

struct SlideVector {
    int fromX, fromY, toX, toY;
};

struct Slide {
    int width = 0;
    int height = 0;
    std::vector<SlideVector> vectors;
};

// False when the file is not a slide; a slide cut short keeps the vectors before the cut.
bool readSlide(const CString& path, Slide& slide) {
    std::ifstream in(qvfmt::narrow(path.str()), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() < kSlideHeaderSize ||
        bytes.compare(0, sizeof kSlideMagic, kSlideMagic, sizeof kSlideMagic) != 0) {
        return false;
    }
    auto byteAt = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
    bool bigEndian = byteAt(29) == 0x12 && byteAt(30) == 0x34;
    auto word = [&](size_t i) -> int {
        unsigned value =
            bigEndian ? (byteAt(i) << 8) | byteAt(i + 1) : byteAt(i) | (byteAt(i + 1) << 8);
        return static_cast<int16_t>(value);
    };
    slide = Slide();
    slide.width = word(19);
    slide.height = word(21);
    size_t at = kSlideHeaderSize;
    int lastX = 0, lastY = 0;
    while (at + 2 <= bytes.size()) {
        unsigned head = static_cast<unsigned>(word(at)) & 0xFFFF;
        unsigned kind = head >> 8;
        auto offset = [&](size_t i) {
            return static_cast<int>(static_cast<signed char>(bytes[i]));
        };
        if (kind < 0x80) {
            if (at + 8 > bytes.size()) {
                break;
            }
            SlideVector v{word(at), word(at + 2), word(at + 4), word(at + 6)};
            slide.vectors.push_back(v);
            lastX = v.fromX;
            lastY = v.fromY;
            at += 8;
        } else if (kind == 0xFB) { // offset vector: bytes dx1, dy1, dx2, dy2 from the last point
            if (at + 5 > bytes.size()) {
                break;
            }
            int low = offset(bigEndian ? at + 1 : at);
            SlideVector v{lastX + low, lastY + offset(at + 2), lastX + offset(at + 3),
                          lastY + offset(at + 4)};
            slide.vectors.push_back(v);
            lastX = v.fromX;
            lastY = v.fromY;
            at += 5;
        } else if (kind == 0xFC) {
            break;
        } else if (kind == 0xFD) { // a fill: its points are drawn as its outline's vectors
            at += 6;
        } else if (kind == 0xFE) { // from the last point by bytes dx, dy
            if (at + 3 > bytes.size()) {
                break;
            }
            int low = offset(bigEndian ? at + 1 : at);
            SlideVector v{lastX, lastY, lastX + low, lastY + offset(at + 2)};
            slide.vectors.push_back(v);
            lastX = v.toX;
            lastY = v.toY;
            at += 3;
        } else { // 0xFF: a new colour
            at += 2;
        }
    }
    return true;
}

class SlideViewer : public UiActiveXControl {
public:
    SlideViewer() {
        // The dispatch table: each property's type, with its starting value.
        for (DISPID id : {1, 11}) {
            m_properties[id].type = VT_BSTR;
        }
        for (DISPID id : {2, 3}) {
            m_properties[id].type = VT_I4;
        }
        for (DISPID id : {4, 5, 6, 7, 8, 12, static_cast<int>(DISPID_ENABLED)}) {
            m_properties[id].type = VT_BOOL;
        }
        m_properties[DISPID_ENABLED].number = -1;
    }

    bool getProperty(DISPID id, UiDispatchValue& value) const override {
        auto it = m_properties.find(id);
        if (it == m_properties.end()) {
            return false;
        }
        value = it->second;
        return true;
    }
    bool setProperty(DISPID id, const UiDispatchValue& value) override {
        auto it = m_properties.find(id);
        if (it == m_properties.end() || it->second.type != value.type) {
            return false;
        }
        it->second = value;
        if (id == kSlideFileProperty) {
            load(value.text);
        }
        return true;
    }
    bool invoke(DISPID id, const std::vector<UiDispatchValue>& arguments,
                UiDispatchValue& result) override {
        if (id == 9) {
            return arguments.size() == 1 && arguments[0].type == VT_UNKNOWN;
        }
        if (id == kLoadSlideMethod) {
            if (arguments.size() != 1 || arguments[0].type != VT_BSTR) {
                return false;
            }
            result.type = VT_I4;
            result.number =
                load(arguments[0].text) ? static_cast<LONG>(m_slide.vectors.size()) : -1;
            if (result.number >= 0) {
                m_properties[kSlideFileProperty].text = arguments[0].text;
            }
            return true;
        }
        if (id == DISPID_ABOUTBOX) {
            AfxMessageBox(L"Slide viewer", MB_OK | MB_ICONINFORMATION);
            return true;
        }
        return false;
    }
    void draw(UiPicture& picture, const CRect& box) const override {
        picture.rect(box, RGB(0, 0, 0), GetSysColor(COLOR_BTNSHADOW));
        if (m_slide.width <= 0 || m_slide.height <= 0) {
            return;
        }
        // The slide fills the box keeping its proportions; its y axis points up.
        double scale = std::min(static_cast<double>(box.Width()) / m_slide.width,
                                static_cast<double>(box.Height()) / m_slide.height);
        auto at = [&](int x, int y) {
            return CPoint(box.left + static_cast<int>(x * scale),
                          box.bottom - static_cast<int>(y * scale));
        };
        for (const SlideVector& v : m_slide.vectors) {
            picture.line(at(v.fromX, v.fromY), at(v.toX, v.toY), RGB(255, 255, 255));
        }
    }

private:
    bool load(const CString& path) {
        Slide read;
        if (!readSlide(path, read)) {
            m_slide = Slide();
            return false;
        }
        m_slide = read;
        return true;
    }

    std::map<DISPID, UiDispatchValue> m_properties;
    Slide m_slide;
};

} // namespace

std::unique_ptr<UiActiveXControl> makeSlideViewerControl() {
    return std::make_unique<SlideViewer>();
}
