// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
#include "key_workers.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <sys/stat.h>
#include <system_error>

#include "dirscan.hpp"

// A file whose status cannot be read gets kNoTime. The oldest times are held at kNoTime + 1, so
// they stay distinct from it.
std::int64_t mtime_of(const FileSystem& fs, int dir_fd, const char* name)
{
    struct stat st;
    if (fs.status_at(dir_fd, name, &st, 0) != 0)
        return kNoTime;
    // Nanoseconds hold the years 1678 to 2261; times beyond count as
    // their edge (newest or oldest of all), not as a wrapped number.
    constexpr std::int64_t kEdge = INT64_MAX / 1000000000 - 1;
    // The edge is 9223372035 seconds, one less than the quotient, which leaves room to add up to
    // 999999999 nanoseconds without overflow.
    if (st.st_mtim.tv_sec > kEdge)
        return INT64_MAX;
    if (st.st_mtim.tv_sec < -kEdge)
        return kNoTime + 1;
    return std::int64_t{st.st_mtim.tv_sec} * 1000000000 + st.st_mtim.tv_nsec;
}

// One processor is left to the calling thread: 4 processors give 3 helpers, 16 give 7. An unknown
// count is reported as 0 and gives none, where subtracting 1 would wrap round.
std::size_t helper_threads()
{
    // Counted once: the processors do not change during a run.
    static const std::size_t threads = [] {
        const unsigned processors = std::thread::hardware_concurrency();
        return std::min<unsigned>(processors, 8) - (processors > 0 ? 1 : 0);
    }();
    return threads;
}

// Splits 0 to count into half-open ranges and keeps the last for the calling thread. With 3
// helpers and a count of 10 they are 0-2, 2-5, 5-7 and 7-10. `work` runs in several threads at
// once and must not throw; with a count of 0 it is still called once, with an empty range.
void in_helper_threads(std::size_t count, const std::function<void(std::size_t, std::size_t)>& work)
{
    const std::size_t pieces = std::min(helper_threads(), count) + 1;
    std::vector<std::thread> threads;
    threads.reserve(pieces);
    std::size_t from = 0;
    for (std::size_t piece = 1; piece < pieces; ++piece) {
        const std::size_t to = count * piece / pieces;
        try {
            threads.emplace_back(work, from, to);
        } catch (const std::exception&) {  // a process or memory limit: this thread does the rest
            break;
        }
        // Moves on only after the thread has started, so after a failed start the caller's range
        // covers that piece and all those behind it.
        from = to;
    }
    work(from, count);
    for (std::thread& thread : threads)
        thread.join();
}

// The caller must make sure that an item and name.size() + 1 bytes are free. The closing null is
// needed because makeKeys() passes the name on as a C string.
void KeyBatch::add(std::string_view name, bool folder)
{
    Item& item = mItems[mCount++];
    item = {static_cast<std::uint32_t>(mNamesUsed), static_cast<std::uint32_t>(name.size()), kNoKey, 0, 0, folder};
    std::memcpy(mNames + mNamesUsed, name.data(), name.size());
    mNames[mNamesUsed + name.size()] = '\0';
    mNamesUsed += name.size() + 1;
}

void KeyBatch::makeKeys(const SortRule& rule, const FileSystem& fs, int dir_fd)
{
    std::size_t used = 0;
    for (std::size_t i = 0; i < mCount; ++i) {
        Item& item = mItems[i];
        const char* name = mNames + item.name;
        if (rule.key == SortKey::time)
            item.mtime = mtime_of(fs, dir_fd, name);
        const std::size_t length = put_sort_key(rule, {name, item.nameLength}, mKeys + used, kKeyRoom - used);
        // A key too long for the rest of the buffer is marked as absent and `used` stays put, so a
        // shorter key after it may still fit.
        if (length > kKeyRoom - used) {
            item.key = kNoKey;
            continue;
        }
        item.key = static_cast<std::uint32_t>(used);
        item.keyLength = static_cast<std::uint32_t>(length);
        used += length;
    }
}

void KeyWorkers::Ring::push(KeyBatch* batch)
{
    // With 4 slots, the first at 3 and 2 in use, the new batch goes to slot 1. Nothing checks for
    // a full ring, so no more batches may be out than the ring was made for.
    mSlots[(mFirst + mCount++) % mSlots.size()] = batch;
}

KeyBatch* KeyWorkers::Ring::pop()
{
    KeyBatch* batch = mSlots[mFirst];
    mFirst = (mFirst + 1) % mSlots.size();
    --mCount;
    return batch;
}

KeyWorkers::KeyWorkers(const SortRule& rule, const FileSystem& fs, int dir_fd, std::size_t threads,
                       std::size_t batches)
    : mRule(rule), mFs(fs), mDirFd(dir_fd), mBatches(batches), mTodo(batches), mDone(batches)
{
    // The threads start in the body, when every member they use has been built. If a start fails,
    // those already running are kept.
    mThreads.reserve(threads);
    for (std::size_t i = 0; i < threads; ++i) {
        try {
            mThreads.emplace_back([this] { work(); });
        } catch (const std::system_error&) {  // a process or memory limit
            break;
        }
    }
}

KeyWorkers::~KeyWorkers()
{
    {
        std::lock_guard<std::mutex> lock(mMutex);
        // Set under the lock, so that a worker between its test and its sleep cannot miss it.
        // Batches still waiting are worked off before the joins return, so they must live until
        // then.
        mStopping = true;
    }
    mTodoReady.notify_all();
    for (std::thread& thread : mThreads)
        thread.join();
}

void KeyWorkers::hand(KeyBatch* batch)
{
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mTodo.push(batch);
        // Counts batches handed over and not yet collected, including those being worked on. The
        // caller should leave a batch alone until collect() returns it.
        ++mOut;
    }
    mTodoReady.notify_one();
}

KeyBatch* KeyWorkers::collect(bool wait)
{
    std::unique_lock<std::mutex> lock(mMutex);
    // With nothing out, even a waiting call returns null, as no batch would ever come to wake it.
    // Batches come back in the order they were finished.
    if (mOut == 0 || (!wait && mDone.empty()))
        return nullptr;
    mDoneReady.wait(lock, [this] { return !mDone.empty(); });
    --mOut;
    return mDone.pop();
}

// Until stopped, and then until every batch handed is done.
void KeyWorkers::work()
{
    for (;;) {
        KeyBatch* batch;
        {
            std::unique_lock<std::mutex> lock(mMutex);
            mTodoReady.wait(lock, [this] { return mStopping || !mTodo.empty(); });
            if (mTodo.empty())
                return;
            batch = mTodo.pop();
        }
        // Runs without the lock so that the workers proceed side by side; a popped batch is in the
        // hands of this thread alone.
        batch->makeKeys(mRule, mFs, mDirFd);
        {
            std::lock_guard<std::mutex> lock(mMutex);
            mDone.push(batch);
        }
        mDoneReady.notify_one();
    }
}
