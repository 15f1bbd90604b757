// The duct's class, fields and filing: records of every version read from hand-made streams,
// the current version written and read back, DXF out and in.
#include "ductFixture.h"

#include "db/dbfiler.h"
#include "ducts/qvDuct.h"
#include "rx/rxclass.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using DuctClass = DuctClassTest;

TEST_F(DuctClass, IsRegisteredAsACurveWithItsDxfName) {
    AcRxClass* cls = acrxClassNamed(L"QvDuct");
    ASSERT_NE(cls, nullptr);
    EXPECT_EQ(cls, QvDuct::desc());
    EXPECT_STREQ(cls->parentName(), L"AcDbCurve");
    EXPECT_STREQ(cls->dxfName(), L"QVDUCT");
    EXPECT_EQ(cls->dwgVersion(), 1);
    EXPECT_EQ(cls->maintenanceVersion(), 1);
    EXPECT_EQ(cls->proxyFlags(), 1);
    // Searching backwards from position 0 can match only at the very beginning, so this tests the
    // prefix and leaves the rest of the text free.
    EXPECT_EQ(std::wstring(cls->appName()).rfind(L"\"Velloran Duct|", 0), 0u);
    EXPECT_TRUE(cls->isDerivedFrom(AcDbCurve::desc()));

    // Goes through the class's factory, as a reader does when it knows only the name in a file.
    std::unique_ptr<AcRxObject> made(cls->create());
    ASSERT_NE(QvDuct::cast(made.get()), nullptr);
    EXPECT_EQ(made->isA(), cls);
    AcDbEntity other;
    // The cast has to reject an entity that is not a duct by returning null, since callers use it
    // as a type test.
    EXPECT_EQ(QvDuct::cast(&other), nullptr);

    // Registering again keeps the class.
    QvDuct::rxInit();
    // The pointer must stay the same, because classes are compared by address, as in the isA check
    // above.
    EXPECT_EQ(acrxClassNamed(L"QvDuct"), cls);
}

TEST_F(DuctClass, ANewDuctHasTheDefaults) {
    QvDuct duct;
    EXPECT_EQ(duct.sSizeFor, CString(L"X"));
    EXPECT_EQ(duct.sDwg, CString(L""));
    expectSamePoint(duct.ptStart, {0, 0, 0});
    expectSamePoint(duct.ptEnd, {0, 0, 0});
    EXPECT_EQ(duct.getDuctId(), 0);
    // These two flags start as true, unlike the six checked next. Code that builds a duct from a
    // record lacking them has to allow for that.
    EXPECT_TRUE(duct.bReserved);
    EXPECT_TRUE(duct.bVisible);
    EXPECT_FALSE(duct.bLockWidth || duct.bLockDepth || duct.bLockShape || duct.bReverseArrows ||
                 duct.bDwgStart || duct.bDwgEnd);
    EXPECT_EQ(duct.arHangerDist.GetSize(), 0);
}

TEST_F(DuctClass, SetStartPointTakesTheElevationOnlyWhenAsked) {
    QvDuct duct;
    duct.setStartPoint({1, 2, 30}, true);
    // With false only x and y are taken: the 99 is dropped and the elevation of 30 set before
    // remains.
    duct.setStartPoint({4, 5, 99}, false);
    expectSamePoint(duct.ptStart, {4, 5, 30});
    duct.setEndPoint({6, 7, 12}, true, 1);
    duct.setEndPoint({8, 9, 0}, false, 1);
    expectSamePoint(duct.ptEnd, {8, 9, 12});
}

TEST_F(DuctClass, TheCurrentVersionWrittenAndReadBackGivesEveryField) {
    QvDuct written;
    fillEveryField(written);
    MemoryDwgFiler filer;
    ASSERT_EQ(written.dwgOutFields(&filer), Acad::eOk);
    // Writing leaves the filer behind its last item; reading has to begin at the first again.
    filer.rewind();
    QvDuct read;
    ASSERT_EQ(read.dwgInFields(&filer), Acad::eOk);
    expectSameFields(read, written);
    // Nothing may be left over: an item written but not read would shift whatever is filed after
    // it.
    EXPECT_TRUE(filer.atEnd());
}

