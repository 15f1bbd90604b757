// The records of the loads store and the table of their fields. Each record's fields are
// listed once, in record order; the members and the names the LISP side uses come from
// that one list.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>

// REAL(name) for a double field, INTEGER(name) for a signed 32-bit one.
#define QV_WALL_DATA_FIELDS(REAL, INTEGER)                                                         \
    REAL(dWall)                                                                                    \
    REAL(dWallPlenum)                                                                              \
    REAL(dDoor)                                                                                    \
    REAL(dGlass)                                                                                   \
    REAL(dWallPartition)                                                                           \
    REAL(dWallPlenumPartition)                                                                     \
    REAL(dDoorPartition)                                                                           \
    REAL(dGlassPartition)

// The order here becomes the order of the members in roomData, of the entries in roomDataFields
// and so of the pairs lispLoadsGetRoomData() returns. Each name is also the exact text the LISP
// side has to send, so renaming a field changes that interface too. A new field needs one line
// here, with a backslash on every line but the last, and a higher count in the assertion at the
// end. The eight wall names occur in this list as well, but the records and maps are separate, so
// wall sums do not reach a room record.
#define QV_ROOM_DATA_FIELDS(REAL, INTEGER)                                                         \
    REAL(dRoof)                                                                                    \
    REAL(dRoofPlenum)                                                                              \
    REAL(dFloor)                                                                                   \
    REAL(dWall)                                                                                    \
    REAL(dWallPlenum)                                                                              \
    REAL(dDoor)                                                                                    \
    REAL(dGlass)                                                                                   \
    REAL(dWallPartition)                                                                           \
    REAL(dWallPlenumPartition)                                                                     \
    REAL(dDoorPartition)                                                                           \
    REAL(dGlassPartition)                                                                          \
    REAL(dInfiltrationSensible)                                                                    \
    REAL(dInfiltrationLatent)                                                                      \
    REAL(dVentilationSensible)                                                                     \
    REAL(dVentilationLatent)                                                                       \
    REAL(dVentilationSensiblePeople)                                                               \
    REAL(dVentilationLatentPeople)                                                                 \
    REAL(dVentilation62Sensible)                                                                   \
    REAL(dVentilation62Latent)                                                                     \
    REAL(dVentilation62SensiblePeople)                                                             \
    REAL(dVentilation62LatentPeople)                                                               \
    REAL(dVentilationIMCSensible)                                                                  \
    REAL(dVentilationIMCLatent)                                                                    \
    INTEGER(iCoolingCFM)                                                                           \
    INTEGER(iCoolingCFM62)                                                                         \
    INTEGER(iOSACFM)                                                                               \
    INTEGER(iOSA62CFM)                                                                             \
    INTEGER(iOSAIMCCFM)                                                                            \
    INTEGER(iOSAPeopleCFM)                                                                         \
    INTEGER(iOSA62PeopleCFM)                                                                       \
    REAL(dLights)                                                                                  \
    REAL(dLightsPlenum)                                                                            \
    REAL(dEquipmentLatent)                                                                         \
    REAL(dEquipmentSensible)                                                                       \
    REAL(dPeopleLatent)                                                                            \
    REAL(dPeopleSensible)                                                                          \
    REAL(dRoomTemperature)                                                                         \
    REAL(dRoomHumidity)                                                                            \
    REAL(dRoomTotalSensible)                                                                       \
    REAL(dRoomTotalLatent)                                                                         \
    REAL(dRoomTotal)                                                                               \
    REAL(dPlenumTotal)                                                                             \
    REAL(dSystemTotalSensible)                                                                     \
    REAL(dSystemTotalLatent)                                                                       \
    REAL(dSystemTotal)                                                                             \
    REAL(dSystem62TotalSensible)                                                                   \
    REAL(dSystem62TotalLatent)                                                                     \
    REAL(dSystem62Total)                                                                           \
    REAL(dSystemIMCTotalSensible)                                                                  \
    REAL(dSystemIMCTotalLatent)                                                                    \
    REAL(dSystemIMCTotal)                                                                          \
    REAL(dArea)                                                                                    \
    REAL(dPeople)                                                                                  \
    REAL(dPeopleRatio)

// The semicolon belongs to the macro because the lists put nothing between their entries:
// REAL(dWall) becomes a complete member declaration, starting at 0.0.
#define QV_LOAD_FIELD_DECLARE_REAL(name) double name = 0.0;
// The choice of INTEGER changes how sums build up, not just the storage: addToField() truncates
// each addition and saturates at the 32-bit limits. Adding 2.9 twice gives 4 here, but 5.8 in a
// REAL field.
#define QV_LOAD_FIELD_DECLARE_INTEGER(name) int32_t name = 0;

