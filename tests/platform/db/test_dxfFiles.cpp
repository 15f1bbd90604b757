// DXF files: written here and checked by a third-party reader (ezdxf), read back here, and
// damaged files refused with the line where they go wrong.
#include "platform/db/drawingFixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <sstream>

namespace {

using namespace drawingtest;

// Writes the sample drawing with dxfOut, lets the external script read the file, and checks the
// lines it reports. An error made alike by our writer and our reader would pass the read-back test
// below, but not this one.
TEST(DxfFile, WrittenDrawingPassesAThirdPartyAudit) {
    ScratchFolder folder;
    std::string path = (folder / "plan.dxf").string();
    AcDbDatabase db;
    buildSample(db);
    ASSERT_EQ(db.dxfOut(qvWide(path).c_str()), Acad::eOk) << qvNarrow(acdbDrawingFileMessage());

    auto facts = runScript("dxfcheck.py", path);
    // The script's lines are joined so that a failed expectation prints everything the reader
    // found, not just the missing line.
    std::string all = joinedLines(facts);
    EXPECT_TRUE(hasLine(facts, "audit errors 0")) << all;
    EXPECT_TRUE(hasLine(facts, "version AC1015")) << all;
    EXPECT_TRUE(hasLine(facts, "count TESTPIPE 2")) << all;
    EXPECT_TRUE(hasLine(facts, "block VALVE 1")) << all;
    // Lineweights are in hundredths of a millimetre. The 50 here is the kLnWt050 that the
    // read-back test expects on the same layer, and plot 0 is its isPlottable() false.
    EXPECT_TRUE(hasLine(facts, "layer PIPES color 3 plot 0 lw 50 frozen 0 locked 0 on 1")) << all;
    EXPECT_TRUE(hasLine(facts, "layer FROZEN-LOCKED color 5 plot 1 lw -3 frozen 1 locked 1 on 1"))
        << all;
    EXPECT_TRUE(
        hasLine(facts, "class TESTPIPE TestPipe | TestPipe|Product: drawing-file tests | 1 1"))
        << all;
    EXPECT_TRUE(hasLine(facts, "xdata TESTPIPE VELLORAN 1000:ROOM OUTLINE 1000:YES 1040:2.5"))
        << all;
    // ezdxf keeps the tags of a kind it does not know as they stand in the file.
    EXPECT_TRUE(hasLine(facts, "tags TESTPIPE 100:TestPipe 90:2 40:0.25 1:main \\U+00E9t\\U+00E9"))
        << all;
    EXPECT_TRUE(hasLine(facts, "header DIMSCALE 48.0")) << all;
    EXPECT_TRUE(hasLine(facts, "header CLAYER PIPES")) << all;
}

// Writes the same sample and reads it into a second database, then compares entities, block
// contents, layers, header values and extended data.
TEST(DxfFile, WrittenDrawingReadsBackHere) {
    ScratchFolder folder;
    std::string path = (folder / "plan.dxf").string();
    AcDbDatabase db;
    buildSample(db);
    ASSERT_EQ(db.dxfOut(qvWide(path).c_str()), Acad::eOk);

    // Passing false leaves the database without default contents, so what is found in it
    // afterwards came from the file.
    AcDbDatabase read(false);
    ASSERT_EQ(read.readDxfFile(qvWide(path).c_str()), Acad::eOk)
        << qvNarrow(acdbDrawingFileMessage());
    using Pipe = std::tuple<std::wstring, double, std::wstring>;
    // Compares layer, size and label in file order. The sizes 0.25, 0.5 and 0.125 are exact binary
    // fractions, so comparing the doubles with == holds after a trip through text.
    EXPECT_EQ(pipesOf(read.modelSpaceId()),
              (std::vector<Pipe>{{L"PIPES", 0.25, L"main \u00e9t\u00e9"},
                                 {L"FROZEN-LOCKED", 0.5, L"riser"}}));
    AcDbObjectId block = blockNamed(read, L"VALVE");
    ASSERT_FALSE(block.isNull());
    EXPECT_EQ(pipesOf(block), (std::vector<Pipe>{{L"0", 0.125, L"stem"}}));
    AcDbLayerTableRecord* layer = nullptr;
    ASSERT_EQ(acdbOpenObject(layer, layerNamed(read, L"PIPES"), AcDb::kForRead), Acad::eOk);
    EXPECT_FALSE(layer->isPlottable());
    EXPECT_EQ(layer->lineWeight(), AcDb::kLnWt050);
    EXPECT_EQ(layer->colorIndex(), 3);
    // The same pointer is used for the next layer, so this record has to be closed before the
    // pointer is overwritten.
    layer->close();
    ASSERT_EQ(acdbOpenObject(layer, layerNamed(read, L"FROZEN-LOCKED"), AcDb::kForRead), Acad::eOk);
    EXPECT_TRUE(layer->isLocked());
    EXPECT_TRUE(layer->isFrozen());
    layer->close();
    EXPECT_EQ(read.clayer(), layerNamed(read, L"PIPES"));
    EXPECT_EQ(read.dimscale(), 48.0);
    // Imported, not opened: a plain save has no file to write (never the DXF file itself).
    EXPECT_STREQ(read.filename(), L"");
    EXPECT_EQ(read.save(), Acad::eInvalidInput);

    AcDbBlockTableRecord* model = nullptr;
    ASSERT_EQ(acdbOpenObject(model, read.modelSpaceId(), AcDb::kForRead), Acad::eOk);
    AcDbEntity* pipe = nullptr;
    ASSERT_EQ(acdbOpenObject(pipe, model->entityIds()[0], AcDb::kForRead), Acad::eOk);
    model->close();
    // The chain starts with the application name, so the first value is in rbnext. It belongs to
    // the caller: it is still read after the pipe is closed and is released at the end.
    resbuf* xdata = pipe->xData(L"VELLORAN");
    pipe->close();
    ASSERT_NE(xdata, nullptr);
    ASSERT_NE(xdata->rbnext, nullptr);
    EXPECT_STREQ(xdata->rbnext->resval.rstring, L"ROOM OUTLINE");
    dbReleaseResbufs(xdata);
}

// Returns the bytes of a freshly written sample as the undamaged starting text. A failed write is
// reported with EXPECT because ASSERT needs a function that returns void.
std::string sampleDxf(const ScratchFolder& folder) {
    std::string path = (folder / "sample.dxf").string();
    AcDbDatabase db;
    buildSample(db);
    EXPECT_EQ(db.dxfOut(qvWide(path).c_str()), Acad::eOk);
    return readBytes(path);
}

// Damage, and the words the message must hold.
struct DxfDamage {
    const char* name;
    // A plain function pointer, so the lambdas in the table cannot capture anything. Each takes
    // the whole good text and returns a damaged copy.
    std::string (*apply)(const std::string& text);
    // May stand anywhere in the message; the path and line in front of it are checked separately.
    const wchar_t* expected;
};

// Works on its own copy of the text. When the pattern is not found the text comes back unchanged,
// the file then reads without error, and the damage test fails instead of passing unnoticed.
std::string replaceFirst(std::string text, const std::string& what, const std::string& with) {
    size_t at = text.find(what);
    if (at != std::string::npos) {
        text.replace(at, what.size(), with);
    }
    return text;
}

const DxfDamage kDamages[] = {
    {"missing ENDSEC",
     [](const std::string& t) {
         size_t entities = t.find("ENTITIES");
         // Starting the search at ENTITIES finds the ENDSEC that follows that section's name, not
         // one of an earlier section.
         size_t endsec = t.find("ENDSEC", entities);
         // Cuts out the whole pair: the 4 characters "  0\n" before ENDSEC and the 7 of
         // "ENDSEC\n". Leaving either line would shift the pairing of codes and values and cause a
         // different error.
         return t.substr(0, endsec - 4) + t.substr(endsec + 7);
     },
     L"the ENTITIES section begun at line"},
    {"bad group code", [](const std::string& t) { return replaceFirst(t, " 40\n", "4x0\n"); },
     L"\"4x0\" is not a group code"},
    {"text where a number is due",
     [](const std::string& t) { return replaceFirst(t, " 40\n0.25\n", " 40\nquarter\n"); },
     L"group code 40 needs a number, found \"quarter\""},
    {"a fraction where a whole number is due",
     [](const std::string& t) { return replaceFirst(t, " 62\n3\n", " 62\n3.5\n"); },
     L"group code 62 needs a whole number"},
    {"cut short", [](const std::string& t) { return t.substr(0, t.size() / 2); }, L"line"},
    {"no EOF", [](const std::string& t) { return t.substr(0, t.rfind("  0\nEOF")); },
     L"ends without EOF"},
    {"a value missing at the end",
     [](const std::string& t) { return t.substr(0, t.rfind("  0\nEOF")) + "  0\n"; },
     L"without its value"},
};

TEST(DxfFile, DamagedFilesAreRefusedWithTheirLine) {
    ScratchFolder folder;
    const std::string good = sampleDxf(folder);
    std::string damagedPath = (folder / "damaged.dxf").string();
    std::wstring damaged = qvWide(damagedPath);
    for (const DxfDamage& damage : kDamages) {
        writeBytes(damagedPath, damage.apply(good));
        AcDbDatabase db(false);
        EXPECT_NE(db.readDxfFile(damaged.c_str()), Acad::eOk) << damage.name;
        std::wstring message = acdbDrawingFileMessage();
        // rfind with position 0 matches at the start only, so the message must begin with the path
        // and a line number.
        EXPECT_EQ(message.rfind(damaged + L", line ", 0), 0u)
            << damage.name << ": " << qvNarrow(message);
        EXPECT_NE(message.find(damage.expected), std::wstring::npos)
            << damage.name << ": " << qvNarrow(message);
        // A refused read must not leave the objects it had already made.
        EXPECT_EQ(db.objectCount(), 0) << damage.name;
    }
}

// Mutations of every kind at random places: the file reads whole or is refused with a
// message naming it; nothing crashes and a refused file leaves nothing behind.
TEST(DxfFile, MutatedFilesNeverCrashOrHalfRead) {
    ScratchFolder folder;
    const std::string good = sampleDxf(folder);
    std::string path = (folder / "mutated.dxf").string();
    std::wstring wide = qvWide(path);
    // The fixed seed gives the same edits in each run, so a failure can be repeated from the round
    // number in its message.
    std::mt19937 random(1227);
    const char kNoise[] = "0123456789.-eE x\n\r\tAZ{}$";
    for (int round = 0; round < 300; ++round) {
        // Each round starts again from the good text, so damage does not pile up over the 300
        // rounds.
        std::string text = good;
        int edits = 1 + static_cast<int>(random() % 4);
        for (int k = 0; k < edits; ++k) {
            size_t at = random() % text.size();
            switch (random() % 3) {
            case 0:
                // The size less one keeps the terminating zero of the string out of the choice.
                text[at] = kNoise[random() % (sizeof kNoise - 1)];
                break;
            case 1:
                // Removes 1 to 40 characters; erase stops at the end of the text when fewer
                // remain.
                text.erase(at, 1 + random() % 40);
                break;
            default:
                text.insert(at, 1, kNoise[random() % (sizeof kNoise - 1)]);
                break;
            }
        }
        writeBytes(path, text);
        AcDbDatabase db(false);
        if (db.readDxfFile(wide.c_str()) != Acad::eOk) {
            std::wstring message = acdbDrawingFileMessage();
            // Here the message has to begin with the path, but no line number is asked for, unlike
            // in the table of known damages.
            EXPECT_EQ(message.rfind(wide, 0), 0u) << round << ": " << qvNarrow(message);
            EXPECT_EQ(message.find(L'\n'), std::wstring::npos) << round;
            EXPECT_EQ(db.objectCount(), 0) << round;
        } else {
            EXPECT_FALSE(db.modelSpaceId().isNull()) << round;
        }
    }
}

TEST(DxfFile, ADwgFileGivenAsDxfIsNamedForWhatItIs) {
    ScratchFolder folder;
    auto path = folder / "plan.dxf";
    // The extension says DXF but the content begins with a DWG version mark, so the refusal has to
    // come from the bytes.
    writeBytes(path, "AC1027 binary bytes");
    AcDbDatabase db(false);
    EXPECT_EQ(db.readDxfFile(qvWide(path.string()).c_str()), Acad::eBadDwgHeader);
    EXPECT_NE(std::wstring(acdbDrawingFileMessage()).find(L"DWG file of another CAD program"),
              std::wstring::npos);
}

} // namespace