TEST_F(DuctClass, WritesItsItemsInTheFiledOrder) {
    QvDuct duct;
    fillEveryField(duct);
    MemoryDwgFiler filer;
    ASSERT_EQ(duct.dwgOutFields(&filer), Acad::eOk);
    filer.rewind();
    // A plain entity reads the part that all entities share, which leaves the filer at the duct's
    // own first item, the version.
    AcDbEntity entity;
    ASSERT_EQ(entity.dwgInFields(&filer), Acad::eOk);

    using T = MemoryDwgFiler::ItemType;
    // In order: version, start, end, key, two flags, the reserved point, two link flags, two label
    // texts, the hanger count with its two distances, the arrow flag and three locks. Readers
    // depend on position alone, so moving or inserting an item breaks existing drawings unless the
    // version changes too.
    const T expected[] = {T::kInt32,   T::kPoint3d, T::kPoint3d, T::kInt32,  T::kBool,   T::kBool,
                          T::kPoint3d, T::kBool,    T::kBool,    T::kString, T::kString, T::kInt32,
                          T::kDouble,  T::kDouble,  T::kBool,    T::kBool,   T::kBool,   T::kBool};
    std::vector<T> types;
    Adesk::Int32 version = 0;
    ASSERT_EQ(filer.readInt32(&version), Acad::eOk);
    EXPECT_EQ(version, 6);
    // The version has already been taken from the filer, so its type is entered by hand.
    types.push_back(T::kInt32);
    T type;
    // nextItemType only looks ahead. Each case has to read its item, or the loop would see the
    // same one forever.
    while (filer.nextItemType(type)) {
        types.push_back(type);
        // Skip the item whatever it is.
        switch (type) {
        case T::kPoint3d: {
            AcGePoint3d p;
            filer.readPoint3d(&p);
            break;
        }
        case T::kInt32: {
            Adesk::Int32 i;
            filer.readInt32(&i);
            break;
        }
        case T::kBool: {
            bool b;
            filer.readBool(&b);
            break;
        }
        case T::kString: {
            AcString s;
            filer.readString(s);
            break;
        }
        case T::kDouble: {
            double d;
            filer.readDouble(&d);
            break;
        }
        default:
            // FAIL leaves the test at once, which also keeps an unread item from turning the loop
            // into an endless one.
            FAIL() << "unexpected item type";
        }
    }
    EXPECT_EQ(types, std::vector<T>(std::begin(expected), std::end(expected)));
}

TEST_F(DuctClass, ACopyAndAnUndoGoThroughTheDuctsFiling) {
    QvDuct original;
    fillEveryField(original);
    // The clone must match in every field, so a field left out of the filing would be lost on
    // copying as well.
    std::unique_ptr<AcRxObject> copy(original.clone());
    ASSERT_NE(QvDuct::cast(copy.get()), nullptr);
    expectSameFields(*QvDuct::cast(copy.get()), original);

    AcDbDatabase database;
    AcDbObjectId id;
    auto* duct = new QvDuct;
    fillEveryField(*duct);
    ASSERT_EQ(database.addAcDbObject(id, duct), Acad::eOk);
    duct->close();
    {
        // The block makes the pointer close the duct before undo runs, so the edit is complete by
        // then.
        AcDbObjectPointer<QvDuct> editing(id, AcDb::kForWrite);
        ASSERT_EQ(editing.openStatus(), Acad::eOk);
        editing->setStartPoint({0, 0, 0}, true);
        editing->sSizeFor = L"X";
        editing->clearHangerDistances();
        editing->bLockDepth = false;
    }
    ASSERT_EQ(database.undo(), Acad::eOk);
    AcDbObjectPointer<QvDuct> restored(id, AcDb::kForRead);
    ASSERT_EQ(restored.openStatus(), Acad::eOk);
    // The duct can still be opened after the undo, so only the edit was rolled back and not the
    // adding. It is compared with a duct that was filled alike and never edited.
    expectSameFields(*restored, original);
}

TEST_F(DuctClass, FilesAtMostOneHundredHangers) {
    QvDuct written;
    for (int i = 0; i < 150; ++i) {
        written.addHangerDistance(i * 2.0);
    }
    MemoryDwgFiler filer;
    ASSERT_EQ(written.dwgOutFields(&filer), Acad::eOk);
    filer.rewind();
    QvDuct read;
    ASSERT_EQ(read.dwgInFields(&filer), Acad::eOk);
    // The written count has to be the capped one. A count of 150 followed by 100 distances would
    // make the reader take the flags behind them for distances.
    ASSERT_EQ(read.arHangerDist.GetSize(), 100);
    // Distances are i * 2, so index 99 holds 198: the first hundred are kept and the later ones
    // dropped.
    EXPECT_EQ(read.arHangerDist.GetAt(99), 198.0);
    EXPECT_EQ(read.bLockShape, false);
    EXPECT_TRUE(filer.atEnd());
}

