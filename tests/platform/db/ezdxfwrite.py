#!/usr/bin/python3
"""Writes a DXF file with ezdxf for the reading tests: lines, a lightweight polyline with
extended data, a block with an attribute definition and an insert of it with its attribute, a
text, an old-style 2D polyline and a spline through fit points."""
import sys

import ezdxf


def main(path):
    doc = ezdxf.new("R2000")
    doc.appids.new("VELLORAN")
    doc.layers.add("DUCTS", color=4)
    msp = doc.modelspace()
    msp.add_line((0, 0), (10, 0), dxfattribs={"layer": "DUCTS"})
    msp.add_line((10, 0), (10, 5, 2))
    pline = msp.add_lwpolyline([(0, 0), (4, 0), (4, 3)], dxfattribs={"layer": "DUCTS"})
    pline.set_xdata("VELLORAN", [(1000, "ROOM OUTLINE"), (1000, "YES"), (1040, 2.5)])
    block = doc.blocks.new("TAG", base_point=(0, 0))
    block.add_circle((0, 0), 1.0)
    block.add_attdef("NUM", (0, -2), dxfattribs={"height": 0.5})
    insert = msp.add_blockref("TAG", (20, 20))
    insert.add_attrib("NUM", "101", (20, 18))
    msp.add_text("Room 1", dxfattribs={"insert": (5, 5), "height": 1.0})
    msp.add_polyline2d([(30, 0), (40, 0), (40, 8)], close=True)
    msp.add_spline([(0, 0), (3, 4), (7, 2), (10, 6)])
    doc.saveas(path)


if __name__ == "__main__":
    main(sys.argv[1])
