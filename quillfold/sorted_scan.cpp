#include "sorted_scan.hpp"

#include <algorithm>
#include <climits>
#include <condition_variable>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <mutex>
#include <thread>

#include "fspath.hpp"

namespace {

// Entries read before helper threads start: a folder of fewer is done in
// the calling thread, sooner than threads would start.
constexpr std::size_t kThreadsAfter = 1024;
constexpr std::uint32_t kNoKey = UINT32_MAX;  // the key did not fit: made by the taker
constexpr std::int64_t kNoTime = INT64_MIN;   // the status could not be read: last

std::int64_t nanoseconds(const timespec& time)
{
    return std::int64_t{time.tv_sec} * 1000000000 + time.tv_nsec;
}

} // namespace

// Names, and the keys made for them, in buffers of fixed size: the helper
// threads allocate nothing.
class KeyBatch {
public:
    static constexpr std::size_t kEntries = 256;
    static constexpr std::size_t kNameRoom = 16 << 10;
    static constexpr std::size_t kKeyRoom = 64 << 10;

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

    void add(std::string_view name, bool folder)
    {
        Item& item = mItems[mCount++];
        item = {static_cast<std::uint32_t>(mNamesUsed), static_cast<std::uint32_t>(name.size()), kNoKey, 0, 0, folder};
        std::memcpy(mNames + mNamesUsed, name.data(), name.size());
        mNames[mNamesUsed + name.size()] = '\0';
        mNamesUsed += name.size() + 1;
    }

    // The keys, and for `time` the modification times: in any thread.
    void makeKeys(SortKey key, int dir_fd)
    {
        std::size_t used = 0;
        for (std::size_t i = 0; i < mCount; ++i) {
            Item& item = mItems[i];
            const char* name = mNames + item.name;
            if (key == SortKey::time) {
                struct stat st;
                item.mtime = scan_status_query(dir_fd, name, &st, 0) == 0 ? nanoseconds(st.st_mtim) : kNoTime;
            }
            const std::size_t length = put_sort_key(key, {name, item.nameLength}, mKeys + used, kKeyRoom - used);
            if (length > kKeyRoom - used) {
                item.key = kNoKey;
                continue;
            }
            item.key = static_cast<std::uint32_t>(used);
            item.keyLength = static_cast<std::uint32_t>(length);
            used += length;
        }
    }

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
// queues are rings of fixed size (every batch fits in each at once), so
// that nothing is allocated in a helper thread.
class KeyWorkers {
public:
    KeyWorkers(SortKey key, int dir_fd, std::size_t threads, std::size_t batches)
        : mKey(key), mDirFd(dir_fd), mBatches(batches), mTodo(batches), mDone(batches)
    {
        for (std::size_t i = 0; i < threads; ++i)
            mThreads.emplace_back([this] { work(); });
    }

    ~KeyWorkers()
    {
        {
            std::lock_guard<std::mutex> lock(mMutex);
            mStopping = true;
        }
        mTodoReady.notify_all();
        for (std::thread& thread : mThreads)
            thread.join();
    }

    // The most batches that may be out at once.
    std::size_t batches() const { return mBatches; }

    void hand(KeyBatch* batch)
    {
        {
            std::lock_guard<std::mutex> lock(mMutex);
            mTodo.push(batch);
            ++mOut;
        }
        mTodoReady.notify_one();
    }

    // A batch with its keys made: one that is ready, else the next, when
    // `wait`; null when none is out, or none is ready and not `wait`.
    KeyBatch* collect(bool wait)
    {
        std::unique_lock<std::mutex> lock(mMutex);
        if (mOut == 0 || (!wait && mDone.empty()))
            return nullptr;
        mDoneReady.wait(lock, [this] { return !mDone.empty(); });
        --mOut;
        return mDone.pop();
    }

private:
    class Ring {
    public:
        explicit Ring(std::size_t size) : mSlots(size) {}
        bool empty() const { return mCount == 0; }
        void push(KeyBatch* batch)
        {
            mSlots[(mFirst + mCount++) % mSlots.size()] = batch;
        }
        KeyBatch* pop()
        {
            KeyBatch* batch = mSlots[mFirst];
            mFirst = (mFirst + 1) % mSlots.size();
            --mCount;
            return batch;
        }

    private:
        std::vector<KeyBatch*> mSlots;
        std::size_t mFirst = 0;
        std::size_t mCount = 0;
    };