// A duct whose fields all differ from what the older records carry, so a test sees which
// fields a version leaves alone.
void fillBeforeReading(QvDuct& duct) {
    // The flags are set to true because the records below mostly carry false; a value still true
    // afterwards was left alone by the reader.
    duct.sSizeFor = L"old";
    duct.sDwg = L"old.dwg";
    duct.bDwgStart = true;
    duct.bDwgEnd = true;
    duct.bReverseArrows = true;
    duct.bLockWidth = true;
    duct.bLockDepth = true;
    duct.bLockShape = true;
    duct.addHangerDistance(5.0);
}

struct VersionCase {
    int version;
    // Fields carried from this version on.
    bool linkFlags, labelTexts, hangers, locks;
};

class DuctVersions : public DuctClassTest, public ::testing::WithParamInterface<VersionCase> {};

TEST_P(DuctVersions, ReadsItsItemsAndLeavesTheRest) {
    const VersionCase& c = GetParam();
    const CommonItems common;
    MemoryDwgFiler filer;
    // The shared entity part comes first because the duct reads it before its own version number.
    writeEntityPart(filer);
    filer.writeInt32(c.version);
    writeCommonItems(filer, common);
    if (c.linkFlags) {
        filer.writeBool(false);
        filer.writeBool(true);
    }
    if (c.labelTexts) {
        filer.writeString(L"14x10");
        filer.writeString(L"Roof.dwg");
    }
    if (c.hangers) {
        filer.writeInt32(3);
        filer.writeDouble(10.0);
        // The negative sign marks a crossed hanger and has to come back unchanged, not as an
        // absolute value.
        filer.writeDouble(-20.0);
        filer.writeDouble(30.0);
        // The arrow flag belongs to the same version step as the hangers and follows the last
        // distance.
        filer.writeBool(false);
    }
    if (c.locks) {
        filer.writeBool(false);
        filer.writeBool(true);
        filer.writeBool(false);
    }
    filer.rewind();

    QvDuct duct;
    fillBeforeReading(duct);
    ASSERT_EQ(duct.dwgInFields(&filer), Acad::eOk);
    // The reader has to stop exactly where its version ends; asking for one item more would fail
    // on these records.
    EXPECT_TRUE(filer.atEnd());

    expectSamePoint(duct.ptStart, common.start);
    expectSamePoint(duct.ptEnd, common.end);
    EXPECT_EQ(duct.ixDuct, common.ductId);
    EXPECT_EQ(duct.bReserved, common.reserved);
    EXPECT_EQ(duct.bVisible, common.visible);
    expectSamePoint(duct.ptReserved, common.reservedPoint);
    if (c.linkFlags) {
        EXPECT_FALSE(duct.bDwgStart);
        EXPECT_TRUE(duct.bDwgEnd);
    } else {
        // Version 1 knows no links.
        EXPECT_FALSE(duct.bDwgStart);
        EXPECT_FALSE(duct.bDwgEnd);
    }
    EXPECT_EQ(duct.sSizeFor, CString(c.labelTexts ? L"14x10" : L"old"));
    EXPECT_EQ(duct.sDwg, CString(c.labelTexts ? L"Roof.dwg" : L"old.dwg"));
    const std::vector<double> hangers =
        c.hangers ? std::vector<double>{10.0, -20.0, 30.0} : std::vector<double>{5.0};
    // Read distances replace the 5.0 set beforehand and are not appended to it. Before version 5
    // that single entry stays.
    EXPECT_EQ(hangersOf(duct), hangers);
    // True from the preparation until version 5, whose record carries false.
    EXPECT_EQ(duct.bReverseArrows, !c.hangers);
    EXPECT_EQ(duct.bLockWidth, !c.locks);
    // True in either case: older records leave the prepared value, and version 6 carries true for
    // this lock.
    EXPECT_TRUE(duct.bLockDepth);
    EXPECT_EQ(duct.bLockShape, !c.locks);
}

// Each row adds one group of items to the row before: links from version 2, texts from 4, hangers
// from 5, locks from 6. A new version needs its own row and its own flag in VersionCase.
INSTANTIATE_TEST_SUITE_P(EveryVersionButTheLegacyOne, DuctVersions,
                         ::testing::Values(VersionCase{1, false, false, false, false},
                                           VersionCase{2, true, false, false, false},
                                           VersionCase{4, true, true, false, false},
                                           VersionCase{5, true, true, true, false},
                                           VersionCase{6, true, true, true, true}),
                         [](const auto& info) {
                             // Names each case by its version, so a failure reads as Version5 and
                             // not as a bare index.
                             return "Version" + std::to_string(info.param.version);
                         });

