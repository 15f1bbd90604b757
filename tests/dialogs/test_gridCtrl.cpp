/*
 * Checks how the grid stores, edits, merges, swaps, pastes and measures cells. The GridScripts
 * tests play script steps against a live dialog and read the grid after it has closed, while the
 * plain tests call a grid that has no window. Most of the scripted ones fill the grid through
 * setUpBlocks, whose handlers act as the owner: they log notifications in order and refuse certain
 * edits. That log is captured by reference, so each test declares it ahead of its dialog to
 * outlive the handlers.
 */
#include "dialogFixture.h"

#include "dialogs/gridRows.h"

namespace {

// The blocks grid: name, kind (a drop-down list with values), rotate (check), key (hidden)
// and edit (formatted), with the owner's answers to the grid's notifications.
void setUpBlocks(FixtureDialog& dialog, std::vector<CString>& events) {
    CGridCtrl& grid = dialog.grid;
    grid.SetColumnCount(5);
    grid.SetFixedRowCount(1);
    grid.SetComboColumn(1, false);
    // Made on the heap because the grid is given the pointer and the list must still exist after
    // this function returns; the value list below is passed in the same way.
    auto* kinds = new CStringArray;
    for (const wchar_t* kind : {L"Rectangular", L"Round", L"Sidewall", L"Slot"}) {
        kinds->Add(kind);
    }
    grid.SetColumnOptions(1, kinds);
    // Values pair with the options by position: Sidewall is the third option, index 2, and so has
    // the value 2.
    auto* values = new CArray<int, int>;
    for (int v : {0, 1, 2, 3}) {
        values->Add(v);
    }
    grid.SetColumnValues(1, values);
    grid.SetCheckColumn(2);
    grid.SetFormattedColumn(4, L". . .");
    grid.SetColumnWidth(3, 0);
    const wchar_t* names[] = {L"sName", L"nKind", L"bRotate", L"ixKey", L"sEdit"};
    for (int col = 0; col < 5; ++col) {
        grid.SetColumnName(col, names[col]);
        grid.SetItemText(0, col, names[col]);
    }
    // Row 0 is the heading, so a count of 5 leaves rows 1 to 4 for the four names below.
    grid.SetRowCount(5);
    const wchar_t* rows[] = {L"Supply A", L"Supply B", L"Return", L"Locked"};
    for (int row = 1; row <= 4; ++row) {
        grid.SetItemText(row, 0, rows[row - 1]);
        grid.SetItemText(row, 1, L"Rectangular");
        grid.SetItemText(row, 2, L"0");
    }
    // An answer of -1 refuses the edit before it starts. The test looks at column 0 of the row, so
    // every column of the Locked row is refused, not just its name.
    dialog.onNotify(kGridId, GVN_BEGINLABELEDIT, [&grid, &events](NMHDR* header, LRESULT* result) {
        auto* cell = reinterpret_cast<NM_GRIDVIEW*>(header);
        events.push_back(qvfmt::format(L"begin %d %d", cell->iRow, cell->iColumn));
        *result = grid.GetItemText(cell->iRow, 0) == L"Locked" ? -1 : 0;
    });
    // The cell already holds the new text when this arrives, which is why the text can be read
    // from the grid. An answer of -1 makes the grid put the former text back.
    dialog.onNotify(kGridId, GVN_ENDLABELEDIT, [&grid, &events](NMHDR* header, LRESULT* result) {
        auto* cell = reinterpret_cast<NM_GRIDVIEW*>(header);
        CString text = grid.GetItemText(cell->iRow, cell->iColumn);
        events.push_back(qvfmt::format(L"end %d %d ", cell->iRow, cell->iColumn) + text);
        *result = text == L"bad" ? -1 : 0;
    });
    // Sent before the cell takes the picked text, so the event logs both: the pick from the
    // notification and the old text still in the cell.
    dialog.onNotify(kGridId, GVN_COMBOSELECTION, [&grid, &events](NMHDR* header, LRESULT*) {
        auto* pick = reinterpret_cast<NM_GRIDCOMBOSELECT*>(header);
        events.push_back(L"picked " + *pick->text + L" while the cell reads " +
                         grid.GetItemText(pick->iRow, pick->iColumn));
    });
    dialog.onCommand(kUpButton, BN_CLICKED, [&grid] {
        CCellID focus = grid.GetFocusCell();
        // Row 1 is the top row below the heading; without this check Move Up would swap it with
        // the heading in row 0.
        if (focus.row > 1) {
            grid.SwapRows(focus.row, focus.row - 1);
        }
    });
}

using GridScripts = ScriptedDialogTest;

TEST_F(GridScripts, TypedColumnsReadAndWriteThroughTheRunner) {
    std::vector<CString> events;
    FixtureDialog dialog;
    dialog.init = [&](FixtureDialog& d) { setUpBlocks(d, events); };
    // The steps are, in turn, an accepted text, a combo pick, a check box click, a text refused at
    // the end, an edit refused at the start and a text equal to the old one.
    EXPECT_EQ(play(dialog, L"type IDC_GRID 1 0 \"Supply 1\"\n"
                           L"pick IDC_GRID 1 1 \"Sidewall\"\n"
                           L"click IDC_GRID 2 2\n"
                           L"type IDC_GRID 3 0 \"bad\"\n"
                           L"type IDC_GRID 4 0 \"Unlocked\"\n"
                           L"type IDC_GRID 2 0 \"Supply B\"\n"
                           L"click IDOK\n"),
              IDOK);
    EXPECT_TRUE(failures().empty())
        << (failures().empty() ? "" : qvfmt::narrow(failures()[0].str()));
    CGridCtrl& grid = dialog.grid;
    EXPECT_EQ(grid.GetItemText(1, 0), L"Supply 1");
    EXPECT_EQ(grid.GetItemText(1, 1), L"Sidewall");
    EXPECT_EQ(grid.GetComboCellCurValue(1, 1), 2);
    EXPECT_EQ(grid.GetComboCellValue(1, 1), 2);
    EXPECT_EQ(grid.GetItemText(2, 2), L"-1");     // the click checked it
    EXPECT_EQ(grid.GetItemText(3, 0), L"Return"); // the owner answered -1
    EXPECT_EQ(grid.GetItemText(4, 0), L"Locked"); // the owner refused the edit
    EXPECT_EQ(grid.GetItemText(4, 4), L". . .");
    // The click on the check cell (2, 2) leaves no event, since it toggles without a label edit.
    // Row 4 has a begin without an end because the refusal stops the edit before there is a text
    // to judge.
    EXPECT_EQ(events, (std::vector<CString>{
                          L"begin 1 0", L"end 1 0 Supply 1", L"begin 1 1",
                          L"picked Sidewall while the cell reads Rectangular", L"end 1 1 Sidewall",
                          L"begin 3 0", L"end 3 0 bad", L"begin 4 0",
                          L"begin 2 0", // the same text again: no end notification
                      }));
}

TEST(GridTypedText, CheckAndFormattedColumnsBelowTheHeadings) {
    CGridCtrl grid;
    grid.SetColumnCount(3);
    grid.SetFixedRowCount(1);
    grid.SetCheckColumn(1);
    grid.SetFormattedColumn(2, L"Edit");
    grid.SetRowCount(3);
    // All cases write to the same cell in turn. Only "0" reads back as unchecked; any other text
    // here, even an empty one, reads as "-1". The closing "0" shows that a checked cell can be
    // cleared again.
    const struct {
        const wchar_t* written;
        const wchar_t* read;
    } cases[] = {{L"0", L"0"}, {L"-1", L"-1"}, {L"", L"-1"}, {L"yes", L"-1"}, {L"0", L"0"}};
    for (const auto& c : cases) {
        EXPECT_TRUE(grid.SetItemText(1, 1, c.written));
        EXPECT_EQ(grid.GetItemText(1, 1), c.read) << qvfmt::narrow(c.written);
    }
    grid.SetItemText(0, 1, L"Rotate"); // a heading keeps its text
    EXPECT_EQ(grid.GetItemText(0, 1), L"Rotate");
    // The flag is cleared first, so that the check below sees the mark set by this write. A
    // formatted cell drops the written text and keeps showing "Edit", yet the write succeeds and
    // marks the cell as modified.
    grid.SetModified(FALSE, 2, 2);
    EXPECT_TRUE(grid.SetItemText(2, 2, L"anything"));
    EXPECT_EQ(grid.GetItemText(2, 2), L"Edit");
    EXPECT_TRUE(grid.GetModified(2, 2));
    // Row 1 ended on "0" and row 2 was never written, which also reads "0", so the count is 2. A
    // column or row outside the grid gives 0, FALSE or an empty text.
    EXPECT_EQ(grid.CountRowsWithText(1, L"0"), 2);
    EXPECT_EQ(grid.CountRowsWithText(7, L"0"), 0);
    EXPECT_FALSE(grid.SetItemText(9, 0, L"x"));
    EXPECT_EQ(grid.GetItemText(9, 0), L"");
}

TEST(GridCombo, ValueLookupsStayInsideTheirLists) {
    CGridCellCombo cell;
    CStringArray options;
    for (const wchar_t* kind : {L"Rectangular", L"Round", L"Sidewall", L"Slot"}) {
        options.Add(kind);
    }
    CArray<int, int> values;
    for (int v : {0, 1, 2, 3}) {
        values.Add(v);
    }
    cell.SetOptions(options);
    cell.SetOptionValues(values);
    cell.SelectValue(2);
    EXPECT_EQ(CString(cell.GetText()), L"Sidewall");
    EXPECT_EQ(cell.GetCurValue(), 2);
    // No option has the value 7, so the selection and its text stay as they were.
    cell.SelectValue(7);
    EXPECT_EQ(CString(cell.GetText()), L"Sidewall");
    cell.SetText(L"round");
    // "round" matches no option and the answer is 0, which is also the value of Rectangular here;
    // a 0 alone does not tell the two apart.
    EXPECT_EQ(cell.GetCurValue(), 0); // case counts
    // Lists of different lengths: only options that have a value answer one, and only
    // values that have an option select one.
    CArray<int, int> short_;
    short_.Add(5);
    short_.Add(6);
    cell.SetOptionValues(short_);
    // Slot is at index 3 but the value list ends at index 1, so the answer is 0. Round at index 1
    // finds the second value, 6.
    EXPECT_EQ(cell.GetValueOfText(L"Slot"), 0);
    EXPECT_EQ(cell.GetValueOfText(L"Round"), 6);
    CStringArray one;
    one.Add(L"Only");
    CArray<int, int> many;
    for (int v : {1, 2, 3}) {
        many.Add(v);
    }
    cell.SetOptions(one);
    cell.SetOptionValues(many);
    // The value 3 is at index 2, where the single option list has no entry, so nothing is
    // selected. The text is still the "round" set earlier, which also shows that new lists leave
    // the text alone.
    cell.SelectValue(3);
    EXPECT_EQ(CString(cell.GetText()), L"round");
    cell.SelectIndex(5);
    EXPECT_EQ(CString(cell.GetText()), L"round");
}

TEST(GridCombo, ColumnListsFromTextAndTheirOwnership) {
    CGridCtrl grid;
    grid.SetColumnCount(3);
    grid.SetFixedRowCount(1);
    // A leading bar makes the combo editable and is not itself an option, so this list has one
    // entry.
    grid.SetComboColumnFromList(1, L"|Browse. . .");
    EXPECT_EQ(grid.columnType(1), kColumnEditableCombo);
    ASSERT_NE(grid.columnOptions(1), nullptr);
    EXPECT_EQ(grid.columnOptions(1)->GetSize(), 1);
    // Without a leading bar the column becomes a drop-down list. The doubled and the trailing bar
    // add no empty options, so "No" is at index 1 and the list has two entries.
    grid.SetComboColumnFromList(2, L"Yes||No|");
    EXPECT_EQ(grid.columnType(2), kColumnDropDownList);
    EXPECT_EQ((*grid.columnOptions(2))[1], L"No");
    grid.SetComboColumnFromList(2, L"|");
    EXPECT_EQ(grid.columnType(2), kColumnEditableCombo);
    EXPECT_EQ(grid.columnOptions(2)->GetSize(), 2); // no piece: the list stays
    // The new column moves the old column 2 to index 3. Its type goes along, but the option list
    // is still found under index 2, so code that inserts columns must set the lists again for the
    // new positions.
    grid.InsertColumn(L"", 0, 0);
    EXPECT_EQ(grid.columnOptions(2)->GetSize(), 2);      // lists are not renumbered
    EXPECT_EQ(grid.columnType(3), kColumnEditableCombo); // the types moved with their columns
    grid.SetRowCount(2);
    auto* cell = dynamic_cast<CGridCellCombo*>(grid.GetCell(1, 3));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->GetStyle(), CBS_DROPDOWN);
    // The grid answers -1 for a column without a value list, unlike the 0 that a cell gives for a
    // text it cannot match.
    EXPECT_EQ(grid.GetComboCellValue(1, 3), -1); // no value list
}

