// The room functions the product's LISP calls: draw (with the jig) and insert rooms, query
// and change their corners, leader, label and number, find the room around a point and list
// rooms by number.
#pragma once

int lispRoomDraw();
int lispRoomInsert();
int lispRoomUpdateAttributes();
int lispRoomGetPoints();
int lispRoomSetPoints();
int lispRoomInsertPoint();
int lispRoomRemovePoint();
int lispRoomSetPointInfo();
int lispRoomGetLeaderPoints();
int lispRoomSetLeaderLocation();
int lispRoomToggleLeader();
int lispRoomGetArea();
int lispRoomUpdateIndex();
int lispRoomUpdateLabel();
int lispRoomFind();
int lispSsgetxRoom();