TEST_F(DuctClass, ANewerVersionAsksToBecomeAProxy) {
    MemoryDwgFiler filer;
    writeEntityPart(filer);
    // One more than the 6 this class writes. Its layout cannot be known, so the reader has to give
    // up before touching any field.
    filer.writeInt32(7);
    writeCommonItems(filer, CommonItems{});
    filer.rewind();
    QvDuct duct;
    EXPECT_EQ(duct.dwgInFields(&filer), Acad::eMakeMeProxy);
    // The common items are in the stream, yet the start stays at its default: the version is
    // checked before anything is assigned.
    expectSamePoint(duct.ptStart, {0, 0, 0});
}

TEST_F(DuctClass, VersionZeroReadsNothingMore) {
    MemoryDwgFiler filer;
    writeEntityPart(filer);
    filer.writeInt32(0);
    filer.writePoint3d({5, 5, 5});
    filer.rewind();
    QvDuct duct;
    EXPECT_EQ(duct.dwgInFields(&filer), Acad::eOk);
    expectSamePoint(duct.ptStart, {0, 0, 0});
    // The point is still unread, so a version 0 record counts as finished right after its version
    // number, and with success.
    EXPECT_FALSE(filer.atEnd());
}

TEST_F(DuctClass, AShortOrMistypedRecordFailsAndKeepsWhatWasRead) {
    {
        MemoryDwgFiler filer;
        writeEntityPart(filer);
        filer.writeInt32(6);
        writeCommonItems(filer, CommonItems{});
        // The record breaks off after the first of the two link flags, so reading the second meets
        // the end.
        filer.writeBool(true);
        filer.rewind();
        QvDuct duct;
        EXPECT_EQ(duct.dwgInFields(&filer), Acad::eEndOfObject);
        // There is no rollback: the key and the first link flag keep their new values although the
        // call fails. A caller must not take a failed read for an unchanged duct.
        EXPECT_EQ(duct.ixDuct, 77);
        EXPECT_TRUE(duct.bDwgStart);
    }
    {
        MemoryDwgFiler filer;
        writeEntityPart(filer);
        filer.writeInt32(6);
        filer.writePoint3d({1, 1, 1});
        filer.writeDouble(2.0); // where the end point belongs
        filer.rewind();
        QvDuct duct;
        // Each item is checked against the type expected at its position, so the double is refused
        // and not converted. The start was already read and stays; the end keeps its default.
        EXPECT_EQ(duct.dwgInFields(&filer), Acad::eWrongFieldType);
        expectSamePoint(duct.ptStart, {1, 1, 1});
        expectSamePoint(duct.ptEnd, {0, 0, 0});
    }
}

TEST_F(DuctClass, DxfCarriesPointsKeyLinksAndLabelTexts) {
    QvDuct written;
    fillEveryField(written);
    MemoryDxfFiler filer;
    ASSERT_EQ(written.dxfOutFields(&filer), Acad::eOk);
    filer.rewind();
    QvDuct read;
    ASSERT_EQ(read.dxfInFields(&filer), Acad::eOk);

    // Starts from the defaults and copies only what DXF carries. The hangers, locks and arrow flag
    // set in the written duct must therefore come back as defaults.
    QvDuct expected;
    expected.sSizeFor = written.sSizeFor;
    expected.sDwg = written.sDwg;
    expected.ptStart = written.ptStart;
    expected.ptEnd = written.ptEnd;
    expected.ixDuct = written.ixDuct;
    expected.bDwgStart = written.bDwgStart;
    expected.bDwgEnd = written.bDwgEnd;
    expectSameFields(read, expected);
}