TEST(GridNames, UnknownNamesReadEmptyAndSettersDoNothing) {
    CGridCtrl grid;
    grid.SetColumnCount(3);
    grid.SetFixedRowCount(1);
    grid.SetRowCount(2);
    grid.SetColumnName(0, L"sName");
    grid.SetItemTextByName(1, L"sName", L"Supply");
    EXPECT_EQ(grid.GetItemText(1, 0), L"Supply");
    EXPECT_EQ(grid.GetColumnIndex(L"nope"), -1);
    EXPECT_EQ(grid.GetItemTextByName(1, L"nope"), L"");
    EXPECT_EQ(grid.GetCellByName(1, L"nope"), nullptr);
    EXPECT_FALSE(grid.SetItemTextByName(1, L"nope", L"x"));
    // Taken ahead of the whole group of calls with an unknown name, so one comparison afterwards
    // covers them all.
    std::vector<int> before = grid.GetLayout();
    grid.SetColumnWidthByName(L"nope", 5);
    grid.SetCheckColumnByName(L"nope");
    grid.SetFormattedColumnByName(L"nope", L"x");
    grid.SetComboColumnFromListByName(L"nope", L"a|b");
    grid.SortTextItemsByName(L"nope", TRUE);
    EXPECT_EQ(grid.GetLayout(), before);
    EXPECT_EQ(grid.GetBackupItemTextByName(1, L"nope"), L"");
    // A name belongs to one column at a time: giving it to column 2 takes it from column 0, and
    // the call by name below then reaches column 2.
    grid.SetColumnName(2, L"sName"); // a name moves
    EXPECT_EQ(grid.GetColumnIndex(L"sName"), 2);
    EXPECT_EQ(grid.GetColumnName(0), L"");
    grid.SetCheckColumnByName(L"sName");
    EXPECT_TRUE(grid.IsCheckColumn(2));
    EXPECT_EQ(before.size(), 11u);
    EXPECT_EQ(before[0], kGridLayoutMarker);
}

