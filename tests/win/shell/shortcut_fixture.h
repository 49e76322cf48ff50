// Program-wide values as start-up sets them, an installed folder with the
// two programs the links point at, and removal of every link and folder the
// shortcut tests may leave in the prefix's shell folders.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "test_files.h"

#include "setup/common/product_place.h"
#include "setup/shell/shell_folders.h"
#include "tests/win/support/setup_names.h"

namespace norix::testing {

extern const wchar_t kBrand[];
extern const wchar_t kOldTarget[];

class ShortcutTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::wstring BrandLink(const std::wstring& folder) const;
    std::wstring GroupFolder() const;
    std::wstring ProductTarget() const;
    // A link of another install, as the product's own installer left it.
    void PlaceOldLink(const std::wstring& folder) const;

    setup::ProductPlace place_;
    ShellFolders folders_;
    std::wstring scratch_;  // a folder of the test's own, for links outside the shell folders

private:
    void Clean() const;

    std::wstring previousDir_;
};

}  // namespace norix::testing
