// The LISP form of the zone and floor trees and its conversion to and from a tree control.
// An item is "text", "text" followed by an integer, or ("text" . integer) (the integer
// being the item data); a sub-list right after an item holds that item's children.
#pragma once

#include "lisp/adsdef.h"
#include "mfc/afxtree.h"

// Inserts the items of a tree list under parent (null: at the root, after skipping the
// list's opening bracket). The cursor ends past the list's closing bracket.
void fillTreeFromList(CTreeCtrl* tree, resbuf*& cursor, HTREEITEM parent);
// The tree list of firstItem (null: the root item) and its following siblings, bracketed;
// tail is set to its last element. Items with item data 0 are plain texts. Release the list
// with acutRelRb.
resbuf* treeToList(CTreeCtrl* tree, HTREEITEM firstItem, resbuf*& tail);
// Copies an item with its subtree as the last child of newParent; null when newParent is
// the item itself or lies inside its subtree.
HTREEITEM copyTreeItem(CTreeCtrl* tree, HTREEITEM item, HTREEITEM newParent);