TEST_F(GridScripts, AMergedCellIsHitAndEditedAsItsOwner) {
    std::vector<CString> events;
    FixtureDialog dialog;
    dialog.init = [&](FixtureDialog& d) {
        setUpBlocks(d, events);
        // Written before the merge, so that the test can tell a covered text that is kept from one
        // that is wiped.
        d.grid.SetItemText(2, 1, L"covered");
        d.grid.MergeCells(2, 0, 2, 1);
    };
    // Both steps aim at the covered cell (2, 1), yet the focus and the typed text must arrive at
    // the owner (2, 0).
    play(dialog, L"click IDC_GRID 2 1\n"
                 L"type IDC_GRID 2 1 \"Section\"\n"
                 L"click IDOK\n");
    CGridCtrl& grid = dialog.grid;
    EXPECT_EQ(grid.GetFocusCell(), CCellID(2, 0));
    EXPECT_EQ(grid.GetItemText(2, 0), L"Section");
    EXPECT_EQ(grid.GetItemText(2, 1), L"covered"); // kept, never shown
    EXPECT_TRUE(grid.GetCell(2, 0)->IsMerged());
    // IsShow is FALSE for the owner too, so it does not tell an owner from the cells it covers;
    // IsMerged and the merge cell id do.
    EXPECT_FALSE(grid.GetCell(2, 0)->IsShow());
    EXPECT_EQ(grid.GetCell(2, 1)->GetMergeCellID(), CCellID(2, 0));
    // Both columns have the width 80, so the merged width is 80 + 80 = 160 even when asked through
    // the covered cell. Row 1 has no merge and answers its own column.
    EXPECT_EQ(grid.GetMergedWidth(2, 1), 160);
    EXPECT_EQ(grid.GetMergedWidth(1, 1), 80);
    CRect merged;
    ASSERT_TRUE(grid.GetCellRect(2, 0, &merged));
    EXPECT_EQ(merged.Width(), 159); // both columns, the kit's inclusive right edge
    // 130 is the wanted width of the whole merge. Column 1 keeps its 80 and column 0 takes the
    // rest, 130 - 80 = 50.
    grid.ResizeMergedColumn(2, 1, 130);
    EXPECT_EQ(grid.GetColumnWidth(0), 50);
    EXPECT_EQ(grid.GetColumnWidth(1), 80);

    grid.UnMergeCells(2, 1, 2, 1); // a covered cell alone is detached
    EXPECT_TRUE(grid.GetCell(2, 0)->IsMerged());
    EXPECT_FALSE(grid.GetCell(2, 1)->IsMergeWithOthers());
    grid.UnMergeCells(2, 0, 2, 0); // the owner dissolves its merge
    EXPECT_FALSE(grid.GetCell(2, 0)->IsMerged());
    EXPECT_TRUE(grid.GetCell(2, 0)->IsShow());
    grid.MergeCells(3, 0, 3, 0); // one cell: hidden, not merged
    EXPECT_FALSE(grid.GetCell(3, 0)->IsShow());
    EXPECT_FALSE(grid.GetCell(3, 0)->IsMerged());
    grid.SetSelectedRange(1, 0, 1, 0);
    grid.MergeSelectedCells();
    EXPECT_FALSE(grid.GetCell(1, 0)->IsMerged());
}

