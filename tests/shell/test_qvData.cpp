/*
 * Checks a database object that holds one value at a time, an integer, a real or a string, along
 * with its filing and its class registration. The filing tests write to a memory filer, rewind it
 * and read it back, or write the items by hand to produce other versions and damaged records. The
 * object's own fields follow those of its base class, so a plain object is used to write, count or
 * skip the base part. The registration tests share global class state, which their fixture removes
 * after each test.
 */
#include "shell/qvData.h"

#include "db/dbfiler.h"
#include "rx/rxdict.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using ItemType = MemoryDwgFiler::ItemType;

// What a plain object files before a subclass's fields.
int baseItemCount() {
    // Counting what a plain object writes keeps the tests independent of how many items the base
    // class files.
    AcDbObject plain;
    MemoryDwgFiler filer;
    plain.dwgOutFields(&filer);
    return filer.itemCount();
}

TEST(CQVData, HoldsOneKindOfValue) {
    CQVData data;
    // Non-zero starting values make it visible if a failing getter overwrites its argument.
    long i = 7;
    double d = 7.0;
    CString s = L"seven";
    EXPECT_FALSE(data.getInt(i));
    EXPECT_FALSE(data.getReal(d));
    EXPECT_FALSE(data.getString(s));
    EXPECT_EQ(i, 7);
    EXPECT_EQ(d, 7.0);
    EXPECT_EQ(s, CString(L"seven"));

    data.setReal(2.5);
    // Setting a new kind withdraws the previous one: the getters do not convert, so an integer
    // cannot be read from 2.5.
    EXPECT_FALSE(data.getInt(i));
    ASSERT_TRUE(data.getReal(d));
    EXPECT_EQ(d, 2.5);

    data.setInt(-12);
    EXPECT_FALSE(data.getReal(d));
    ASSERT_TRUE(data.getInt(i));
    EXPECT_EQ(i, -12);

    data.setString(L"abc");
    EXPECT_FALSE(data.getInt(i));
    EXPECT_FALSE(data.getReal(d));
    ASSERT_TRUE(data.getString(s));
    EXPECT_EQ(s, CString(L"abc"));
}

TEST(CQVData, FilesItsFieldsInOrder) {
    CQVData data;
    data.setString(L"abc");
    MemoryDwgFiler filer;
    ASSERT_EQ(data.dwgOutFields(&filer), Acad::eOk);
    // Seven items: a version number, then a flag and a value for each of the three kinds. The
    // unused kinds are written too, which keeps the layout fixed whichever value is held.
    ASSERT_EQ(filer.itemCount(), baseItemCount() + 7);

    filer.rewind();
    AcDbObject plain;
    ASSERT_EQ(plain.dwgInFields(&filer), Acad::eOk); // skips the base's items
    const std::vector<ItemType> expected = {ItemType::kInt32, ItemType::kBool,   ItemType::kInt32,
                                            ItemType::kBool,  ItemType::kDouble, ItemType::kBool,
                                            ItemType::kString};
    for (ItemType type : expected) {
        ItemType next;
        // Looking at the next type does not consume the item, so the switch below must read it
        // before the loop goes on.
        ASSERT_TRUE(filer.nextItemType(next));
        EXPECT_EQ(next, type);
        Adesk::Int32 i;
        bool b;
        double d;
        ACHAR* text = nullptr;
        switch (type) {
        case ItemType::kInt32:
            filer.readInt32(&i);
            break;
        case ItemType::kBool:
            filer.readBool(&b);
            break;
        case ItemType::kDouble:
            filer.readDouble(&d);
            break;
        default:
            filer.readString(&text);
            EXPECT_STREQ(text, L"abc");
            // The filer allocates the string it returns, and the reader has to free it.
            free(text);
            break;
        }
    }
    EXPECT_TRUE(filer.atEnd());
}

TEST(CQVData, ReadsBackWhatItWrote) {
    CQVData data;
    data.setString(L"abc");
    MemoryDwgFiler filer;
    ASSERT_EQ(data.dwgOutFields(&filer), Acad::eOk);
    filer.rewind();
    CQVData copy;
    // The copy starts with a real, so the test also shows that reading replaces a value already
    // held.
    copy.setReal(9.0);
    ASSERT_EQ(copy.dwgInFields(&filer), Acad::eOk);
    long i = 0;
    double d = 0;
    CString s;
    EXPECT_FALSE(copy.getInt(i));
    EXPECT_FALSE(copy.getReal(d));
    ASSERT_TRUE(copy.getString(s));
    EXPECT_EQ(s, CString(L"abc"));
}

