// The editor's own system variables, which belong to the session rather than a drawing.
#pragma once

#include <string>

struct HostSessionVariables {
    static HostSessionVariables& instance();

    std::wstring saveFile;       // "savefile": the automatic save file
    short commandEcho = 1;       // "cmdecho"
    double screenWidth = 1024.0; // "screensize", in pixels
    double screenHeight = 768.0;
    short orthoMode = 0; // "orthomode": 0 or 1
    short osMode = 0;    // "osmode": object snap bits (see ed/edinput.h)
};
