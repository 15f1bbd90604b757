// Stands in for the host's entity-list functions: an entity as a chain of group-coded result
// buffers (what LISP's entget shows), changed or made from such a chain, walked, erased, and
// the symbol tables looked up by name. The lists are the entity's own DXF output and input
// (dxfOutFields / dxfInFields through a filer of result buffers), so LISP, DXF and the native
// file agree on every group code.
//
// Chains answered belong to the caller (acutRelRb). Object references (group codes 330-369
// and the like) appear as entity names. Every function works on the working database.
#pragma once

#include "lisp/adsdef.h"

#include <string>

class AcDbEntity;
class AcDbObject;

// The entity's list: (-1 name) (0 type) (330 owner) (5 handle), its DXF fields, then, when
// apps names applications (RTSTR items, "*" for all), -3 followed by each application's 1001
// item and data. Null for a name that does not convert (erased, gone, made up).
resbuf* acdbEntGet(const ads_name entity);
resbuf* acdbEntGetX(const ads_name entity, const resbuf* apps);
// Changes the entity named by the list's -1 item: the list goes through its DXF input, and
// a -3 part replaces the extended data of the applications it names. RTERROR for a missing
// or dead name, a type (0) other than the entity's, or input the entity refuses.
int acdbEntMod(const resbuf* list);
// Makes an entity of the type the 0 item names in model space of the working database. The
// class must be registered with a DXF name and be one the database can make (a platform
// entity, or a class with a pseudo-constructor). Items may come without
// subclass markers, in any order: each goes to the part of the entity that files it.
// (0 . "BLOCK") with (2 . name) and (10 . origin) starts a block definition: the entities
// made next go into it, and (0 . "ENDBLK") adds it to the block table. (0 . "LAYER") (with
// 2 name, 62 colour, negative when off, 70 flags, 6 linetype), "LTYPE" (2, 3 description)
// and "APPID" (2) lists add symbol table records.
int acdbEntMake(const resbuf* list);
// Erases the entity, or restores it when it was erased by acdbEntDel before.
int acdbEntDel(const ads_name entity);
// The last entity of model space that is not erased; RTERROR when there is none.
int acdbEntLast(ads_name result);
// The entity after the one named (the first of model space for a null name); RTERROR at the
// end or for a dead name.
int acdbEntNext(const ads_name entity, ads_name result);
// The entity or object with the handle (hexadecimal text); RTERROR when none is alive.
int acdbHandEnt(const ACHAR* handle, ads_name result);

// Symbol tables by their DXF names: "LAYER", "LTYPE", "STYLE", "BLOCK", "APPID" (any case).
// A record's list: (0 type) (2 name) (70 flags) and the record's own items (LAYER: 62 colour,
// negative when off, 6 linetype; STYLE: 40, 41, 50, 3; LTYPE: 3; BLOCK: 10 origin, -2 first
// entity). Null when there is no such table or record. setNext makes the next acdbTblNext
// of that table start after this record.
resbuf* acdbTblSearch(const ACHAR* table, const ACHAR* name, int setNext);
// The next record of the table (the first one with rewind non-zero); null at the end.
resbuf* acdbTblNext(const ACHAR* table, int rewind);
int acdbTblObjName(const ACHAR* table, const ACHAR* name, ads_name result);

// Registers an application name for extended data. RTERROR when it is registered already or
// is not a valid name.
int acdbRegApp(const ACHAR* name);

// The DXF type name of an object's class (its own, else its nearest parent's that has one).
std::wstring edDxfTypeName(const AcDbObject* object);
