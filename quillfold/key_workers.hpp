// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
// Sort keys made in batches by helper threads, for a large folder: the
// names go in a batch, a helper makes their keys (and, for `time`, reads
// their modification times), and the batch comes back. Nothing is
// allocated in a helper thread.
#pragma once
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

#include "dirscan.hpp"
#include "sort_order.hpp"

constexpr std::uint32_t kNoKey = UINT32_MAX;  // the key did not fit: made by the taker
constexpr std::int64_t kNoTime = INT64_MIN;   // the status could not be read: last

// The modification time of `name` in the folder `dir_fd`, in nanoseconds,
// or kNoTime.
std::int64_t mtime_of(const FileSystem& fs, int dir_fd, const char* name);

// Helper threads for this machine: none on one processor.
std::size_t helper_threads();

// work(from, to) on pieces that make up [0, count), in the helper threads
// and this one at once; in this one alone where no thread starts.
void in_helper_threads(std::size_t count, const std::function<void(std::size_t, std::size_t)>& work);

// Names, and the keys made for them, in buffers of fixed size.
class KeyBatch {
public:
    static constexpr std::size_t kEntries = 256;
    static constexpr std::size_t kNameRoom = 16 << 10;
    // A collation key takes some seven bytes for each byte of the name.
    static constexpr std::size_t kKeyRoom = 8 * kNameRoom;

    struct Item {
        std::uint32_t name;  // offset in mNames, NUL-terminated
        std::uint32_t nameLength;
        std::uint32_t key;  // offset in mKeys, or kNoKey
        std::uint32_t keyLength;
        std::int64_t mtime;
        bool folder;
    };

    bool hasRoomFor(std::size_t nameLength) const
    {
        return mCount < kEntries && mNamesUsed + nameLength + 1 <= kNameRoom;
    }
    bool empty() const { return mCount == 0; }
    void clear() { mCount = mNamesUsed = 0; }
    void add(std::string_view name, bool folder);

    // The keys, and for `time` the modification times: in any thread.
    void makeKeys(const SortRule& rule, const FileSystem& fs, int dir_fd);

    std::size_t count() const { return mCount; }
    const Item& item(std::size_t i) const { return mItems[i]; }
    std::string_view name(const Item& item) const { return {mNames + item.name, item.nameLength}; }
    std::string_view key(const Item& item) const { return {mKeys + item.key, item.keyLength}; }

private:
    std::size_t mCount = 0;
    std::size_t mNamesUsed = 0;
    Item mItems[kEntries];
    char mNames[kNameRoom];
    char mKeys[kKeyRoom];
};

// Helper threads that make the keys of the batches handed to them. The
// queues are rings of fixed size (every batch fits in each at once).
class KeyWorkers {
public:
    // At most `batches` out at once; `dir_fd` stays open while they work.
    // Up to `threads` helpers: fewer when the system starts no more.
    KeyWorkers(const SortRule& rule, const FileSystem& fs, int dir_fd, std::size_t threads, std::size_t batches);
    ~KeyWorkers();
    KeyWorkers(const KeyWorkers&) = delete;
    KeyWorkers& operator=(const KeyWorkers&) = delete;

    std::size_t batches() const { return mBatches; }
    std::size_t threads() const { return mThreads.size(); }
    void hand(KeyBatch* batch);
    // A batch with its keys made: one that is ready, else the next, when
    // `wait`; null when none is out, or none is ready and not `wait`.
    KeyBatch* collect(bool wait);

private:
    class Ring {
    public:
        explicit Ring(std::size_t size) : mSlots(size) {}
        bool empty() const { return mCount == 0; }
        void push(KeyBatch* batch);
        KeyBatch* pop();

    private:
        std::vector<KeyBatch*> mSlots;
        std::size_t mFirst = 0;
        std::size_t mCount = 0;
    };

    void work();

    SortRule mRule;
    const FileSystem& mFs;
    int mDirFd;
    std::size_t mBatches;
    std::mutex mMutex;
    std::condition_variable mTodoReady;
    std::condition_variable mDoneReady;
    Ring mTodo;
    Ring mDone;
    std::size_t mOut = 0;  // handed and not yet collected
    bool mStopping = false;
    std::vector<std::thread> mThreads;
};