TEST_F(GridScripts, MoveUpSwapsRowsWithTheirCellsAndTheFocusFollows) {
    std::vector<CString> events;
    FixtureDialog dialog;
    dialog.init = [&](FixtureDialog& d) {
        setUpBlocks(d, events);
        // The height is set on row 2 and the bold font on a cell of row 3, so after the swap it
        // shows which belongs to the position and which to the cell.
        d.grid.SetRowHeight(2, 30);
        d.grid.GetCell(3, 0)->SetBold(true);
    };
    // The first click puts the focus on row 3, which the Move Up handler reads to swap rows 3 and
    // 2.
    play(dialog, L"click IDC_GRID 3 0\n"
                 L"click IDC_UP\n"
                 L"click IDOK\n");
    CGridCtrl& grid = dialog.grid;
    EXPECT_EQ(grid.GetItemText(2, 0), L"Return");
    EXPECT_EQ(grid.GetItemText(3, 0), L"Supply B");
    EXPECT_EQ(grid.GetItemFont(2, 0)->lfWeight, FW_BOLD); // attributes move with the cells
    EXPECT_EQ(grid.GetRowHeight(2), 30);                  // heights stay with the positions
    EXPECT_EQ(grid.GetFocusCell(), CCellID(2, 0));
    EXPECT_FALSE(grid.IsCellSelected(2, 0));
    grid.SetFocusCell(2, 1);
    // The same argument order as in the Move Up handler, but now the focus is on the row given
    // second. The focus follows only the row given first, so callers must pass the moving row
    // first.
    grid.SwapRows(3, 2); // the focus on the second row stays there
    EXPECT_EQ(grid.GetFocusCell(), CCellID(2, 1));
    grid.GetCell(2, 0)->SetBold(true);
    grid.GetCell(2, 0)->SetBold(false);
    EXPECT_EQ(grid.GetItemFont(2, 0)->lfWeight, FW_NORMAL);
}

