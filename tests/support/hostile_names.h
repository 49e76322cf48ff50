// Names an archive may carry that would put what it holds outside the folder
// it is unpacked into. The setup's extractor and directory-archive expansion,
// norixpack extract and verify, and the name rule itself are tested against
// the same lists.
#pragma once

namespace norix::testing {

// Record names whose file would land outside the destination folder: empty,
// rooted, with a drive, or climbing out. Each file is called evil.txt, so a
// test can look for it outside.
inline constexpr const char* kEscapingRecordNames[] = {
    "",           "\\evil.txt",  "/evil.txt",           "C:evil.txt",        "c:\\evil.txt",
    "..\\evil.txt", "../evil.txt", "sub\\..\\..\\evil.txt", "sub/../../evil.txt", "sub\\../evil.txt",
};

// Directory-archive member names whose sub-folder (the name less ".dir")
// would not lie inside the member's folder: "..", "." or nothing.
inline constexpr const char* kEscapingDirMemberNames[] = {"...dir", "..dir", ".dir"};

}  // namespace norix::testing
