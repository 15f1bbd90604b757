/*
 * Gives the explorer dialog one LISP reply after another and checks which ids QueryIds makes of
 * them. idsFor defines the callback anew with the reply as its body, queries through a fresh
 * dialog and returns the ids as narrow text.
 */
#include "dialogs/ProjectExplorer.h"
#include "shell/projectFixture.h"

#include <gtest/gtest.h>

namespace {

// The explorer's rows come from the product's callback; here LISP stands in for it with the
// reply under test.
class ExplorerQueries : public ModuleWithDocuments {
protected:
    std::vector<std::string> idsFor(const std::wstring& reply) {
        EXPECT_TRUE(
            lisp(L"(defun hvac-projectExplorer_sqlQuery (sql value second) " + reply + L")").ok);
        CDialogProjectExplorerHVAC dialog(L"", nullptr);
        std::vector<CString> ids;
        dialog.QueryIds(L"Select * from tblDuct", ids, L"ixDuct", L"ixDuct");
        std::vector<std::string> texts;
        for (const CString& id : ids) {
            texts.push_back(qvfmt::narrow(id.str()));
        }
        return texts;
    }
};

using Ids = std::vector<std::string>;

TEST_F(ExplorerQueries, EveryFormOfReplyGivesTheValuesItHolds) {
    open(folder("project", true) + "/plan.dwg");
    EXPECT_EQ(idsFor(L"(list 2 (list 5.0 9.0))"), (Ids{"5", "9"}));
    // Reals lose their fraction without rounding: 12.9 gives 12.
    EXPECT_EQ(idsFor(L"(list 3 (list 5.5 9.0 12.9))"), (Ids{"5", "9", "12"}));
    EXPECT_EQ(idsFor(L"'(1 (\"M-101\"))"), (Ids{"M-101"}));
    // The leading number caps the values taken, so 2 leaves out M-103; a larger one, as the 5
    // below, stops at the list's end.
    EXPECT_EQ(idsFor(L"'(2 (\"M-101\" \"M-102\" \"M-103\"))"), (Ids{"M-101", "M-102"}));
    EXPECT_EQ(idsFor(L"'(5 (7 40000))"), (Ids{"7", "40000"}));
    EXPECT_EQ(idsFor(L"'(0 (7))"), Ids{});
    EXPECT_EQ(idsFor(L"nil"), Ids{});
    EXPECT_EQ(idsFor(L"\"no list\""), Ids{});
    EXPECT_EQ(idsFor(L"(car nil nil)"), Ids{}) << "a callback that fails";
}

} // namespace
