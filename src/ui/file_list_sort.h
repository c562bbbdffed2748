#pragma once

// The file list's sort order: folders ahead of files when ascending, size texts compared as
// numbers, drives by name, type or size, network entries by name or comment.
#include "ui/file_list_row.h"

#include <cstdint>
#include <string>

namespace pontix::ui {

// "1,500 KB" reads as 1,500,000 and "1.907 MB" as 1,907,000: the text without "," read as
// a number up to the first blank, times one thousand for K, a million for M, a thousand
// million for G.
std::int64_t SizeTextValue(const std::string& text);

// Below zero when `a` goes before `b` in ascending order of `column` (the folder layout:
// name, size, type, time; the drive layout: name, type, total size, free size; the network
// layout: name, comment).
int CompareRows(const ListRow& a, const ListRow& b, int column);

} // namespace pontix::ui