TEST_F(DuctClass, DxfWritesTheDuctsGroupsAfterItsMarker) {
    QvDuct duct;
    duct.setStartPoint({1, 2, 3}, true);
    duct.setEndPoint({4, 5, 6}, true);
    duct.setDuctId(9);
    duct.setDwgEnd(true);
    MemoryDxfFiler filer;
    ASSERT_EQ(duct.dxfOutFields(&filer), Acad::eOk);
    filer.rewind();
    resbuf item;
    std::vector<int> groups;
    bool afterMarker = false;
    while (filer.readItem(&item) == Acad::eOk) {
        // Groups before the duct's marker belong to the shared entity part and use codes of their
        // own, so collecting starts only after it.
        if (item.restype == 100 && std::wstring(item.resval.rstring) == L"QvDuct") {
            afterMarker = true;
            continue;
        }
        if (!afterMarker) {
            continue;
        }
        groups.push_back(item.restype);
        if (item.restype == 92) {
            // A set link is written as 1 and a cleared one as 0. Here only the end link, group 92,
            // was set.
            EXPECT_EQ(item.resval.rlong, 1);
        }
        if (item.restype == 91) {
            EXPECT_EQ(item.resval.rlong, 0);
        }
    }
    // Both link groups are written whether set or not, and the order is fixed: points, key, links,
    // texts.
    EXPECT_EQ(groups, (std::vector<int>{10, 11, 90, 91, 92, 1, 2}));
}

// The duct's DXF part as another program may write it: after the entity's items.
void writeDuctDxfStart(MemoryDxfFiler& filer) {
    // A plain entity supplies the shared items, so the duct's reader finds them ahead of its
    // marker as in a real record.
    AcDbEntity entity;
    entity.dxfOutFields(&filer);
    filer.writeString(100, L"QvDuct");
}

TEST_F(DuctClass, DxfReadingTakesAnyNonZeroFlagAndSkipsUnknownGroups) {
    MemoryDxfFiler filer;
    writeDuctDxfStart(filer);
    // 5 has to count as true, as the reader tests for non-zero and not for 1. The groups also come
    // in another order than the duct writes them, which must not matter.
    filer.writeInt32(91, 5);
    filer.writeDouble(40, 2.5);
    filer.writePoint3d(10, {1, 2, 3});
    filer.writeString(1, L"V");
    filer.rewind();
    QvDuct duct;
    duct.setEndPoint({7, 7, 7}, true);
    ASSERT_EQ(duct.dxfInFields(&filer), Acad::eOk);
    EXPECT_TRUE(duct.bDwgStart);
    EXPECT_FALSE(duct.bDwgEnd);
    expectSamePoint(duct.ptStart, {1, 2, 3});
    // Group 11 is not in the stream, so the end set beforehand stays.
    expectSamePoint(duct.ptEnd, {7, 7, 7});
    EXPECT_EQ(duct.sSizeFor, CString(L"V"));
}

TEST_F(DuctClass, DxfReadingStopsAtExtendedData) {
    MemoryDxfFiler filer;
    writeDuctDxfStart(filer);
    filer.writeInt32(90, 3);
    // Codes from 1000 up are extended data in DXF, and 1001 opens it with the application name.
    filer.writeString(1001, L"VELLORAN");
    filer.writeString(1000, L"KEY");
    filer.rewind();
    QvDuct duct;
    ASSERT_EQ(duct.dxfInFields(&filer), Acad::eOk);
    EXPECT_EQ(duct.ixDuct, 3);
    // The extended data is left for the reader of the record.
    resbuf item;
    ASSERT_EQ(filer.readItem(&item), Acad::eOk);
    // The duct has to look at the 1001 item to know that it must stop, and then give it back;
    // otherwise the extended data would lose its application name.
    EXPECT_EQ(item.restype, 1001);
}

TEST_F(DuctClass, DxfWithoutTheMarkerIsABadSequence) {
    MemoryDxfFiler filer;
    AcDbEntity entity;
    entity.dxfOutFields(&filer);
    filer.writeString(100, L"AcDbLine");
    filer.writeInt32(90, 3);
    filer.rewind();
    QvDuct duct;
    // Another class's marker stands where the duct's belongs. The reader reports this and does not
    // search on, so the key in group 90 behind it is not taken.
    EXPECT_EQ(duct.dxfInFields(&filer), Acad::eBadDxfSequence);
    EXPECT_EQ(duct.ixDuct, 0);
}

} // namespace

namespace {

TEST(DuctClassDeathTest, ADifferentClassUnderItsNameStopsTheHost) {
    // The statement runs in a child process, so the false registration never reaches the classes
    // the other tests use. The first rxInit registers the duct, newAcRxClass then puts a class
    // with another parent under the same name, and the second rxInit has to end the process with
    // the message below.
    EXPECT_DEATH(
        {
            QvDuct::rxInit();
            newAcRxClass(L"QvDuct", L"AcDbEntity");
            QvDuct::rxInit();
        },
        "Class mismatch");
}

} // namespace
