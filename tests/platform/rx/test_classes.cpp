/*
 * Registers classes and commands with the platform and checks them both through the pointers
 * handed back and through the shared lookup tables. Those tables are process-wide, reached through
 * acrxSysRegistry(), so an entry outlives the test that made it; the tests therefore use different
 * names. Widget ties the class tests together, because its static descriptor decides which class
 * its objects claim to be.
 */
#include "rx/aced_cmdstack.h"
#include "rx/rxclass.h"
#include "rx/rxdict.h"

#include <gtest/gtest.h>

namespace {

// isA() answers from a static that a test sets by hand, so an object counts as registered only
// while gpDesc points to a live descriptor.
class Widget : public AcRxObject {
public:
    static AcRxClass* gpDesc;
    AcRxClass* isA() const override { return gpDesc; }
};
AcRxClass* Widget::gpDesc = nullptr;

AcRxObject* makeWidget() {
    return new Widget;
}

TEST(RxClasses, RegistrationKeepsEverythingGiven) {
    AcRxClass* cls = newAcRxClass(L"TestWidget", L"AcRxObject", 3, 7, 1, makeWidget, L"TEST_WIDGET",
                                  L"Test Widget|Maker");
    ASSERT_NE(cls, nullptr);
    EXPECT_STREQ(cls->name(), L"TestWidget");
    EXPECT_STREQ(cls->dxfName(), L"TEST_WIDGET");
    EXPECT_STREQ(cls->appName(), L"Test Widget|Maker");
    EXPECT_EQ(cls->dwgVersion(), 3);
    EXPECT_EQ(cls->maintenanceVersion(), 7);
    EXPECT_EQ(cls->proxyFlags(), 1);
    EXPECT_EQ(cls->myParent(), AcRxObject::desc());
    EXPECT_EQ(acrxClassDictionary()->at(L"TestWidget"), cls);
    EXPECT_EQ(acrxSysRegistry()->at(ACRX_CLASS_DICTIONARY), acrxClassDictionary());

    // The made object answers isA() from this static, so it must be set before the kind checks
    // below.
    Widget::gpDesc = cls;
    AcRxObject* made = cls->create();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->isA(), cls);
    EXPECT_TRUE(made->isKindOf(AcRxObject::desc()));
    EXPECT_FALSE(made->isKindOf(AcRxDictionary::desc()));
    delete made;

    deleteAcRxClass(cls);
    // The object-of-no-class test needs this null again, whatever order the tests run in.
    Widget::gpDesc = nullptr;
    EXPECT_EQ(acrxClassDictionary()->at(L"TestWidget"), nullptr);
}

TEST(RxClasses, ParentRegisteredLaterIsFoundByHierarchyBuild) {
    AcRxClass* child = newAcRxClass(L"TestChild", L"TestLateParent");
    EXPECT_EQ(child->myParent(), nullptr);
    AcRxClass* parent = newAcRxClass(L"TestLateParent", L"AcRxObject");
    // The child was registered while its parent's name was unknown, so only this pass can fill in
    // the link.
    acrxBuildClassHierarchy();
    EXPECT_EQ(child->myParent(), parent);
    EXPECT_TRUE(child->isDerivedFrom(AcRxObject::desc()));
    // Deleting the parent leaves the child without one, not with a dangling pointer.
    deleteAcRxClass(parent);
    EXPECT_EQ(child->myParent(), nullptr);
    deleteAcRxClass(child);
}

TEST(RxClasses, ObjectOfUnregisteredClassIsNothingInParticular) {
    Widget orphan; // its descriptor was never made
    EXPECT_EQ(orphan.isA(), nullptr);
    EXPECT_FALSE(orphan.isKindOf(AcRxObject::desc()));
    // Descriptor and argument are both null here, and equal nulls must not count as a match.
    EXPECT_FALSE(orphan.isKindOf(nullptr));
    EXPECT_EQ(AcRxDictionary::cast(&orphan), nullptr);
    EXPECT_EQ(AcRxDictionary::cast(nullptr), nullptr);
}

TEST(RxClasses, RegisteringANameAgainKeepsTheOldDescriptorAlive) {
    AcRxClass* first = newAcRxClass(L"TestTwice", L"AcRxObject");
    AcRxClass* second = newAcRxClass(L"TestTwice", L"AcRxObject");
    EXPECT_NE(first, second);
    EXPECT_EQ(acrxClassNamed(L"TestTwice"), second);
    EXPECT_STREQ(first->name(), L"TestTwice"); // still readable
    deleteAcRxClass(second);
}

TEST(RxClasses, AbortPrintsItsTextAndStops) {
    // The statement runs in a child process, and the text is matched against what that process
    // writes to stderr.
    EXPECT_DEATH(acrx_abort(L"%s", L"Class mismatch"), "Class mismatch");
}

void noop() {}

TEST(CommandStack, GroupsAddLookUpAndRemove) {
    AcEdCommandStack* stack = acedRegCmds();
    ASSERT_NE(stack, nullptr);
    EXPECT_EQ(stack, acrxSysRegistry()->at(L"ACAD_REGISTERED_COMMANDS"));

    EXPECT_EQ(stack->addCommand(L"TEST_GROUP", L"TESTCMD", L"testcmd", ACRX_CMD::kModal, noop),
              Acad::eOk);
    // Names are compared without case within a group, so this clashes with TESTCMD.
    EXPECT_EQ(stack->addCommand(L"TEST_GROUP", L"testcmd", L"x", 0, noop), Acad::eDuplicateKey);
    EXPECT_EQ(stack->addCommand(L"TEST_GROUP", L"OTHER", nullptr, 0, nullptr), Acad::eInvalidInput);
    ASSERT_NE(stack->lookupCmd(L"TestCmd"), nullptr);
    EXPECT_EQ(stack->lookupCmd(L"TestCmd")->function, &noop);

    EXPECT_EQ(stack->removeGroup(L"QV_HVAC-DUCT_COMMANDS"), Acad::eKeyNotFound);
    EXPECT_EQ(stack->removeGroup(L"test_group"), Acad::eOk);
    EXPECT_EQ(stack->lookupCmd(L"TESTCMD"), nullptr);
    EXPECT_FALSE(stack->hasGroup(L"TEST_GROUP"));
}

} // namespace
