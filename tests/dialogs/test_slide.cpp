/*
 * Writes small slide files by hand and checks what the slide control reads from them and draws.
 * writeSlide builds the bytes of a file, LoadSlide returns how many vectors it got, and the parent
 * window's picture shows the lines as SVG text. Along the way the test covers the control's
 * properties, its about box and its runtime class. The last test tries to create a control from a
 * class id that cannot be found.
 */
#include "dialogFixture.h"

#include "dialogs/Slide.h"
#include "mfc/uipicture.h"

namespace {

// A little-endian slide of the given vectors, with the header's 0x1234 test number.
void writeSlide(const std::filesystem::path& path,
                const std::vector<std::array<int16_t, 4>>& vectors, bool cutShort = false) {
    std::string bytes = std::string("AutoCAD Slide\r\n\x1a", 16) + '\0';
    bytes += static_cast<char>(56); // type
    bytes += static_cast<char>(2);  // level
    // Low byte first, so 1000, which is 0x03E8, goes out as E8 03.
    auto word = [&bytes](int value) {
        bytes += static_cast<char>(value & 0xFF);
        bytes += static_cast<char>((value >> 8) & 0xFF);
    };
    word(1000); // width in dots
    word(500);  // height
    word(0);
    word(0); // the aspect ratio, not used
    word(0); // fill
    // The header puts 17 + 2 + 4 + 4 + 2 = 29 bytes before the test number, which therefore sits
    // at 29 and 30.
    bytes += static_cast<char>(0x34);
    bytes += static_cast<char>(0x12);
    // Stored big-endian test number 0x1234 reads 34 12 in a little-endian file.
    bytes[29] = 0x34;
    bytes[30] = 0x12;
    for (const auto& v : vectors) {
        for (int16_t value : v) {
            word(value);
        }
    }
    // A vector from the last point: 0xFE, dx, dy.
    bytes += static_cast<char>(10);
    // The marker is the high byte of its word, so dx goes out before it.
    bytes += static_cast<char>(0xFE);
    bytes += static_cast<char>(-10);
    if (!cutShort) {
        word(0xFC00);
    }
    std::ofstream(path, std::ios::binary) << bytes;
}

TEST(SlideWindow, TheControlKeepsItsPropertiesAndDrawsTheSlidesVectors) {
    CWnd parent;
    ASSERT_TRUE(parent.Create(L"#32770", L"Slides", WS_VISIBLE, CRect(0, 0, 220, 120), nullptr, 0));
    CSlide slide;
    EXPECT_EQ(CSlide::GetClsid(), L"{8695A9D3-8E23-11D0-AFB0-B4F2CFB06B7E}");
    ASSERT_TRUE(
        slide.Create(L"ignored", L"", WS_CHILD | WS_VISIBLE, CRect(10, 10, 210, 110), &parent, 7));
    EXPECT_TRUE(slide.GetEnabled());
    slide.SetEnabled(FALSE);
    EXPECT_FALSE(slide.GetEnabled());
    slide.SetLongProperty(2, 42);
    EXPECT_EQ(slide.GetLongProperty(2), 42);
    slide.SetStringProperty(2, L"text"); // not the property's type: ignored
    EXPECT_EQ(slide.GetLongProperty(2), 42);
    slide.SetStringProperty(11, L"caption");
    EXPECT_EQ(slide.GetStringProperty(11), L"caption");
    EXPECT_EQ(slide.GetLongProperty(99), 0); // no such property

    std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("qv_slide_" + std::to_string(getpid()) + ".sld");
    writeSlide(file, {{0, 0, 1000, 500}, {1000, 0, 0, 500}});
    // Two absolute vectors and the relative one that writeSlide adds make three.
    EXPECT_EQ(slide.LoadSlide(CString(file.wstring())), 3);
    EXPECT_EQ(slide.GetSlideFile(), CString(file.wstring()));
    UiPicture picture(220, 120);
    parent.DrawPicture(picture, CPoint(0, 0));
    std::string svg = qvfmt::narrow(picture.svg().str());
    // The slide's 1000 by 500 dots fill the control's 200 by 100, a scale of 0.2, and y turns
    // over: slide y 0 lands at 110 and y 500 at 10.
    EXPECT_NE(svg.find("<line x1=\"10\" y1=\"110\" x2=\"210\" y2=\"10\""), std::string::npos)
        << svg;
    EXPECT_NE(svg.find("<line x1=\"210\" y1=\"110\" x2=\"10\" y2=\"10\""), std::string::npos)
        << svg;

    writeSlide(file, {{0, 0, 10, 10}}, true); // cut short: what was read stays
    EXPECT_EQ(slide.LoadSlide(CString(file.wstring())), 2);
    std::ofstream(file, std::ios::binary) << "not a slide";
    // Without the slide header the answer is -1, not a count of 0.
    EXPECT_EQ(slide.LoadSlide(CString(file.wstring())), -1);
    std::filesystem::remove(file);

    ScriptedUiRunner runner;
    ScopedUiRunner scope(runner);
    slide.AboutBox();
    EXPECT_EQ(runner.logLines().back(), L"box \"Slide viewer\" -> OK [OK] (no script)");
    CRuntimeClass const* kind = slide.GetRuntimeClass();
    EXPECT_STREQ(kind->m_lpszClassName, "CSlide");
    EXPECT_EQ(kind->m_pBaseClass, RUNTIME_CLASS(CWnd));
    EXPECT_EQ(kind->m_wSchema, 0xFFFFu);
    // CreateObject hands over a new object, which the pointer deletes.
    std::unique_ptr<CObject> made(kind->CreateObject());
    EXPECT_NE(dynamic_cast<CSlide*>(made.get()), nullptr);
}

TEST(SlideWindow, AnUnknownClassIdMakesNoControl) {
    CWnd parent;
    ASSERT_TRUE(parent.Create(L"#32770", L"Slides", WS_VISIBLE, CRect(0, 0, 220, 120), nullptr, 0));
    CWnd window;
    EXPECT_FALSE(window.CreateControl(L"{00000000-0000-0000-0000-000000000000}", L"", WS_CHILD,
                                      CRect(0, 0, 10, 10), &parent, 3));
    // A refused creation leaves no window handle.
    EXPECT_EQ(window.m_hWnd, nullptr);
}

} // namespace