TEST(CQVData, ReadsAnyVersionTheSameWay) {
    AcDbObject plain;
    MemoryDwgFiler filer;
    plain.dwgOutFields(&filer);
    // A record written by hand with version 2 and only the integer's flag set. It has to be read
    // with the same layout, and 40000 does not fit in 16 bits.
    filer.writeInt32(2);
    filer.writeBool(true);
    filer.writeInt32(40000);
    filer.writeBool(false);
    filer.writeDouble(0.0);
    filer.writeBool(false);
    filer.writeString(L"");
    filer.rewind();
    CQVData data;
    ASSERT_EQ(data.dwgInFields(&filer), Acad::eOk);
    long i = 0;
    ASSERT_TRUE(data.getInt(i));
    EXPECT_EQ(i, 40000);
}

TEST(CQVData, StopsAtTheFirstFailingRead) {
    AcDbObject plain;
    MemoryDwgFiler truncated;
    plain.dwgOutFields(&truncated);
    truncated.writeInt32(1);
    // The record ends after the integer's flag, so the read of the value itself runs past the end.
    truncated.writeBool(true);
    truncated.rewind();
    CQVData data;
    EXPECT_EQ(data.dwgInFields(&truncated), Acad::eEndOfObject);

    MemoryDwgFiler wrongType;
    plain.dwgOutFields(&wrongType);
    wrongType.writeInt32(1);
    wrongType.writeDouble(1.0); // where a flag belongs
    wrongType.rewind();
    CQVData other;
    EXPECT_EQ(other.dwgInFields(&wrongType), Acad::eWrongFieldType);
    long i = 0;
    // The failure happens at the first flag, so no value may be marked as present.
    EXPECT_FALSE(other.getInt(i));
}

TEST(CQVData, DxfHoldsOnlyTheBaseFields) {
    CQVData data;
    data.setInt(5);
    MemoryDxfFiler filer;
    ASSERT_EQ(data.dxfOutFields(&filer), Acad::eOk);
    AcDbObject plain;
    MemoryDxfFiler plainFiler;
    plain.dxfOutFields(&plainFiler);
    // An equal item count shows that the value itself is not written to DXF.
    EXPECT_EQ(filer.itemCount(), plainFiler.itemCount());
    filer.rewind();
    EXPECT_EQ(data.dxfInFields(&filer), Acad::eOk);
    long i = 0;
    // Reading DXF back into the same object leaves its value untouched: the 5 is still the one set
    // above.
    ASSERT_TRUE(data.getInt(i));
    EXPECT_EQ(i, 5);
}

class CQVDataRegistration : public testing::Test {
protected:
    // Class registration is global to the process, so it is undone even when a check in the test
    // fails.
    void TearDown() override { CQVData::rxUninit(); }
};

TEST_F(CQVDataRegistration, RegistersTheSharedClass) {
    CQVData::rxInit();
    AcRxClass* cls = CQVData::desc();
    ASSERT_NE(cls, nullptr);
    EXPECT_EQ(acrxClassNamed(L"CQVData"), cls);
    EXPECT_STREQ(cls->name(), L"CQVData");
    EXPECT_STREQ(cls->parentName(), L"AcDbObject");
    EXPECT_STREQ(cls->dxfName(), L"QV_DATA");
    EXPECT_EQ(cls->dwgVersion(), 1);
    EXPECT_EQ(cls->maintenanceVersion(), 1);
    EXPECT_EQ(cls->proxyFlags(), 1);
    EXPECT_EQ(CString(cls->appName()).Find(L"Velloran Data"), 0);

    // The class creates a new object that the caller owns, hence the smart pointer.
    std::unique_ptr<AcRxObject> made(cls->create());
    ASSERT_NE(CQVData::cast(made.get()), nullptr);
    EXPECT_EQ(made->isA(), cls);
    EXPECT_TRUE(made->isKindOf(AcDbObject::desc()));

    CQVData::rxInit(); // a second registration finds its own class
    EXPECT_EQ(CQVData::desc(), cls);
    AcDbObject plain;
    // The cast gives null for an object of the base class.
    EXPECT_EQ(CQVData::cast(&plain), nullptr);
}

TEST_F(CQVDataRegistration, PassesTheApplicationNameCallback) {
    // A lambda without captures converts to a plain function pointer, so the stored callback can
    // be compared by address.
    AppNameChangeFuncPtr callback = [](const AcRxClass*, ACHAR*&, int) {};
    CQVData::rxInit(callback);
    EXPECT_EQ(CQVData::desc()->appNameCallbackPtr(), callback);
}

TEST_F(CQVDataRegistration, AnotherClassOfTheSameNameStopsTheHost) {
    CQVData::rxInit();
    // The statement runs in a child process, so the foreign class never enters this process's
    // registry. There it takes over the name after the first registration, and the next rxInit
    // finds a class that is not its own and ends the process with this message.
    EXPECT_DEATH(
        {
            newAcRxClass(L"CQVData", L"AcDbObject");
            CQVData::rxInit();
        },
        "Class mismatch");
}

} // namespace
