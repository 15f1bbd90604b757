/*
 * Builds an SVG document as text: the drawing calls append elements to one body string, and svg
 * wraps that body in the root element. Elements appear in call order, so later shapes paint over
 * earlier ones.
 */
#include "mfc/uipicture.h"

#include "mfc/wformat.h"

namespace {

// Works character by character in one pass, so the ampersands it writes are not escaped again.
std::wstring escape(const CString& text) {
    std::wstring out;
    for (wchar_t ch : text.str()) {
        switch (ch) {
        case L'&':
            out += L"&amp;";
            break;
        case L'<':
            out += L"&lt;";
            break;
        case L'>':
            out += L"&gt;";
            break;
        case L'"':
            out += L"&quot;";
            break;
        default:
            out += ch;
        }
    }
    return out;
}

} // namespace

// CLR_DEFAULT becomes "none", which leaves a fill or stroke unpainted. Other colours become two
// hex digits per channel, so RGB(255, 128, 0) gives #ff8000.
CString svgColour(COLORREF colour) {
    if (colour == CLR_DEFAULT) {
        return L"none";
    }
    return qvfmt::format(L"#%02x%02x%02x", GetRValue(colour), GetGValue(colour), GetBValue(colour));
}

void UiPicture::rect(const CRect& r, COLORREF fill, COLORREF stroke) {
    m_body += qvfmt::format(L"<rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"%d\" fill=\"%ls\" "
                            L"stroke=\"%ls\"/>\n",
                            r.left, r.top, r.Width(), r.Height(), svgColour(fill).GetString(),
                            svgColour(stroke).GetString());
}

void UiPicture::line(CPoint from, CPoint to, COLORREF stroke) {
    m_body += qvfmt::format(L"<line x1=\"%d\" y1=\"%d\" x2=\"%d\" y2=\"%d\" stroke=\"%ls\"/>\n",
                            from.x, from.y, to.x, to.y, svgColour(stroke).GetString());
}

void UiPicture::text(const CRect& box, const CString& text, COLORREF colour, bool bold,
                     bool centred) {
    if (text.IsEmpty() || box.IsRectEmpty()) {
        return;
    }
    // Each text gets its own clip number, since ids must be unique within the document for the
    // reference below to find the right rectangle.
    int clip = ++m_clips;
    m_body += qvfmt::format(L"<clipPath id=\"c%d\"><rect x=\"%d\" y=\"%d\" width=\"%d\" "
                            L"height=\"%d\"/></clipPath>\n",
                            clip, box.left, box.top, box.Width(), box.Height());
    // For centred text x is the middle of the box and needs the matching text-anchor; otherwise
    // the text starts 2 units inside the left edge. A box with top 10 and height 20 puts the
    // baseline at 10 + 29 / 2 = 24.
    int x = centred ? box.CenterPoint().x : box.left + 2;
    int y = box.top + (box.Height() + 9) / 2;
    m_body +=
        qvfmt::format(L"<text x=\"%d\" y=\"%d\" clip-path=\"url(#c%d)\" fill=\"%ls\"%ls%ls>", x, y,
                      clip, svgColour(colour).GetString(), bold ? L" font-weight=\"bold\"" : L"",
                      centred ? L" text-anchor=\"middle\"" : L"");
    m_body += escape(text) + L"</text>\n";
}

// The view box matches the width and height, so one dialog unit is one SVG unit. The body is left
// unchanged, so more can be drawn and svg called again.
CString UiPicture::svg() const {
    return qvfmt::format(L"<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%d\" height=\"%d\" "
                         L"viewBox=\"0 0 %d %d\" font-family=\"sans-serif\" font-size=\"11\">\n",
                         m_width, m_height, m_width, m_height) +
           m_body + L"</svg>\n";
}
