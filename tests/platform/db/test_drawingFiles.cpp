// The native drawing file: saving and reopening, proxies, damaged and foreign files, and the
// atomic save.
#include "db/dbdrawingfile.h"
#include "db/dbfileformat.h"
#include "db/dbproxy.h"
#include "platform/db/drawingFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <iterator>
#include <random>

namespace {

using namespace drawingtest;

// How many files a folder holds: a failed save leaves no half-written file beside the old one.
long filesIn(const std::filesystem::path& folder) {
    // A default-constructed directory_iterator is the end marker, so the distance is the number of
    // entries directly in the folder. Subfolders count as one entry and are not entered.
    return std::distance(std::filesystem::directory_iterator(folder),
                         std::filesystem::directory_iterator());
}

// Saves the sample, reads it into an empty database and compares the two part by part, then saves
// the copy again and compares the bytes. The byte comparison also covers whatever the single
// checks do not name.
TEST(NativeDrawingFile, SavedDrawingReopensWhole) {
    ScratchFolder folder;
    std::string path = (folder / "plan.dwg").string();
    AcDbDatabase db;
    SampleDrawing sample = buildSample(db);
    // The counter is cleared after the sample is built, so the zero expected below speaks for
    // saveAs and dxfOut alone.
    acdbResetProtocolFaults();
    ASSERT_EQ(db.saveAs(qvWide(path).c_str()), Acad::eOk) << acdbDrawingFileMessage();
    ASSERT_EQ(db.dxfOut(qvWide((folder / "plan.dxf").string()).c_str()), Acad::eOk);
    // Saving reads every object through the open protocol.
    EXPECT_EQ(acdbProtocolFaults(), 0) << qvNarrow(acdbLastProtocolFault());
    EXPECT_EQ(std::wstring(db.filename()), qvWide(path));

    AcDbDatabase reopened(false);
    ASSERT_EQ(reopened.readDwgFile(qvWide(path).c_str()), Acad::eOk) << acdbDrawingFileMessage();
    // A successful read leaves the message empty, so text in it means that the last file operation
    // had something to report.
    EXPECT_STREQ(acdbDrawingFileMessage(), L"");
    EXPECT_EQ(std::wstring(reopened.filename()), qvWide(path));

    // Handles are kept; the erased pipe is not saved.
    using Pipe = std::tuple<std::wstring, double, std::wstring>;
    // Whole vectors are compared, so the order of the pipes in model space must survive too, not
    // just their layer, number and label.
    EXPECT_EQ(pipesOf(reopened.modelSpaceId()),
              (std::vector<Pipe>{{L"PIPES", 0.25, L"main \u00e9t\u00e9"},
                                 {L"FROZEN-LOCKED", 0.5, L"riser"}}));
    EXPECT_EQ(reopened.modelSpaceId().handle(), db.modelSpaceId().handle());
    AcDbObjectId erased;
    // With false as the second argument the lookup does not create an id for an unknown handle, so
    // a status other than eOk means the file brought no such object.
    EXPECT_NE(reopened.getAcDbObjectId(erased, false, sample.erasedPipe.handle()), Acad::eOk);
    AcDbObjectId block = blockNamed(reopened, L"VALVE");
    ASSERT_FALSE(block.isNull());
    EXPECT_EQ(pipesOf(block), (std::vector<Pipe>{{L"0", 0.125, L"stem"}}));
    AcDbBlockTableRecord* record = nullptr;
    ASSERT_EQ(acdbOpenObject(record, block, AcDb::kForRead), Acad::eOk);
    EXPECT_TRUE(record->origin().isEqualTo(AcGePoint3d(1, 2, 0)));
    record->close();

    // Layer properties and the header.
    AcDbLayerTableRecord* layer = nullptr;
    ASSERT_EQ(acdbOpenObject(layer, layerNamed(reopened, L"PIPES"), AcDb::kForRead), Acad::eOk);
    EXPECT_EQ(layer->colorIndex(), 3);
    EXPECT_FALSE(layer->isPlottable());
    EXPECT_EQ(layer->lineWeight(), AcDb::kLnWt050);
    EXPECT_STREQ(layer->plotStyleName(), L"Thick");
    // A layer without a linetype must come back with a null id, not with a reference to some
    // object.
    EXPECT_EQ(layer->linetypeObjectId(), AcDbObjectId());
    layer->close();
    ASSERT_EQ(acdbOpenObject(layer, layerNamed(reopened, L"FROZEN-LOCKED"), AcDb::kForRead),
              Acad::eOk);
    EXPECT_TRUE(layer->isFrozen());
    EXPECT_TRUE(layer->isLocked());
    layer->close();
    EXPECT_EQ(reopened.clayer(), layerNamed(reopened, L"PIPES"));
    // Exact equality is meant here: 48.0 has an exact binary form, and the file has to return the
    // same value.
    EXPECT_EQ(reopened.dimscale(), 48.0);

    // Extended data.
    AcDbObjectId pipeId;
    ASSERT_EQ(reopened.getAcDbObjectId(pipeId, false, sample.modelPipe.handle()), Acad::eOk);
    AcDbEntity* pipe = nullptr;
    ASSERT_EQ(acdbOpenObject(pipe, pipeId, AcDb::kForRead), Acad::eOk);
    // The returned list stays valid after the pipe is closed, and this test has to release it.
    resbuf* xdata = pipe->xData(L"VELLORAN");
    pipe->close();
    ASSERT_NE(xdata, nullptr);
    // The head of the list is stepped over. After it come "ROOM OUTLINE", a second string and the
    // real 2.5 under code 1040, so the real is two links beyond item.
    const resbuf* item = xdata->rbnext;
    ASSERT_NE(item, nullptr);
    EXPECT_STREQ(item->resval.rstring, L"ROOM OUTLINE");
    ASSERT_NE(item->rbnext, nullptr);
    ASSERT_NE(item->rbnext->rbnext, nullptr);
    EXPECT_EQ(item->rbnext->rbnext->restype, 1040);
    EXPECT_EQ(item->rbnext->rbnext->resval.rreal, 2.5);
    dbReleaseResbufs(xdata);

    // New objects never take a handle of the file.
    EXPECT_GE(reopened.handseed().value(), db.handseed().value());

    // Saving what was read gives the same bytes.
    std::string again = (folder / "again.dwg").string();
    ASSERT_EQ(reopened.saveAs(qvWide(again).c_str()), Acad::eOk);
    // The two files have different names and were saved from different databases, so equal bytes
    // mean that neither path nor time of saving gets into the file.
    EXPECT_EQ(readBytes(path), readBytes(again));
}

TEST(NativeDrawingFile, SaveWritesBackToItsOwnFile) {
    ScratchFolder folder;
    AcDbDatabase db;
    EXPECT_EQ(db.save(), Acad::eInvalidInput); // never saved: no file of its own yet
    std::string path = (folder / "own.dwg").string();
    ASSERT_EQ(db.saveAs(qvWide(path).c_str()), Acad::eOk);
    // This test does not call buildSample, so it registers the pipe class itself before making a
    // pipe.
    TestPipe::rxInit();
    appendTo(db.modelSpaceId(), newPipe(db, L"0", 1.0, L"later"));
    // Here save has a target, because saveAs made the path the database's own filename.
    ASSERT_EQ(db.save(), Acad::eOk);
    AcDbDatabase reopened(false);
    ASSERT_EQ(reopened.readDwgFile(qvWide(path).c_str()), Acad::eOk);
    EXPECT_EQ(pipesOf(reopened.modelSpaceId()).size(), 1u);
}

// Goes through three states of the class: registered when the first file is written, unregistered
// while it is read and saved again, and registered once more for the last read.
TEST(NativeDrawingFile, UnknownClassIsKeptAsProxyByteForByte) {
    ScratchFolder folder;
    std::string first = (folder / "first.dwg").string();
    std::string second = (folder / "second.dwg").string();
    {
        AcDbDatabase db;
        buildSample(db);
        ASSERT_EQ(db.saveAs(qvWide(first).c_str()), Acad::eOk);
    }
    // The block above has ended, so the database holding real pipes is destroyed before their
    // class is withdrawn.
    TestPipe::rxUninit();
    {
        AcDbDatabase db(false);
        ASSERT_EQ(db.readDwgFile(qvWide(first).c_str()), Acad::eOk) << acdbDrawingFileMessage();
        AcDbBlockTableRecord* model = nullptr;
        ASSERT_EQ(acdbOpenObject(model, db.modelSpaceId(), AcDb::kForRead), Acad::eOk);
        // Both pipes must still be listed in model space although their class is unknown: they
        // become proxies and are not dropped.
        ASSERT_EQ(model->entityIds().size(), 2u);
        AcDbEntity* entity = nullptr;
        ASSERT_EQ(acdbOpenObject(entity, model->entityIds()[0], AcDb::kForRead), Acad::eOk);
        auto* proxy = AcDbProxyEntity::cast(entity);
        ASSERT_NE(proxy, nullptr);
        EXPECT_STREQ(proxy->originalClassName(), L"TestPipe");
        EXPECT_STREQ(proxy->originalDxfName(), L"TESTPIPE");
        EXPECT_STREQ(entity->layer(), L"PIPES"); // its entity part is still read
        entity->close();
        model->close();
        ASSERT_EQ(db.saveAs(qvWide(second).c_str()), Acad::eOk);
    }
    EXPECT_EQ(readBytes(first), readBytes(second));
    // With the class back, the data the proxies carried is read as pipes again. The accented label
    // shows that it came through the second file intact.
    TestPipe::rxInit();
    AcDbDatabase db(false);
    ASSERT_EQ(db.readDwgFile(qvWide(second).c_str()), Acad::eOk);
    EXPECT_EQ(std::get<2>(pipesOf(db.modelSpaceId())[0]), L"main \u00e9t\u00e9");
}

TEST(NativeDrawingFile, RecordOfANewerVersionBecomesAProxyAndIsKept) {
    ScratchFolder folder;
    std::string path = (folder / "newer.dwg").string();
    std::string back = (folder / "back.dwg").string();
    {
        AcDbDatabase db;
        buildSample(db);
        // Only the version number written into the pipe records is raised. It is put back after
        // the save, so the read below meets records one version above what the class knows.
        TestPipe::writtenVersion() = TestPipe::kVersion + 1;
        ASSERT_EQ(db.saveAs(qvWide(path).c_str()), Acad::eOk);
        TestPipe::writtenVersion() = TestPipe::kVersion;
    }
    AcDbDatabase db(false);
    ASSERT_EQ(db.readDwgFile(qvWide(path).c_str()), Acad::eOk) << acdbDrawingFileMessage();
    auto pipes = pipesOf(db.modelSpaceId());
    ASSERT_EQ(pipes.size(), 2u);
    // For an entity that is not a pipe, pipesOf puts the class name in the third field, where the
    // label would be.
    EXPECT_EQ(std::get<2>(pipes[0]), L"AcDbProxyEntity");
    ASSERT_EQ(db.saveAs(qvWide(back).c_str()), Acad::eOk);
    EXPECT_EQ(readBytes(path), readBytes(back));
}

TEST(NativeDrawingFile, ForeignAndMissingFilesAreRefusedWithAMessage) {
    ScratchFolder folder;
    auto foreign = folder / "other.dwg";
    // The explicit length of 21 keeps the zero bytes. Built from the bare literal, the string
    // would end after the six characters AC1032.
    writeBytes(foreign, std::string("AC1032\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 21));
    AcDbDatabase db(false);
    EXPECT_EQ(db.readDwgFile(qvWide(foreign.string()).c_str()), Acad::eBadDwgHeader);
    std::wstring message = acdbDrawingFileMessage();
    EXPECT_NE(message.find(L"other.dwg"), std::wstring::npos) << qvNarrow(message);
    EXPECT_NE(message.find(L"DWG file of another CAD program (version AC1032)"), std::wstring::npos)
        << qvNarrow(message);

    auto text = folder / "notes.dwg";
    // The status is the same as for the foreign drawing, so only the message tells the two cases
    // apart.
    writeBytes(text, "hello, this is not a drawing\n");
    EXPECT_EQ(db.readDwgFile(qvWide(text.string()).c_str()), Acad::eBadDwgHeader);
    EXPECT_NE(std::wstring(acdbDrawingFileMessage()).find(L"is not a drawing file"),
              std::wstring::npos);

    EXPECT_EQ(db.readDwgFile(qvWide((folder / "none.dwg").string()).c_str()), Acad::eFileNotFound);
    // One database went through all three refused reads, and none of them may leave an object in
    // it.
    EXPECT_EQ(db.objectCount(), 0);
}

// Every mutation of a saved file either reads whole (it changed nothing that matters) or is
// refused with one line naming the file, leaving the database empty; it never crashes.
TEST(NativeDrawingFile, DamagedFilesAreRefusedNeverHalfRead) {
    ScratchFolder folder;
    std::string good = (folder / "good.dwg").string();
    AcDbDatabase source;
    buildSample(source);
    ASSERT_EQ(source.saveAs(qvWide(good).c_str()), Acad::eOk);
    const std::string bytes = readBytes(good);
    AcDbDatabase whole(false);
    ASSERT_EQ(whole.readDwgFile(qvWide(good).c_str()), Acad::eOk);
    // The count from an undamaged read is the measure for every mutated file that is still
    // accepted.
    const int objects = whole.objectCount();

    std::string damagedPath = (folder / "damaged.dwg").string();
    std::wstring damaged = qvWide(damagedPath);
    // Returns true when the file was read whole and false when it was refused. Callers that know
    // the damage must be noticed assert false; the random rounds accept either result.
    auto check = [&](const std::string& mutated, const std::string& what) {
        writeBytes(damagedPath, mutated);
        AcDbDatabase db(false);
        Acad::ErrorStatus es = db.readDwgFile(damaged.c_str());
        std::wstring message = acdbDrawingFileMessage();
        if (es == Acad::eOk) {
            EXPECT_EQ(db.objectCount(), objects) << what;
            return true;
        }
        EXPECT_EQ(db.objectCount(), 0) << what;
        // rfind with position 0 looks only at the start of the string, so this asks that the
        // message begins with the full path.
        EXPECT_EQ(message.rfind(damaged, 0), 0u) << what << ": " << qvNarrow(message);
        EXPECT_EQ(message.find(L'\n'), std::wstring::npos) << what;
        return false;
    };

    // Cut short everywhere.
    for (size_t size = 0; size < bytes.size(); size += 1 + size / 8) {
        EXPECT_FALSE(check(bytes.substr(0, size), "cut at " + std::to_string(size)));
    }
    // One byte flipped at random places, then a few at once.
    std::mt19937 random(20261227);
    for (int round = 0; round < 400; ++round) {
        std::string mutated = bytes;
        // Rounds 0 to 299 flip one byte; the last hundred flip between one and eight.
        int flips = round < 300 ? 1 : 1 + static_cast<int>(random() % 8);
        for (int k = 0; k < flips; ++k) {
            // The mask lies between 1 and 255 and is never 0, so a flip always changes its byte.
            mutated[random() % mutated.size()] ^= static_cast<char>(1 + random() % 255);
        }
        check(mutated, "round " + std::to_string(round));
    }
    // A record that claims more bytes than the file has.
    std::string longer = bytes;
    // The header frame starts at byte 12. A frame is a 4-byte length, a 4-byte checksum and then
    // as many bytes as the length says.
    size_t firstRecord = 8 + 4;
    Adesk::UInt32 headerLength = 0;
    std::memcpy(&headerLength, longer.data() + firstRecord, 4);
    // Just under 2 GiB: far more than this file holds, yet still positive as a signed 32-bit
    // number.
    Adesk::UInt32 huge = 0x7FFFFFF0;
    std::memcpy(longer.data() + firstRecord, &huge, 4);
    EXPECT_FALSE(check(longer, "header longer than the file"));
    EXPECT_NE(std::wstring(acdbDrawingFileMessage()).find(L"claims"), std::wstring::npos);
    // Bytes flipped inside a record with its checksum made to match: the tagged items still
    // catch it (an item of the wrong type).
    std::string retagged = bytes;
    // Steps over the header frame to the class frame, then over that and the 8-byte record count
    // to the first record. With a header of 100 bytes and classes of 50, recordStart is 12 + 8 +
    // 100 = 120 and record is 120 + 8 + 50 + 8 = 186.
    size_t recordStart = firstRecord + 8 + headerLength;
    Adesk::UInt32 classLength = 0;
    std::memcpy(&classLength, retagged.data() + recordStart, 4);
    size_t record = recordStart + 8 + classLength + 8;
    Adesk::UInt32 length = 0;
    std::memcpy(&length, retagged.data() + record, 4);
    retagged[record + 8 + 20] = static_cast<char>(MemoryDwgFiler::ItemType::kPoint3d);
    // Computed after the tag is changed, and over the payload only, without length or checksum.
    // With the old value the read would stop at the checksum and never reach the tagged items.
    Adesk::UInt32 crc = dbCrc32(retagged.data() + record + 8, length);
    std::memcpy(retagged.data() + record + 4, &crc, 4);
    EXPECT_FALSE(check(retagged, "a retagged item"));
    EXPECT_NE(std::wstring(acdbDrawingFileMessage()).find(L"record 1 ("), std::wstring::npos)
        << qvNarrow(acdbDrawingFileMessage());
}

// A file may list its records in any order (each is framed on its own): the objects get the
// handles of the file and their references resolve all the same.
TEST(NativeDrawingFile, RecordsOutOfHandleOrderReadWhole) {
    ScratchFolder folder;
    std::string path = (folder / "reversed.dwg").string();
    AcDbDatabase source;
    buildSample(source);
    ASSERT_EQ(source.saveAs(qvWide(path).c_str()), Acad::eOk);
    const std::string bytes = readBytes(path);
    // Read before the file is overwritten below; this database is the reference for the
    // comparison.
    AcDbDatabase ordered(false);
    ASSERT_EQ(ordered.readDwgFile(qvWide(path).c_str()), Acad::eOk);

    // Gives the offset just past the frame at the given offset: 4 bytes of length, 4 of checksum,
    // then the payload. A frame at 12 with length 100 ends at 120.
    auto frameEnd = [&](size_t at) {
        Adesk::UInt32 length = 0;
        std::memcpy(&length, bytes.data() + at, 4);
        return at + 8 + length;
    };
    size_t classes = frameEnd(8 + 4);
    size_t count = frameEnd(classes);
    Adesk::UInt64 records = 0;
    std::memcpy(&records, bytes.data() + count, 8);
    std::vector<std::string> frames;
    // The loop stops by the record count and not at the end of the file, because 8 more bytes
    // follow the last frame.
    for (size_t at = count + 8; frames.size() < records; at = frameEnd(at)) {
        frames.push_back(bytes.substr(at, frameEnd(at) - at));
    }
    // Everything up to and including the count is copied as it stands, as are the closing 8 bytes.
    // Only whole frames change places, so each keeps its valid checksum, and the equal size
    // confirms that none was lost.
    std::string reversed = bytes.substr(0, count + 8);
    for (auto frame = frames.rbegin(); frame != frames.rend(); ++frame) {
        reversed += *frame;
    }
    reversed += bytes.substr(bytes.size() - 8);
    ASSERT_EQ(reversed.size(), bytes.size());
    writeBytes(path, reversed);

    AcDbDatabase db(false);
    ASSERT_EQ(db.readDwgFile(qvWide(path).c_str()), Acad::eOk)
        << qvNarrow(acdbDrawingFileMessage());
    ASSERT_EQ(db.objectCount(), ordered.objectCount());
    for (const auto& [handle, stub] : DbInternals::stubs(&ordered)) {
        AcDbObjectId id;
        // Objects are paired by handle, as the order of reading differs between the two databases.
        ASSERT_EQ(db.getAcDbObjectId(id, false, AcDbHandle(handle)), Acad::eOk);
        AcDbObject* object = nullptr;
        ASSERT_EQ(acdbOpenObject(object, id, AcDb::kForRead, true), Acad::eOk);
        EXPECT_EQ(object->isA(), stub->object->isA());
        // Owners are compared by handle because object ids belong to one database and would differ
        // even when the owners correspond.
        EXPECT_EQ(object->ownerId().handle(), stub->object->ownerId().handle());
        object->close();
    }
    AcDbBlockTableRecord* space = nullptr;
    ASSERT_EQ(acdbOpenObject(space, db.modelSpaceId(), AcDb::kForRead), Acad::eOk);
    // The iterator is a second way into model space beside the handles: every entity it reaches
    // must name this database's own model space as owner.
    AcDbBlockTableRecordIterator* it = nullptr;
    ASSERT_EQ(space->newIterator(it), Acad::eOk);
    int entities = 0;
    for (; !it->done(); it->step()) {
        AcDbEntity* entity = nullptr;
        ASSERT_EQ(it->getEntity(entity, AcDb::kForRead), Acad::eOk);
        EXPECT_EQ(entity->ownerId(), db.modelSpaceId());
        entity->close();
        ++entities;
    }
    delete it;
    space->close();
    EXPECT_GT(entities, 0);
    // New objects get handles above every handle of the file.
    auto* added = new AcDbObject;
    AcDbObjectId addedId;
    ASSERT_EQ(db.addAcDbObject(addedId, added), Acad::eOk);
    added->close();
    // The seed of the database read in file order is the floor, so reading in reverse must not
    // leave a lower one behind.
    EXPECT_GE(addedId.handle().value(), ordered.handseed().value());
}

TEST(NativeDrawingFile, AFailedSaveLeavesTheOldFileWhole) {
    ScratchFolder folder;
    std::string path = (folder / "kept.dwg").string();
    AcDbDatabase db;
    buildSample(db);
    ASSERT_EQ(db.saveAs(qvWide(path).c_str()), Acad::eOk);
    const std::string before = readBytes(path);

    // Makes the drawing differ from its file, so that a save that did go through would change the
    // bytes.
    appendTo(db.modelSpaceId(), newPipe(db, L"0", 3.0, L"added"));
    // The failure comes at once, after one byte, after a hundred, and at the old file's full
    // length. The last still lies inside the new file, which is longer by the added pipe.
    for (long long failAfter : {0LL, 1LL, 100LL, static_cast<long long>(before.size())}) {
        acdbSetDrawingWriteFault(failAfter);
        EXPECT_EQ(db.save(), Acad::eFileAccessErr);
        // The fault is switched off before anything is checked, so that neither the next round nor
        // the final save inherits it.
        acdbSetDrawingWriteFault(-1);
        std::wstring message = acdbDrawingFileMessage();
        EXPECT_NE(message.find(L"kept.dwg: writing it failed"), std::wstring::npos)
            << qvNarrow(message);
        EXPECT_NE(message.find(L"unchanged"), std::wstring::npos);
        EXPECT_EQ(readBytes(path), before);
        // No half-written file is left beside it.
        EXPECT_EQ(filesIn(folder.path()), 1);
    }
    // The drawing in memory outlives the failed saves: the same database can still be written, now
    // with the added pipe.
    ASSERT_EQ(db.save(), Acad::eOk);
    EXPECT_NE(readBytes(path), before);

    // A folder that does not exist fails the same way.
    EXPECT_EQ(db.saveAs(qvWide((folder / "no" / "such.dwg").string()).c_str()),
              Acad::eFileAccessErr);
}

// A drawing larger than a few of the pieces a save is written in: its pieces make the same
// file as one piece would, and a write failing in any of them (or in the last bytes) leaves
// the old file whole.
TEST(NativeDrawingFile, ALargeDrawingIsSavedInPiecesAndAFailureInAnyOfThemChangesNothing) {
    ScratchFolder folder;
    std::string path = (folder / "large.dwg").string();
    AcDbDatabase db;
    buildSample(db);
    // Each of the 12000 pipes carries 200 characters, 2.4 million in all, which brings the file to
    // several pieces.
    const std::wstring label(200, L'x');
    std::vector<AcDbObjectId> pipes;
    while (pipes.size() < 12000) {
        pipes.push_back(appendTo(db.modelSpaceId(), newPipe(db, L"PIPES", 0.5, label)));
    }
    // Erased ones among them are left out, their neighbours kept.
    for (size_t i : {size_t(1), pipes.size() / 2, pipes.size() - 1}) {
        AcDbObject* pipe = nullptr;
        ASSERT_EQ(acdbOpenObject(pipe, pipes[i], AcDb::kForWrite), Acad::eOk);
        ASSERT_EQ(pipe->erase(), Acad::eOk);
        pipe->close();
    }
    ASSERT_EQ(db.saveAs(qvWide(path).c_str()), Acad::eOk) << acdbDrawingFileMessage();
    const std::string before = readBytes(path);
    // Guards the test itself: if the piece size grew, the drawing might fit into fewer pieces and
    // the checks below would prove little.
    ASSERT_GT(before.size(), 3 * kDbFilePiece);

    AcDbDatabase reopened(false);
    ASSERT_EQ(reopened.readDwgFile(qvWide(path).c_str()), Acad::eOk) << acdbDrawingFileMessage();
    // The sample's two pipes in model space, and the many less the erased.
    EXPECT_EQ(pipesOf(reopened.modelSpaceId()).size(), 2 + pipes.size() - 3);
    EXPECT_EQ(pipesOf(reopened.modelSpaceId()), pipesOf(db.modelSpaceId()));
    std::string again = (folder / "again.dwg").string();
    ASSERT_EQ(reopened.saveAs(qvWide(again).c_str()), Acad::eOk) << acdbDrawingFileMessage();
    EXPECT_EQ(readBytes(again), before);
    // Removed so that the folder holds only large.dwg, as the count of 1 file below requires.
    std::filesystem::remove(again);

    appendTo(db.modelSpaceId(), newPipe(db, L"0", 3.0, L"added"));
    // The writes fail 7 bytes into the second piece, halfway through the third, and one byte short
    // of the old file's size, which is near the end of the slightly longer new file.
    for (long long failAfter :
         {static_cast<long long>(kDbFilePiece) + 7, static_cast<long long>(5 * kDbFilePiece / 2),
          static_cast<long long>(before.size()) - 1}) {
        acdbSetDrawingWriteFault(failAfter);
        EXPECT_EQ(db.save(), Acad::eFileAccessErr) << failAfter;
        acdbSetDrawingWriteFault(-1);
        EXPECT_NE(std::wstring(acdbDrawingFileMessage()).find(L"large.dwg: writing it failed"),
                  std::wstring::npos);
        EXPECT_EQ(readBytes(path), before);
        EXPECT_EQ(filesIn(folder.path()), 1);
    }
    ASSERT_EQ(db.save(), Acad::eOk) << acdbDrawingFileMessage();
    EXPECT_GT(readBytes(path).size(), before.size());
}

TEST(LayerRecords, EntitiesOnALockedLayerCannotBeOpenedForWrite) {
    AcDbDatabase db;
    SampleDrawing sample = buildSample(db);
    AcDbBlockTableRecord* model = nullptr;
    ASSERT_EQ(acdbOpenObject(model, db.modelSpaceId(), AcDb::kForRead), Acad::eOk);
    // The second entity of the sample's model space is the pipe on the locked layer FROZEN-LOCKED.
    AcDbObjectId lockedPipe = model->entityIds()[1];
    model->close();
    AcDbEntity* entity = nullptr;
    EXPECT_EQ(acdbOpenObject(entity, lockedPipe, AcDb::kForWrite), Acad::eOnLockedLayer);
    // A refused open leaves the pointer null, so there is nothing to close.
    EXPECT_EQ(entity, nullptr);
    ASSERT_EQ(acdbOpenObject(entity, lockedPipe, AcDb::kForRead), Acad::eOk);
    entity->close();
    EXPECT_STREQ(acadErrorStatusText(Acad::eOnLockedLayer), L"eOnLockedLayer");
    // An entity on an unlocked layer, and the locked layer itself, open as always.
    ASSERT_EQ(acdbOpenObject(entity, sample.modelPipe, AcDb::kForWrite), Acad::eOk);
    entity->close();
    AcDbLayerTableRecord* layer = nullptr;
    // The lock covers the entities on the layer and not its own record; otherwise a locked layer
    // could never be unlocked.
    ASSERT_EQ(acdbOpenObject(layer, sample.lockedLayer, AcDb::kForWrite), Acad::eOk);
    layer->setIsLocked(false);
    layer->close();
    // The same pipe now opens for write, so the lock is looked up on the layer at each open and
    // not stored with the entity.
    ASSERT_EQ(acdbOpenObject(entity, lockedPipe, AcDb::kForWrite), Acad::eOk);
    entity->close();
}

TEST(LayerRecords, PlotPropertiesAreChecked) {
    // The layer is a local object that never joins a database, so these are the defaults of the
    // class itself.
    AcDbLayerTableRecord layer;
    EXPECT_TRUE(layer.isPlottable());
    EXPECT_EQ(layer.lineWeight(), AcDb::kLnWtByLwDefault);
    EXPECT_STREQ(layer.plotStyleName(), L"Normal");
    // 212 and -4 lie just outside the line weights, which run from -3 (default) to 211 (2.11 mm).
    // The cast is needed because no enumerator has these values.
    EXPECT_EQ(layer.setLineWeight(static_cast<AcDb::LineWeight>(212)), Acad::eInvalidInput);
    EXPECT_EQ(layer.setLineWeight(static_cast<AcDb::LineWeight>(-4)), Acad::eInvalidInput);
    EXPECT_EQ(layer.setLineWeight(AcDb::kLnWtByLayer), Acad::eOk);
    EXPECT_EQ(layer.setPlotStyleName(L""), Acad::eInvalidInput);
    // A refused name leaves the earlier one in place.
    EXPECT_STREQ(layer.plotStyleName(), L"Normal");
}

} // namespace
