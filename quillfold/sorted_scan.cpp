// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
#include "sorted_scan.hpp"

#include <algorithm>
#include <climits>
#include <fcntl.h>
#include <unistd.h>

#include "fspath.hpp"
#include "key_workers.hpp"

namespace {

// Entries read before helper threads start: a folder of fewer is done in
// the calling thread, sooner than threads would start.
constexpr std::size_t kThreadsAfter = 1024;

// Names whose order by strcoll is checked by helper threads too.
constexpr std::size_t kSettleInThreadsFrom = 4096;

} // namespace

// By name, a few more files are kept than are listed: the collation's own
// order, settled at the end, may take one of them in.
SortedScan::SortedScan(const SortRule& rule, std::size_t keep)
    : mRule(rule), mListed(std::max<std::size_t>(keep, 1)),
      mKeep(rule.key == SortKey::name ? mListed + kCollationSlack : mListed), mKeyRoom(4 * (NAME_MAX + 1), '\0')  // most keys fit
{
}

SortedScan::~SortedScan()
{
    mWorkers.reset();
    if (mDirFd >= 0)
        ::close(mDirFd);
}

void SortedScan::addFolder(const DirEntry& entry)
{
    add(entry, true);
}

void SortedScan::addFile(const DirEntry& entry)
{
    add(entry, false);
}

void SortedScan::add(const DirEntry& entry, bool folder)
{
    ++mEntries;
    if (!mWorkers && (mAlone || mEntries <= kThreadsAfter || helper_threads() == 0 || !startWorkers(entry))) {
        addNow(entry, folder);
        return;
    }
    if (!mFilling->hasRoomFor(entry.name.size())) {
        mWorkers->hand(mFilling);
        mFilling = freeBatch();
    }
    mFilling->add(entry.name, folder);
}

// False, and the keys made here from now on, when no helper thread starts
// (a process or memory limit).
bool SortedScan::startWorkers(const DirEntry& entry)
{
    try {
        // The listing closes the folder when it ends; the last times are
        // read after that.
        if (mRule.key == SortKey::time && (mDirFd = ::fcntl(entry.dir_fd, F_DUPFD_CLOEXEC, 0)) < 0) {
            mAlone = true;
            return false;
        }
        const std::size_t threads = helper_threads();
        mBatches.emplace_back(new KeyBatch);
        mWorkers = std::make_unique<KeyWorkers>(mRule, *entry.fs, mDirFd, threads, threads + 2);  // one filling, one spare
        if (mWorkers->threads() > 0) {
            mFilling = mBatches.front().get();
            return true;
        }
    } catch (const std::exception&) {
    }
    mWorkers.reset();
    mAlone = true;
    return false;
}

// A small folder: each key made at once, in this thread.
void SortedScan::addNow(const DirEntry& entry, bool folder)
{
    const std::int64_t mtime = mRule.key == SortKey::time ? mtime_of(*entry.fs, entry.dir_fd, entry.name.data()) : 0;
    sortIn(entry.name, put_sort_key(mRule, entry.name, mKeyRoom), mtime, folder);
}

void SortedScan::sortIn(std::string_view name, std::string_view key, std::int64_t mtime, bool folder)
{
    if (folder)
        mFolders.push_back({std::string(name), std::string(key), mtime});
    else
        offerFile(name, key, mtime);
}

// A batch to fill: a new one while fewer are out than the helpers take,
// else the next that they are done with, once its entries are taken.
KeyBatch* SortedScan::freeBatch()
{
    KeyBatch* done = mWorkers->collect(false);
    if (done == nullptr && mBatches.size() < mWorkers->batches()) {
        try {
            mBatches.emplace_back(new KeyBatch);  // not zeroed: its room is written before it is read
            return mBatches.back().get();
        } catch (const std::bad_alloc&) {  // then with those there are
        }
    }
    if (done == nullptr)
        done = mWorkers->collect(true);
    take(*done);
    return done;
}

// The entries of a batch whose keys are made; it is empty afterwards.
void SortedScan::take(KeyBatch& batch)
{
    for (std::size_t i = 0; i < batch.count(); ++i) {
        const KeyBatch::Item& item = batch.item(i);
        const std::string_view name = batch.name(item);
        sortIn(name, item.key == kNoKey ? put_sort_key(mRule, name, mKeyRoom) : batch.key(item), item.mtime,
               item.folder);
    }
    batch.clear();
}

// The files are kept as they come while there is room, and made a heap
// when the first must be left out: a folder that fits is sorted once at
// the end. The order is the same: no two keys are equal.
void SortedScan::offerFile(std::string_view name, std::string_view key, std::int64_t mtime)
{
    auto later = [this](const SortItem& a, const SortItem& b) { return sorts_before(mRule.key, a, b); };
    if (mFiles.size() < mKeep) {
        mFiles.push_back({std::string(name), std::string(key), mtime});
        return;
    }
    if (!mFilesHeap) {
        std::make_heap(mFiles.begin(), mFiles.end(), later);
        mFilesHeap = true;
    }
    if (sorts_before(mRule.key, key, mtime, mFiles.front())) {  // before the last of those kept
        std::pop_heap(mFiles.begin(), mFiles.end(), later);
        SortItem& last = mFiles.back();
        last.name.assign(name);
        last.key.assign(key);
        last.mtime = mtime;
        std::push_heap(mFiles.begin(), mFiles.end(), later);
    }
}

void SortedScan::finish(const std::string& path, std::vector<std::string>& dirs, std::vector<std::string>& files)
{
    if (mWorkers) {
        if (!mFilling->empty())
            mWorkers->hand(mFilling);
        mFilling = nullptr;
        while (KeyBatch* done = mWorkers->collect(true))
            take(*done);
        mWorkers.reset();
    }
    auto before = [this](const SortItem& a, const SortItem& b) { return sorts_before(mRule.key, a, b); };
    std::sort(mFolders.begin(), mFolders.end(), before);
    if (mFilesHeap)
        std::sort_heap(mFiles.begin(), mFiles.end(), before);
    else
        std::sort(mFiles.begin(), mFiles.end(), before);
    if (mRule.key == SortKey::name) {
        settle(mFolders);
        settle(mFiles);
        if (mFiles.size() > mListed)
            mFiles.resize(mListed);
    }
    for (const SortItem& folder : mFolders)
        dirs.push_back(path_join(path, folder.name));
    for (SortItem& file : mFiles)
        files.push_back(std::move(file.name));
}

// strcoll asked of each neighbour once: by the helper threads and this
// one, each on a range of the names, for a long list.
void SortedScan::settle(std::vector<SortItem>& items)
{
    if (items.size() < kSettleInThreadsFrom) {
        settle_by_collation(items, mRule.collation);
        return;
    }
    std::vector<unsigned char> inOrder(items.size(), 1);
    in_helper_threads(items.size() - 1, [&](std::size_t from, std::size_t to) {
        check_collation_order(items, from + 1, to + 1, mRule.collation, inOrder);
    });
    settle_by_collation(items, mRule.collation, inOrder);
}