// A new record is all zeros.
struct wallData {
    // Expands to eight doubles. The wall list has no INTEGER entry, yet the second argument is
    // still required by the list macro's parameters.
    QV_WALL_DATA_FIELDS(QV_LOAD_FIELD_DECLARE_REAL, QV_LOAD_FIELD_DECLARE_INTEGER)
};
// One room's sums under one key. storeLoads() starts from a default-constructed record and
// overwrites it only if the key is found, so the zero initialisers are what makes the first
// addition to a new key come out right.
struct roomData {
    // Expands to 47 doubles and 7 int32_t members, in list order.
    QV_ROOM_DATA_FIELDS(QV_LOAD_FIELD_DECLARE_REAL, QV_LOAD_FIELD_DECLARE_INTEGER)
};

// One field of a record: its LISP name and the member it names; exactly one of the two
// member pointers is set.
template <class Record> struct LoadField {
    // Points to a string literal, which lives as long as the program, so a table entry owns
    // nothing and can be constexpr.
    const wchar_t* name;
    // A pointer to member, not to data: it is applied to a record as record.*field.real, so one
    // table serves every record of its type. The first member of a record still gives a non-null
    // pointer, so testing it against null is reliable.
    double Record::*real;
    // Set when real is null. addToField() tests only real and takes this one otherwise, so an
    // entry with both null would be dereferenced there.
    int32_t Record::*integer;
};

// #name turns the argument into a string and L## makes it wide, so dWall yields L"dWall" beside
// &wallData::dWall; the text and the member cannot drift apart. The closing comma separates the
// array entries, and C++ allows the one left after the last.
#define QV_LOAD_FIELD_WALL_REAL(name) LoadField<wallData>{L## #name, &wallData::name, nullptr},
// Not expanded while the wall list has no INTEGER entry; it fills the list macro's second
// parameter and is ready for the first such field.
#define QV_LOAD_FIELD_WALL_INTEGER(name) LoadField<wallData>{L## #name, nullptr, &wallData::name},
// The room tables need their own pair of macros because the record type is written into both the
// entry type and the member pointer.
#define QV_LOAD_FIELD_ROOM_REAL(name) LoadField<roomData>{L## #name, &roomData::name, nullptr},
// The member pointer goes in the third place here and null in the second, which is how
// addToField() and returnLoads() recognise an integer field.
#define QV_LOAD_FIELD_ROOM_INTEGER(name) LoadField<roomData>{L## #name, nullptr, &roomData::name},

// Must follow the struct, whose members it names. Being inline, it is one table shared by all the
// sources that include this header.
inline constexpr LoadField<wallData> wallDataFields[] = {
    QV_WALL_DATA_FIELDS(QV_LOAD_FIELD_WALL_REAL, QV_LOAD_FIELD_WALL_INTEGER)};
// findField() searches this from the front by name, and returnLoads() walks it from front to back
// to build its list.
inline constexpr LoadField<roomData> roomDataFields[] = {
    QV_ROOM_DATA_FIELDS(QV_LOAD_FIELD_ROOM_REAL, QV_LOAD_FIELD_ROOM_INTEGER)};

// Tells at compile time whether a table has an integer entry. The array is taken by reference so
// that N is deduced and the bounds are kept. The result is the withIntegers argument of
// returnLoads(), which drops its integer branch when this is false, as it is for wallDataFields.
template <class Record, size_t N>
constexpr bool hasIntegerFields(const LoadField<Record> (&fields)[N]) {
    for (const auto& field : fields) {
        // For roomDataFields the first hit is entry 24, iCoolingCFM, after 23 real fields.
        if (field.integer) {
            return true;
        }
    }
    return false;
}

// Stops the build when the list gains or loses a field without this count being changed as well.
// It checks the number only, not the names or their order.
static_assert(std::size(wallDataFields) == 8);
// Counts both kinds of field together: 47 real and 7 integer.
static_assert(std::size(roomDataFields) == 54);

#undef QV_LOAD_FIELD_DECLARE_REAL
#undef QV_LOAD_FIELD_DECLARE_INTEGER
#undef QV_LOAD_FIELD_WALL_REAL
#undef QV_LOAD_FIELD_WALL_INTEGER
#undef QV_LOAD_FIELD_ROOM_REAL
#undef QV_LOAD_FIELD_ROOM_INTEGER
