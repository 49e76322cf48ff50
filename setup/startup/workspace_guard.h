#pragma once

// The workspace guard: the entry point's first local, whose destructor
// unloads the compression library and empties and removes the workspace on
// every way out of the entry point.
class TDelTmpFile {
public:
    TDelTmpFile() = default;
    ~TDelTmpFile();

    TDelTmpFile(const TDelTmpFile&) = delete;
    TDelTmpFile& operator=(const TDelTmpFile&) = delete;
};
