// Stands in for the host's status codes of database and runtime calls. Header only, so the
// runtime-class layer below the database can use the same codes.
#pragma once

namespace Acad {
enum ErrorStatus {
    eOk = 0,
    eNotImplementedYet = 1,
    eNotApplicable = 2,
    eInvalidInput = 3,
    eOutOfMemory = 5,
    eBufferTooSmall = 6,
    eInvalidOpenState = 7,
    eKeyNotFound = 10,
    eDuplicateKey = 11,
    eInvalidIndex = 12,
    eNullObjectId = 13,
    eNullObjectPointer = 14,
    eNullEntityPointer = 15,
    eNullHandle = 16,
    eNotInDatabase = 17,
    eAlreadyInDb = 18,
    eWrongDatabase = 19,
    eNotThatKindOfClass = 20,
    eWrongObjectType = 21,
    eWasErased = 22,
    eWasNotErased = 23,
    eWasOpenForRead = 24,
    eWasOpenForWrite = 25,
    eWasOpenForNotify = 26,
    eWasNotOpenForWrite = 27,
    eNotOpenForRead = 28,
    eNotOpenForWrite = 29,
    eAtMaxReaders = 30,
    eWasNotifying = 31,
    eDuplicateRecordName = 32,
    eInvalidSymbolTableName = 33,
    eBadDwgHeader = 34,
    eEndOfObject = 35,
    eEndOfFile = 36,
    eFileNotFound = 37,
    eFilerError = 38,
    eInvalidFiler = 39,
    // A record whose fields cannot be read at all (for instance a version the class never
    // wrote).
    eDwgObjectImproperlyRead = 40,
    eBadDxfSequence = 52,
    eWrongFieldType = 53,
    eRegappIdNotFound = 60,
    eXdataSizeExceeded = 61,
    eBadXdataApplication = 62,
    eFileAccessErr = 70,
    eFileSharingViolation = 71,
    eNotAnEntity = 80,
    // Opening an entity for write whose layer is locked.
    eOnLockedLayer = 81,
    eAppNotLoaded = 90,
    eGeneralModelingFailure = 100,
    eNoDocument = 110,
    eDocumentBusy = 111,
    eCommandWasInProgress = 112,
    // A circle, arc or text cannot follow an uneven scaling.
    eCannotScaleNonUniformly = 120,
    // Answered by an object's reading when the record is newer than its class understands,
    // so that the record is kept as a proxy.
    eMakeMeProxy = 301,
};
} // namespace Acad

// A readable name of a status ("eWasErased"), for messages.
const wchar_t* acadErrorStatusText(Acad::ErrorStatus status);
