// The module's reports: database errors on the command line by their code, and the offers to
// download a missing part of the installation, which go through the UI service.
#include "database/CDBConnection.h"
#include "ed/transcript.h"
#include "mfc/uiservice.h"
#include "shell/errorReports.h"
#include "shell/supportConfig.h"

#include <gtest/gtest.h>

namespace {

// Reading takes the text away, so each call returns only what was printed since the last one.
// Tests call it once at the start to drop what earlier tests left.
std::wstring output() {
    return HostTranscript::instance().takeNew();
}

// Gives the caller's own connection an error and returns its address, so the call can stand inside
// another call's arguments. The exception is deleted before the connection is used, so later
// reports cannot lean on that object.
CDBConnection* connectionWithError(CDBConnection& connection, long code, const wchar_t* text) {
    auto* e = new CDaoException(code, text);
    connection.SetError(e);
    e->Delete();
    return &connection;
}

TEST(ErrorReports, DatabaseErrorsArePrintedByTheirCode) {
    CDBConnection quiet;
    output();
    // A connection without an error and a null connection both give false and print nothing.
    EXPECT_FALSE(reportDatabaseError(&quiet));
    EXPECT_FALSE(reportDatabaseError(nullptr));
    EXPECT_EQ(output(), L"");

    CDBConnection noRecord;
    // The result tells that there was an error, not that something was printed: code 3021 gives
    // true and stays silent.
    EXPECT_TRUE(reportDatabaseError(connectionWithError(noRecord, 3021, L"No current record.")));
    EXPECT_EQ(output(), L"");

    CDBConnection disk;
    EXPECT_TRUE(reportDatabaseError(connectionWithError(disk, 3043, L"Disk or network error.")));
    // Code 3043 prints a fixed advice text in place of the message the database supplied.
    EXPECT_EQ(output(),
              L"\nA disk or network error occurred while trying to access the database.Try the "
              L"command again. If it continues to not work, try restarting AutoCAD. If that does "
              L"not fix the error, try restarting your computer.");

    CDBConnection locked;
    EXPECT_TRUE(reportDatabaseError(connectionWithError(locked, 3260, L"Locked by Ann.")));
    // Other codes print the database's own message behind a prefix. The kept text differs from the
    // printed one: it puts the code in parentheses first.
    EXPECT_EQ(output(), L"\nDatabase Error: Locked by Ann.");
    EXPECT_EQ(lastDatabaseErrorText(), CString(L"(3260) Locked by Ann."));

    // Keeping the text alone reports nothing.
    CDBConnection other;
    // The kept text is shared by all connections, so this replaces the 3260 text although that
    // connection still exists.
    keepDatabaseErrorText(connectionWithError(other, 3022, L"Duplicate."));
    EXPECT_EQ(output(), L"");
    EXPECT_EQ(lastDatabaseErrorText(), CString(L"(3022) Duplicate."));
}

// The scripted runner finds its answer by the full text of the box and logs the box under the same
// text, so this has to match the product's wording to the letter.
const CString kComponentsQuestion = L"Dialog box could not be created.\nComponents need to be "
                                    L"installed.\nWould you like to download a fix to this error?";

TEST(ErrorReports, ADialogThatRanNeedsNoOffer) {
    ScriptedUiRunner ui;
    // Declared after the runner, the scope is destroyed before it, so the runner outlives its use.
    ScopedUiRunner scope(ui);
    output();
    // The results 1 and 2 pass without a box, while -1 and 3 bring up the offer. The result comes
    // back unchanged in every case, even when the user accepts.
    EXPECT_EQ(checkDialogCreated(1), 1);
    EXPECT_EQ(checkDialogCreated(2), 2);
    EXPECT_TRUE(ui.log().empty());
    // Declined: one box, nothing opened.
    ui.answerBox(kComponentsQuestion, IDNO);
    EXPECT_EQ(checkDialogCreated(-1), -1);
    ASSERT_EQ(ui.log().size(), 1u);
    EXPECT_EQ(ui.log()[0].key, kComponentsQuestion);
    EXPECT_EQ(output(), L"");
}

TEST(ErrorReports, AnAcceptedOfferOpensTheAddressAndSaysHowToFinish) {
    ScriptedUiRunner ui;
    ScopedUiRunner scope(ui);
    output();
    ui.answerBox(kComponentsQuestion, IDYES);
    EXPECT_EQ(checkDialogCreated(3), 3);
    EXPECT_EQ(output(), std::wstring(L"\nDownloading ") + QV_COMPONENTS_URL);
    // The log keeps the order of events: the question, the opened address, then the closing
    // instructions.
    ASSERT_EQ(ui.log().size(), 3u);
    EXPECT_EQ(ui.log()[1].kind, CString(L"address"));
    EXPECT_EQ(ui.log()[2].key,
              CString(L"Finish downloading QVComponents.exe.\nClose AutoCAD.\nRun "
                      L"QVComponents.exe.\nRestart AutoCAD.\n\nIf you continue to have problems, "
                      L"contact Velloran Software technical support.\n    ") +
                  QV_SUPPORT_PHONE);

    // An address that cannot be opened: the support line instead.
    ui.clearLog();
    const CString driverQuestion =
        L"Error loading database drivers.\nWould you like to download a fix to this error?";
    ui.answerBox(driverQuestion, IDYES);
    ui.failAddress(QV_DRIVER_FIX_URL);
    offerDatabaseDriverFix();
    // The command line names the full address so the user can try it by hand, while the box names
    // only the file.
    EXPECT_EQ(output(), std::wstring(L"\nError downloading ") + QV_DRIVER_FIX_URL +
                            L"\nContact Velloran Software technical support: " + QV_SUPPORT_PHONE);
    ASSERT_EQ(ui.log().size(), 3u);
    EXPECT_EQ(ui.log()[2].key, CString(L"Error downloading ") + QV_DRIVER_FIX_FILE +
                                   L".\nContact Velloran Software technical support.\n" +
                                   QV_SUPPORT_PHONE);
}

} // namespace
