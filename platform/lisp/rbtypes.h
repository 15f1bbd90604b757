// What the value of a result buffer of a given type is: the host's result types and the
// drawing-file group codes.
#pragma once

enum class RbValueKind { None, Real, Point, Short, Long, Text, Name, Binary, Unknown };

RbValueKind rbValueKind(int type);
