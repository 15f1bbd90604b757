/*
 * Searches text lists and keeps them sorted without duplicates.
 */
#include "shell/textLists.h"

namespace {

CString rightTrimmed(CString text) {
    text.TrimRight();
    return text;
}

} // namespace

void insertSortedUnique(CStringList* list, CString text) {
    if (!list) {
        return;
    }
    text.TrimRight();
    // Duplicates are judged without trailing blanks, so "A" is not added beside "A  ".
    if (containsTrimmed(list, text)) {
        return;
    }
    POSITION lastBefore = nullptr;
    for (POSITION position = list->GetHeadPosition(); position;) {
        POSITION current = position;
        // GetNext moves the position on, hence the saved copy. The text goes after the last
        // smaller element: "B" into "A", "C" lands after "A". With none smaller, or an empty list,
        // it becomes the head.
        if (list->GetNext(position) < text) {
            lastBefore = current;
        }
    }
    if (lastBefore) {
        list->InsertAfter(lastBefore, text);
    } else {
        list->AddHead(text);
    }
}

int indexOfText(CString text, CStringArray* array) {
    if (!array) {
        return -1;
    }
    for (INT_PTR i = 0; i < array->GetSize(); ++i) {
        // Compares exactly, as findText does; trailing blanks count here, unlike in
        // containsTrimmed.
        if (array->GetAt(i) == text) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

POSITION findText(CString text, CStringList* list) {
    return list ? list->Find(text) : nullptr;
}

bool containsTrimmed(CStringList* list, CString text) {
    if (!list) {
        return false;
    }
    text.TrimRight();
    for (POSITION position = list->GetHeadPosition(); position;) {
        if (rightTrimmed(list->GetNext(position)) == text) {
            return true;
        }
    }
    return false;
}
