/*
 * Checks that starting the services loads the resource library from the program's folder and
 * selects the given profile, and that a failed start leaves both as they were. Library and profile
 * are process-wide, so the fixture puts back the library it found.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "platform/ApplicationServices.h"
#include "platform/Profile.h"
#include "platform/ResourceLibrary.h"
#include "support/TestSupport.h"

namespace tq {
namespace {

class ApplicationServicesTest : public ::testing::Test {
protected:
    void TearDown() override { ResourceLibrary::InstallApplicationLibrary(previous_); }
    // Taken when the fixture is constructed, before the test body can install another library; the
    // shared pointer keeps it alive until TearDown.
    std::shared_ptr<const ResourceLibrary> previous_ = ResourceLibrary::Application();
    test::TempDir dir_;
};

TEST_F(ApplicationServicesTest, LoadsTheLibraryBesideTheProgramAndSelectsTheProfile) {
    std::filesystem::copy_file(test::RealLibraryFile(), dir_.Path() / "TarquilENG.rcc");
    ASSERT_TRUE(StartApplicationServices(dir_.Path(), dir_.Path() / "profile.ini"));
    ASSERT_TRUE(ResourceLibrary::Application());
    EXPECT_TRUE(ResourceLibrary::Application()->FindString(157).has_value());
    EXPECT_EQ(Profile::Application()->File(), dir_.Path() / "profile.ini");
}

TEST_F(ApplicationServicesTest, MissingOrDamagedLibraryFailsAndChangesNothing) {
    ResourceLibrary::InstallApplicationLibrary(nullptr);
    Profile::SelectApplicationProfile(dir_.Path() / "before.ini");
    EXPECT_FALSE(StartApplicationServices(dir_.Path(), dir_.Path() / "profile.ini"));
    EXPECT_FALSE(ResourceLibrary::Application());

    // Now the file exists but cannot be read as a library. The profile is still before.ini
    // afterwards, so a start must not switch profiles unless the library has loaded.
    std::ofstream(dir_.Path() / "TarquilENG.rcc") << "not a resource file";
    EXPECT_FALSE(StartApplicationServices(dir_.Path(), dir_.Path() / "profile.ini"));
    EXPECT_FALSE(ResourceLibrary::Application());
    EXPECT_EQ(Profile::Application()->File(), dir_.Path() / "before.ini");
}

}  // namespace
}  // namespace tq
