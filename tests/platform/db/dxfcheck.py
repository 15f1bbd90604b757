#!/usr/bin/python3
"""Reads a DXF file with ezdxf and prints what the tests compare, one fact a line:
audit errors, entity counts of model space and of each block, layers, custom classes,
extended data, and the tags of entities ezdxf does not know (custom entities)."""
import sys

import ezdxf
from ezdxf.entities import DXFTagStorage


def value(v):
    if isinstance(v, float):
        return repr(v)
    if isinstance(v, (tuple, list)) or hasattr(v, "x"):
        return ",".join(repr(float(c)) for c in v)
    return str(v)


def main(path):
    doc = ezdxf.readfile(path)
    auditor = doc.audit()
    print("audit errors", len(auditor.errors))
    for error in auditor.errors:
        print("audit error", error.code, error.message)
    print("version", doc.dxfversion)
    counts = {}
    for e in doc.modelspace():
        counts[e.dxftype()] = counts.get(e.dxftype(), 0) + 1
    for kind in sorted(counts):
        print("count", kind, counts[kind])
    for block in doc.blocks:
        if not block.name.startswith("*"):
            print("block", block.name, len(block))
            for e in block:
                print("block-entity", block.name, e.dxftype())
    for layer in doc.layers:
        print("layer", layer.dxf.name, "color", layer.dxf.color, "plot", layer.dxf.plot,
              "lw", layer.dxf.lineweight, "frozen", int(layer.is_frozen()),
              "locked", int(layer.is_locked()), "on", int(layer.is_on()))
    for c in doc.classes:
        print("class", c.dxf.name, c.dxf.cpp_class_name, "|", c.dxf.app_name, "|", c.dxf.flags,
              c.dxf.is_an_entity)
    for space in [doc.modelspace()] + [b for b in doc.blocks if not b.name.startswith("*")]:
        for e in space:
            if e.xdata is not None:
                for app in e.xdata.data:
                    tags = e.get_xdata(app)
                    print("xdata", e.dxftype(), app,
                          " ".join("%d:%s" % (t.code, value(t.value)) for t in tags))
            if isinstance(e, DXFTagStorage):
                for subclass in e.xtags.subclasses[1:]:
                    print("tags", e.dxftype(), " ".join(
                        "%d:%s" % (t.code, value(t.value)) for t in subclass))
            if e.dxftype() == "INSERT":
                print("insert", e.dxf.name, " ".join(
                    "%s=%s" % (a.dxf.tag, a.dxf.text) for a in e.attribs))
    print("header DIMSCALE", value(doc.header.get("$DIMSCALE", 0.0)))
    print("header CLAYER", doc.header.get("$CLAYER", ""))


if __name__ == "__main__":
    main(sys.argv[1])
