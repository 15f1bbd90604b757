/*
 * Checks the SafeArray functions first and then COleSafeArray, the class that wraps them. The
 * functions report trouble through an HRESULT or a null array, while the wrapper throws an
 * exception that the catcher must delete. Strings and variants are copied on the way in, on the
 * way out and when a whole array is copied, so each side frees its own. An array from the plain
 * functions must be unlocked before SafeArrayDestroy accepts it.
 */
#include "mfc/oleauto.h"

#include <gtest/gtest.h>

namespace {

TEST(SafeArrayVector, BoundsAndCheckedElementAccess) {
    // The arguments are the lower bound and the count, so the valid indexes are 1, 2 and 3.
    SAFEARRAY* array = SafeArrayCreateVector(VT_I4, 1, 3);
    ASSERT_NE(array, nullptr);
    LONG low = 0;
    LONG high = 0;
    EXPECT_EQ(SafeArrayGetLBound(array, 1, &low), S_OK);
    EXPECT_EQ(SafeArrayGetUBound(array, 1, &high), S_OK);
    EXPECT_EQ(low, 1);
    EXPECT_EQ(high, 3);
    // Dimensions count from 1, and a vector has just one.
    EXPECT_EQ(SafeArrayGetUBound(array, 2, &high), DISP_E_BADINDEX);
    LONG value = 77;
    // 0 and 4 lie one step outside either end, which catches an off-by-one in the bounds check.
    for (LONG bad : {0, 4}) {
        EXPECT_EQ(SafeArrayPutElement(array, &bad, &value), DISP_E_BADINDEX);
    }
    LONG index = 3;
    EXPECT_EQ(SafeArrayPutElement(array, &index, &value), S_OK);
    LONG read = 0;
    EXPECT_EQ(SafeArrayGetElement(array, &index, &read), S_OK);
    EXPECT_EQ(read, 77);
    index = 1;
    EXPECT_EQ(SafeArrayGetElement(array, &index, &read), S_OK);
    EXPECT_EQ(read, 0); // new elements are zero
    EXPECT_EQ(SafeArrayDestroy(array), S_OK);
}

TEST(SafeArrayStrings, ElementsAreCopiedInAndOut) {
    SAFEARRAY* array = SafeArrayCreateVector(VT_BSTR, 0, 2);
    BSTR text = SysAllocString(L"Return");
    LONG index = 0;
    // A string element is passed as the BSTR itself, whereas a number is passed by its address.
    ASSERT_EQ(SafeArrayPutElement(array, &index, text), S_OK);
    SysFreeString(text);                                          // the array keeps its own copy
    ASSERT_EQ(SafeArrayPutElement(array, &index, nullptr), S_OK); // a null string is allowed
    BSTR put = SysAllocString(L"Supply");
    ASSERT_EQ(SafeArrayPutElement(array, &index, put), S_OK); // replaces, freeing the old copy
    SysFreeString(put);
    BSTR out = nullptr;
    // Reading hands out a fresh string that the caller must free.
    ASSERT_EQ(SafeArrayGetElement(array, &index, &out), S_OK);
    EXPECT_STREQ(out, L"Supply");
    SysFreeString(out);
    SAFEARRAY* copy = nullptr;
    ASSERT_EQ(SafeArrayCopy(array, &copy), S_OK);
    // The original goes first, so the read below succeeds only if the copy has its own strings.
    EXPECT_EQ(SafeArrayDestroy(array), S_OK);
    ASSERT_EQ(SafeArrayGetElement(copy, &index, &out), S_OK);
    EXPECT_STREQ(out, L"Supply");
    SysFreeString(out);
    EXPECT_EQ(SafeArrayDestroy(copy), S_OK);
}

TEST(SafeArrayLocks, ALockedArrayIsNeitherDestroyedNorResized) {
    SAFEARRAY* array = SafeArrayCreateVector(VT_R8, 0, 4);
    void* data = nullptr;
    // Access takes a lock that lasts until SafeArrayUnaccessData. The pointer addresses the raw
    // elements, counted from 0 whatever the lower bound is.
    ASSERT_EQ(SafeArrayAccessData(array, &data), S_OK);
    static_cast<double*>(data)[2] = 2.5;
    EXPECT_EQ(SafeArrayDestroy(array), DISP_E_ARRAYISLOCKED);
    // The count comes first and the lower bound second: eight elements from index 0.
    SAFEARRAYBOUND bound{8, 0};
    EXPECT_EQ(SafeArrayRedim(array, &bound), DISP_E_ARRAYISLOCKED);
    EXPECT_EQ(SafeArrayUnaccessData(array), S_OK);
    // The lock count is already back at zero, so one more unlock is refused.
    EXPECT_EQ(SafeArrayUnlock(array), E_UNEXPECTED);
    EXPECT_EQ(SafeArrayDestroy(array), S_OK);
}

TEST(SafeArrayShape, TwoDimensionsAndUnsupportedTypes) {
    // Rows run from 0 to 1 and columns from 10 to 12, each dimension with its own lower bound.
    SAFEARRAYBOUND bounds[] = {{2, 0}, {3, 10}};
    SAFEARRAY* grid = SafeArrayCreate(VT_I2, 2, bounds);
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(SafeArrayGetDim(grid), 2u);
    SHORT value = 0;
    for (LONG row = 0; row < 2; ++row) {
        for (LONG column = 10; column < 13; ++column) {
            LONG at[] = {row, column};
            // Each cell gets a different value, so mixed-up indexes would show: row 1, column 12
            // holds 1 * 100 + 12 = 112.
            value = static_cast<SHORT>(row * 100 + column);
            ASSERT_EQ(SafeArrayPutElement(grid, at, &value), S_OK);
        }
    }
    LONG at[] = {1, 12};
    ASSERT_EQ(SafeArrayGetElement(grid, at, &value), S_OK);
    EXPECT_EQ(value, 112);
    EXPECT_EQ(SafeArrayDestroy(grid), S_OK);
    // Neither an element type without a value nor a count of zero dimensions yields an array.
    EXPECT_EQ(SafeArrayCreate(VT_NULL, 1, bounds), nullptr);
    EXPECT_EQ(SafeArrayCreate(VT_I4, 0, bounds), nullptr);
}

TEST(COleSafeArrayOneDim, CreateResizeAndRead) {
    COleSafeArray array;
    const double values[] = {1.5, 2.5, 3.5};
    array.CreateOneDim(VT_R8, 3, values, 1);
    EXPECT_EQ(array.vt, VT_ARRAY | VT_R8);
    EXPECT_EQ(array.GetOneDimSize(), 3u);
    long low = 0;
    long high = 0;
    array.GetLBound(1, &low);
    array.GetUBound(1, &high);
    EXPECT_EQ(low, 1);
    EXPECT_EQ(high, 3);
    // Growing keeps the lower bound and the old values: the indexes become 1 to 5, index 3 still
    // holds 3.5 and index 5 reads as zero.
    array.ResizeOneDim(5);
    long index = 3;
    double read = 0;
    array.GetElement(&index, &read);
    EXPECT_EQ(read, 3.5);
    index = 5;
    array.GetElement(&index, &read);
    EXPECT_EQ(read, 0.0);
    // Only index 1 is left, so 2 is the first index past the end.
    array.ResizeOneDim(1);
    index = 2;
    try {
        array.GetElement(&index, &read);
        ADD_FAILURE() << "an index past the new end was read";
    } catch (COleException* e) {
        EXPECT_EQ(e->m_sc, DISP_E_BADINDEX);
        e->Delete();
    }
}

TEST(COleSafeArrayVariants, NestedValuesCopyDeeply) {
    COleSafeArray row;
    row.CreateOneDim(VT_VARIANT, 2);
    long index = 0;
    COleVariant name(L"Duct 1");
    row.PutElement(&index, &name);
    index = 1;
    COleVariant size(12L);
    row.PutElement(&index, &size);
    COleSafeArray copy(row);
    // Clearing the source before reading the copy shows that the nested string was duplicated, not
    // shared.
    row.Clear();
    index = 0;
    VARIANT out;
    VariantInit(&out);
    copy.GetElement(&index, &out);
    EXPECT_STREQ(out.bstrVal, L"Duct 1");
    VariantClear(&out);
    // The cast selects construction from a plain VARIANT; the type then combines the array flag
    // with the element type.
    COleVariant asVariant(static_cast<const VARIANT&>(copy));
    EXPECT_TRUE(asVariant == copy);
    EXPECT_EQ(asVariant.vt, VT_ARRAY | VT_VARIANT);
}

TEST(COleSafeArrayMisuse, NotAnArrayThrows) {
    COleSafeArray empty;
    try {
        empty.GetOneDimSize();
        ADD_FAILURE() << "an empty safe array answered a size";
    } catch (CException* e) {
        // Caught through the base class, so the test doesn't fix which kind of exception is
        // thrown.
        e->Delete();
    }
    try {
        // The exception leaves the constructor, so no array object exists afterwards.
        COleSafeArray fromText(COleVariant(L"text"));
        ADD_FAILURE() << "a string became a safe array";
    } catch (COleException* e) {
        EXPECT_EQ(e->m_sc, DISP_E_TYPEMISMATCH);
        e->Delete();
    }
}

} // namespace