TEST_F(GridScripts, PasteAndDeleteGoThroughTheTypedPathsAndTheNotifications) {
    std::vector<CString> events;
    FixtureDialog dialog;
    dialog.init = [&](FixtureDialog& d) { setUpBlocks(d, events); };
    // Tabs part the columns and line ends the rows, so the four lines go to rows 1 to 4 from the
    // focus cell (1, 0). The text must be on the clipboard before play, since the script pastes
    // while the dialog runs.
    uiClipboard().setText(L"Paste A\tRound\r\nPaste B\tSlot\r\nbad\tRound\r\nPaste D\tSlot\r\n");
    play(dialog, L"click IDC_GRID 1 0\n"
                 L"key ctrl+v\n"
                 L"click IDC_GRID 2 1\n"
                 L"key delete\n"
                 L"click IDOK\n");
    CGridCtrl& grid = dialog.grid;
    EXPECT_EQ(grid.GetItemText(1, 0), L"Paste A");
    EXPECT_EQ(grid.GetItemText(1, 1), L"Round");
    EXPECT_EQ(grid.GetItemText(2, 0), L"Paste B");
    EXPECT_EQ(grid.GetItemText(2, 1), L"");       // cleared afterwards
    // Cells are judged one by one: the refused "bad" does not stop "Round" from going into the
    // next cell of the same row. In row 4 the owner already refuses at the start, as its name
    // still reads Locked.
    EXPECT_EQ(grid.GetItemText(3, 0), L"Return"); // "bad" was put back
    EXPECT_EQ(grid.GetItemText(3, 1), L"Round");
    EXPECT_EQ(grid.GetItemText(4, 0), L"Locked"); // refused
    // The backup is the text the cell had before the delete key cleared it, so restoring brings
    // back the pasted "Slot" and not the first "Rectangular".
    EXPECT_EQ(grid.GetBackupItemText(2, 1), L"Slot");
    grid.RestoreCellText(2, 1);
    EXPECT_EQ(grid.GetItemText(2, 1), L"Slot");
    EXPECT_TRUE(failures().empty());
}

