// Stands in for the host's colour value: an index colour (1 to 255), BYLAYER (256) or
// BYBLOCK (0), as an entity's colour is given.
#pragma once

#include "rx/adesk.h"

class AcCmColor {
public:
    enum ColorMethod { kByLayer = 0xC0, kByBlock = 0xC1, kByACI = 0xC3 };

    AcCmColor() = default;
    ColorMethod colorMethod() const {
        return m_index == 256 ? kByLayer : m_index == 0 ? kByBlock : kByACI;
    }
    bool isByLayer() const { return m_index == 256; }
    bool isByBlock() const { return m_index == 0; }
    bool isByACI() const { return m_index > 0 && m_index < 256; }
    Adesk::UInt16 colorIndex() const { return m_index; }
    // false (and the colour unchanged) outside 0 to 256.
    bool setColorIndex(Adesk::UInt16 index) {
        if (index > 256) {
            return false;
        }
        m_index = index;
        return true;
    }
    void setByLayer() { m_index = 256; }
    void setByBlock() { m_index = 0; }
    bool operator==(const AcCmColor& other) const { return m_index == other.m_index; }

private:
    Adesk::UInt16 m_index = 256;
};
