// The progress bar of the install: the first half for the product archive,
// the second for the pass over the files found at the top of InstallDir.
#pragma once

#include <cstddef>

constexpr int kProgressMaximum = 200;
constexpr int kProgressAfterArchive = 100;

// After the entry at `index` (from 0) of `count`: 100 plus the whole part of
// 100 * index / count, so the bar never reaches its maximum.
int SecondPassPosition(std::size_t index, std::size_t count);