TEST_F(GridScripts, ACellThatDoesNotExistFailsTheRunWithItsName) {
    std::vector<CString> events;
    FixtureDialog dialog;
    dialog.init = [&](FixtureDialog& d) { setUpBlocks(d, events); };
    // A failing step ends the dialog with IDCANCEL; the click on OK after it is not played.
    EXPECT_EQ(play(dialog, L"type IDC_GRID 9 0 \"x\"\nclick IDOK\n"), IDCANCEL);
    ASSERT_EQ(failures().size(), 1u);
    EXPECT_EQ(failures()[0],
              L"dialog qv_test:Fixture, line 2, \"type IDC_GRID \"9\" \"0\" \"x\"\": the grid "
              L"IDC_GRID has no cell (9, 0)");
    FixtureDialog again;
    again.init = [&](FixtureDialog& d) { setUpBlocks(d, events); };
    // Column 0 holds plain text, so the pick fails. The script needs no closing click because the
    // failure itself ends the dialog.
    play(again, L"pick IDC_GRID 1 0 \"Round\"\n");
    ASSERT_EQ(failures().size(), 2u);
    EXPECT_NE(failures()[1].Find(L"is not a combo cell"), -1);
}

TEST_F(GridScripts, EditFocusCellOpensTheEditorWhateverTheOwnerAnswers) {
    std::vector<CString> events;
    FixtureDialog dialog;
    CString openedOn;
    dialog.init = [&](FixtureDialog& d) { setUpBlocks(d, events); };
    // The work is done inside the OK handler because the editor needs the grid's window, which
    // exists only while the dialog runs.
    dialog.onCommand(IDOK, BN_CLICKED, [&] {
        dialog.grid.SetFocusCell(4, 0); // "Locked": the owner answers -1
        dialog.grid.EditFocusCell();
        // If no editor opened, openedOn stays empty and the check after play fails. Cancelling
        // closes the editor without an end notification, so the log holds the begin alone.
        if (CInPlaceEdit* editor = dialog.grid.editor()) {
            openedOn = editor->editText();
            editor->cancelEdit();
        }
        dialog.EndDialog(IDOK);
    });
    play(dialog, L"click IDOK\n");
    EXPECT_EQ(openedOn, L"Locked");
    EXPECT_EQ(events, (std::vector<CString>{L"begin 4 0"}));
}

TEST(GridSizing, HiddenColumnsStayHiddenAndMergedOwnersAreNotMeasured) {
    CGridCtrl grid;
    grid.SetColumnCount(3);
    grid.SetFixedRowCount(1);
    grid.SetRowCount(3);
    grid.SetColumnWidth(2, 0);
    grid.SetItemText(1, 0, L"A rather long section label");
    grid.SetItemText(2, 0, L"short");
    // Gives the hidden column something to measure, so a width still at 0 shows that sizing skips
    // it and not that it was empty.
    grid.SetItemText(1, 2, L"a hidden key");
    // The long label now belongs to a merge over two columns, so it must not widen column 0 on its
    // own.
    grid.MergeCells(1, 0, 1, 1);
    grid.AutoSizeColumns();
    EXPECT_EQ(grid.GetColumnWidth(2), 0);
    EXPECT_FALSE(grid.AutoSizeColumn(2));
    // Only "short" counts in column 0: its text, the cell margins and half a row height.
    EXPECT_EQ(grid.GetColumnWidth(0), 5 * kTextCharWidth + 4 + kGridDefaultRowHeight / 2);
}

