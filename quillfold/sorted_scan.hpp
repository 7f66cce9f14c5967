// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
// One folder's entries in --sort order: every folder, and only the first
// files in that order, kept in a heap no larger than what will be shown,
// so that memory stays flat however many files the folder holds.
//
// The keys (and, for `time`, the file status) are the costly part. Past
// a thousand entries they are made in batches by helper threads, while the
// folder is still being read. The order that comes out does not
// depend on which thread made which key.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dirscan.hpp"
#include "sort_order.hpp"

class KeyBatch;
class KeyWorkers;

class SortedScan {
public:
    // `keep`: the files to keep, at least 1.
    SortedScan(const SortRule& rule, std::size_t keep);
    ~SortedScan();
    SortedScan(const SortedScan&) = delete;
    SortedScan& operator=(const SortedScan&) = delete;

    // Entries of the one folder being listed.
    void addFolder(const DirEntry& entry);
    void addFile(const DirEntry& entry);

    // The folders' paths below `path` and the kept files' names, each in
    // order, appended to `dirs` and `files`.
    void finish(const std::string& path, std::vector<std::string>& dirs, std::vector<std::string>& files);

private:
    void add(const DirEntry& entry, bool folder);
    bool startWorkers(const DirEntry& entry);
    void addNow(const DirEntry& entry, bool folder);
    void sortIn(std::string_view name, std::string_view key, std::int64_t mtime, bool folder);
    KeyBatch* freeBatch();
    void take(KeyBatch& batch);
    void offerFile(std::string_view name, std::string_view key, std::int64_t mtime);
    void settle(std::vector<SortItem>& items);

    SortRule mRule;
    static constexpr std::size_t kCollationSlack = 32;
    std::size_t mListed;  // the files listed at most
    std::size_t mKeep;    // the files kept while scanning
    int mDirFd = -1;
    std::size_t mEntries = 0;
    std::string mKeyRoom;                             // for the keys made at once
    std::vector<std::unique_ptr<KeyBatch>> mBatches;  // made as they are needed
    KeyBatch* mFilling = nullptr;
    std::unique_ptr<KeyWorkers> mWorkers;
    bool mAlone = false;  // no helper thread would start
    std::vector<SortItem> mFolders;
    std::vector<SortItem> mFiles;  // once a heap, the last in order at its front
    bool mFilesHeap = false;
};