    void work()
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
            batch->makeKeys(mKey, mDirFd);
            {
                std::lock_guard<std::mutex> lock(mMutex);
                mDone.push(batch);
            }
            mDoneReady.notify_one();
        }
    }

    SortKey mKey;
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

namespace {

// Helper threads for this machine: none on one processor.
std::size_t helper_threads()
{
    static const std::size_t threads = [] {
        const unsigned processors = std::thread::hardware_concurrency();
        return std::min<unsigned>(processors, 8) - (processors > 0 ? 1 : 0);
    }();
    return threads;
}

} // namespace

SortedScan::SortedScan(SortKey key, std::size_t keep)
    : mKey(key), mKeep(std::max<std::size_t>(keep, 1)), mKeyRoom(4 * (NAME_MAX + 1), '\0')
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
    if (!mWorkers && (mEntries <= kThreadsAfter || helper_threads() == 0)) {
        addNow(entry, folder);
        return;
    }
    if (!mWorkers) {
        // The listing closes the folder when it ends; the last times are
        // read after that.
        if (mKey == SortKey::time)
            mDirFd = ::fcntl(entry.dir_fd, F_DUPFD_CLOEXEC, 0);
        const std::size_t threads = helper_threads();
        mWorkers = std::make_unique<KeyWorkers>(mKey, mDirFd, threads, 2 * threads + 2);
    }
    if (mFilling == nullptr || !mFilling->hasRoomFor(entry.name.size())) {
        if (mFilling != nullptr)
            mWorkers->hand(mFilling);
        mFilling = freeBatch();
    }
    mFilling->add(entry.name, folder);
}

// A small folder: each key made at once, in this thread.
void SortedScan::addNow(const DirEntry& entry, bool folder)
{
    std::int64_t mtime = 0;
    struct stat st;
    if (mKey == SortKey::time)
        mtime = scan_status_query(entry.dir_fd, entry.name.data(), &st, 0) == 0 ? nanoseconds(st.st_mtim) : kNoTime;
    std::size_t length = put_sort_key(mKey, entry.name, mKeyRoom.data(), mKeyRoom.size());
    if (length > mKeyRoom.size()) {
        mKeyRoom.resize(length);
        length = put_sort_key(mKey, entry.name, mKeyRoom.data(), mKeyRoom.size());
    }
    const std::string_view key(mKeyRoom.data(), length);
    if (folder)
        mFolders.push_back({std::string(entry.name), std::string(key), mtime});
    else
        offerFile(entry.name, key, mtime);
}

// A batch to fill: a new one while fewer are out than the helpers take,
// else the next that they are done with, once its entries are taken.
KeyBatch* SortedScan::freeBatch()
{
    KeyBatch* done = mWorkers->collect(false);
    if (done == nullptr && mBatches.size() < mWorkers->batches()) {
        mBatches.emplace_back(new KeyBatch);  // not zeroed: its room is written before it is read
        return mBatches.back().get();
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
        std::string key = item.key == kNoKey ? sort_key_of(mKey, std::string(name)) : std::string();
        const std::string_view keyView = item.key == kNoKey ? std::string_view(key) : batch.key(item);
        if (item.folder)
            mFolders.push_back({std::string(name), std::string(keyView), item.mtime});
        else
            offerFile(name, keyView, item.mtime);
    }
    batch.clear();
}

void SortedScan::offerFile(std::string_view name, std::string_view key, std::int64_t mtime)
{
    auto later = [this](const SortItem& a, const SortItem& b) { return sorts_before(mKey, a, b); };
    if (mFiles.size() < mKeep) {
        mFiles.push_back({std::string(name), std::string(key), mtime});
        std::push_heap(mFiles.begin(), mFiles.end(), later);
    } else if (sorts_before(mKey, key, mtime, mFiles.front())) {  // before the last of those kept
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
        if (mFilling != nullptr && !mFilling->empty())
            mWorkers->hand(mFilling);
        mFilling = nullptr;
        while (KeyBatch* done = mWorkers->collect(true))
            take(*done);
        mWorkers.reset();
    }
    auto before = [this](const SortItem& a, const SortItem& b) { return sorts_before(mKey, a, b); };
    std::sort(mFolders.begin(), mFolders.end(), before);
    for (const SortItem& folder : mFolders)
        dirs.push_back(path_join(path, folder.name));
    std::sort_heap(mFiles.begin(), mFiles.end(), before);
    for (SortItem& file : mFiles)
        files.push_back(std::move(file.name));
}