TEST(GridRowsExchange, TextsAndStylesSwapThroughTheTypedPaths) {
    CGridCtrl grid;
    grid.SetColumnCount(2);
    grid.SetFixedRowCount(1);
    grid.SetCheckColumn(1);
    grid.SetRowCount(3);
    grid.SetItemText(1, 0, L"first");
    grid.SetItemText(1, 1, L"-1");
    grid.SetItemText(2, 0, L"second");
    grid.SetItemText(2, 1, L"0");
    grid.GetCell(1, 0)->SetBold(true);
    grid.SetItemBkColour(1, 0, RGB(1, 2, 3));
    // Row 1 passes "first", the check, the bold font and the colour to row 2, and gets "second",
    // "0" and the normal font in return.
    grid.SwapRowTextsAndStyles(1, 2);
    EXPECT_EQ(grid.GetItemText(1, 0), L"second");
    EXPECT_EQ(grid.GetItemText(1, 1), L"0");
    EXPECT_EQ(grid.GetItemText(2, 1), L"-1");
    EXPECT_EQ(grid.GetItemBkColour(2, 0), RGB(1, 2, 3));
    EXPECT_EQ(grid.GetItemFont(2, 0)->lfWeight, FW_BOLD);
    EXPECT_EQ(grid.GetItemFont(1, 0)->lfWeight, FW_NORMAL);
}

TEST_F(GridScripts, OptionSectionsShowMergedAndBoldInThePicture) {
    FixtureDialog dialog;
    dialog.init = [](FixtureDialog& d) {
        CGridCtrl& grid = d.grid;
        grid.SetColumnCount(5);
        grid.SetFixedRowCount(1);
        grid.SetItemText(0, 0, L"Option");
        grid.SetItemText(0, 1, L"Value");
        grid.SetColumnWidth(0, 200);
        grid.SetColumnWidth(1, 150);
        for (int col = 2; col < 5; ++col) {
            grid.SetColumnWidth(col, 0);
        }
        grid.SetTreeColumn(0);
        // The helpers append below the heading, so the rows are: 1 Duct drawing, 2 Label ducts, 3
        // Sizes, 4 Minimum width, 5 Diffusers, 6 Block folder. The script and the checks rely on
        // these numbers.
        addSectionRow(&grid, L"Duct drawing");
        int row = addOptionRow(&grid, L"Label ducts", L"bLabelDucts", false, true, 2);
        grid.SetItemText(row, 1, L"Yes");
        addSubSectionRow(&grid, L"Sizes");
        row = addOptionRow(&grid, L"Minimum width", L"nMinWidth", true, false, 3);
        grid.SetItemText(row, 1, L"6");
        addSectionRow(&grid, L"Diffusers");
        row = addOptionRow(&grid, L"Block folder", L"sBlockFolder", false, false, 2);
        setComboChoices2(&grid, row, true, L"C:/blocks/", L"Browse. . .");
        grid.SetItemText(row, 1, L"C:/blocks/");
    };
    // Called for its effect: it creates the folder and hands it to the session before the picture
    // step needs it.
    pictureFolder();
    play(dialog, L"click IDC_GRID 4 1\npicture \"options\"\nclick IDOK\n");
    CGridCtrl& grid = dialog.grid;
    EXPECT_EQ(grid.GetFocusCell(), CCellID(4, 1));
    // Row 4 is Minimum width, and 3 is the level passed last to addOptionRow, one deeper than the
    // 2 of an option directly under a section.
    EXPECT_EQ(grid.GetTreeColumn().TreeGetLevel(4), 3);
    EXPECT_TRUE(grid.GetCell(1, 0)->IsMerged());
    EXPECT_EQ(grid.GetItemFgColour(1, 1), GetSysColor(COLOR_WINDOW)); // the default colours swapped
    expectExamplePicture(L"options", "grid-merged-cells.svg");
}

} // namespace
