// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
#include "xbel_reader.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <expat.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "dirscan.hpp"
#include "file_uri.hpp"
#include "fspath.hpp"
#include "start_path.hpp"
#include "xdg_dirs.hpp"

namespace {

// Caps the note texts kept in memory; further ones are counted in mLeftOut and end up as a single
// "and N more left out" line.
constexpr std::size_t kMostNotes = 200;
// expat holds a token whole until it ends: one longer than this (a bookmark
// of a few KiB at most) ends the reading, and memory stays small.
constexpr long long kLongestToken = 1 << 20;

// Whether `a` counts as newer (a later time; later in the file for the
// same time). The newest `most` are kept in a heap whose top is the oldest.
bool newer(const RecentFile& a, const RecentFile& b)
{
    // No two bookmarks compare equal, since each gets its own order: with times 50 and 50 and
    // orders 3 and 7, the one of order 7 is newer.
    return a.time != b.time ? a.time > b.time : a.order > b.order;
}

// Takes the file in pieces through feed(), whose expat callbacks run inside XML_Parse and fill the
// heap, then hands over the list with result(). Errors don't throw: they set mEnded and leave a
// note, and the bookmarks gathered so far stay.
class Reader {
public:
    Reader(std::size_t most, bool notes, bool existing)
        : mMost(most), mNotes(notes), mExisting(existing), mParser(XML_ParserCreate("UTF-8"))
    {
        if (mParser == nullptr) {  // no expat to be had: the menu says there are no recent files
            note("no recent files: no XML parser");
            // With mEnded set, feed() returns before it could pass the null parser to expat, and
            // result() gives an empty list with the note.
            mEnded = true;
            return;
        }
        // The callbacks are static and find their Reader through this pointer, so the object must
        // stay at its address; a copy would also free the parser twice.
        XML_SetUserData(mParser, this);
        XML_SetElementHandler(mParser, &Reader::start, &Reader::end);
        XML_SetCharacterDataHandler(mParser, &Reader::text);
        // No DTD is used: one in the file (GTK writes none) ends the reading
        // before it can declare an entity or a default attribute, and
        // nothing outside the file is ever fetched.
        XML_SetParamEntityParsing(mParser, XML_PARAM_ENTITY_PARSING_NEVER);
        XML_SetStartDoctypeDeclHandler(mParser, &Reader::doctype);
        XML_SetEntityDeclHandler(mParser, &Reader::entity);
        XML_SetExternalEntityRefHandler(mParser, &Reader::external);
    }
    ~Reader()
    {
        if (mParser != nullptr)
            XML_ParserFree(mParser);
    }
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    // False once the reading has ended (a fault, or stopped).
    bool feed(const char* data, std::size_t size, bool last)
    {
        if (mEnded)
            return false;
        if (XML_Parse(mParser, data, static_cast<int>(size), last) != XML_STATUS_OK) {
            const XML_Error code = XML_GetErrorCode(mParser);
            // An abort comes from doctype() or entity(), which have already noted the reason.
            if (code != XML_ERROR_ABORTED)
                note("the rest left out: " + std::string(XML_ErrorString(code)) + " at line " +
                     std::to_string(XML_GetCurrentLineNumber(mParser)));
            mEnded = true;
        }
        mFed += static_cast<long long>(size);
        // Checked after each piece, so the limit can be passed by up to one piece. With reads of
        // 65536 bytes and the last event at 0, 16 reads make 1048576, which is still allowed; the
        // 17th ends the reading.
        if (!mEnded && mFed - mLastEvent > kLongestToken) {
            note("the rest left out: a tag or text of more than " + std::to_string(kLongestToken) + " bytes");
            mEnded = true;
        }
        return !mEnded;
    }

    RecentFiles result()
    {
        // Until here mHeap is in heap order, with just its oldest in a known place. The sort puts
        // the newest first, and the moves below empty the reader, so call this once, after the
        // last feed().
        std::sort(mHeap.begin(), mHeap.end(), [](const RecentFile& a, const RecentFile& b) { return newer(a, b); });
        RecentFiles out;
        out.files = std::move(mHeap);
        out.notes = std::move(mNoteTexts);
        if (mLeftOut > 0)
            out.notes.push_back("and " + std::to_string(mLeftOut) + " more left out");
        return out;
    }

    void note(const std::string& text)
    {
        if (!mNotes)
            return;
        if (mNoteTexts.size() < kMostNotes)
            mNoteTexts.push_back(text);
        else
            ++mLeftOut;
    }

private:
    static void XMLCALL start(void* self, const XML_Char* name, const XML_Char** attributes)
    {
        auto* reader = static_cast<Reader*>(self);
        reader->seen();
        // The address and times are attributes of the start tag, so a bookmark is complete here
        // and its child elements need no handling.
        if (std::strcmp(name, "bookmark") == 0)
            reader->bookmark(attributes);
    }

    static void XMLCALL end(void* self, const XML_Char*) { static_cast<Reader*>(self)->seen(); }
    static void XMLCALL text(void* self, const XML_Char*, int) { static_cast<Reader*>(self)->seen(); }

    // Where the parser has got to: the bytes after it are one token.
    void seen() { mLastEvent = XML_GetCurrentByteIndex(mParser); }

    static void XMLCALL doctype(void* self, const XML_Char*, const XML_Char*, const XML_Char*, int internal)
    {
        auto* reader = static_cast<Reader*>(self);
        // Nonzero means declarations inside the file itself. A plain DOCTYPE line without them
        // lets the reading go on.
        if (internal == 0)
            return;
        reader->note("the rest left out: the file declares a DTD of its own");
        // XML_FALSE makes the stop final: XML_Parse fails with XML_ERROR_ABORTED and feed() sets
        // mEnded.
        XML_StopParser(reader->mParser, XML_FALSE);
    }

    static void XMLCALL entity(void* self, const XML_Char*, int, const XML_Char*, int, const XML_Char*,
                               const XML_Char*, const XML_Char*, const XML_Char*)
    {
        auto* reader = static_cast<Reader*>(self);
        reader->note("the rest left out: the file declares an entity");
        XML_StopParser(reader->mParser, XML_FALSE);
    }

    static int XMLCALL external(XML_Parser, const XML_Char*, const XML_Char*, const XML_Char*, const XML_Char*)
    {
        return XML_STATUS_ERROR;
    }

    void bookmark(const XML_Char** attributes)
    {
        std::string href;
        double time = 0, added = 0;
        // expat gives names and values in turn, ended by a null pointer, hence the steps of two.
        for (const XML_Char** a = attributes; a[0] != nullptr; a += 2) {
            if (std::strcmp(a[0], "href") == 0)
                href = a[1];
            else if (std::strcmp(a[0], "modified") == 0 || std::strcmp(a[0], "visited") == 0)
                time = std::max(time, xbel_time(a[1]));
            else if (std::strcmp(a[0], "added") == 0)
                added = xbel_time(a[1]);
        }
        RecentFile file;
        // An unreadable time counts as 0, so "added" stands in when neither modified nor visited
        // gave a time.
        file.time = time != 0 ? time : added;
        // Counted before any bookmark is dropped, so that the order stays the place in the file.
        file.order = mCount++;
        // Older than every one kept: nothing asked of it.
        if (mMost == 0 || (mHeap.size() >= mMost && !newer(file, mHeap.front())))
            return;
        // Decoding the address and asking the file system come after the age test, so a long file
        // full of old bookmarks costs little. Those get no note either.
        if (!local_path_of_uri(href, file.path)) {
            note("left out, not a local file: " + href);
            return;
        }
        // A file bookmarked twice is listed once, as its newer bookmark.
        const auto same = std::find_if(mHeap.begin(), mHeap.end(),
                                       [&](const RecentFile& kept) { return kept.path == file.path; });
        // The kept one has already passed the status check, so its path is not looked up again.
        if (same != mHeap.end()) {
            note("left out, bookmarked twice: " + file.path);
            if (newer(file, *same)) {
                *same = std::move(file);
                // The changed element may sit anywhere in the heap, which push_heap can't repair,
                // as it places just the last one.
                std::make_heap(mHeap.begin(), mHeap.end(), newer);
            }
            return;
        }
        // Without mExisting a made-up regular status passes the test below, and the disk is not
        // touched.
        const PathStatus status = mExisting ? path_status(file.path) : PathStatus{PathType::regular, {}};
        if (status.type != PathType::regular) {
            note("left out, " + std::string(status.type == PathType::missing ? "no such file: " : "not a file: ") +
                 file.path);
            return;
        }
        mHeap.push_back(std::move(file));
        std::push_heap(mHeap.begin(), mHeap.end(), newer);
        // For at most 2 with times 5 and 8 kept, a new 7 makes three; pop_heap moves the 5 to the
        // back, where it is dropped, leaving 7 and 8.
        if (mHeap.size() > mMost) {
            std::pop_heap(mHeap.begin(), mHeap.end(), newer);
            mHeap.pop_back();
        }
    }

    std::size_t mMost;
    bool mNotes;
    bool mExisting;
    XML_Parser mParser;
    bool mEnded = false;
    // Both are byte offsets from the start of the input: what was fed, and where the latest event
    // began.
    long long mFed = 0, mLastEvent = 0;
    std::size_t mCount = 0;
    std::size_t mLeftOut = 0;
    std::vector<RecentFile> mHeap;
    std::vector<std::string> mNoteTexts;
};

// Reads exactly `count` digits from `at`, or gives -1 if one is missing or the text ends:
// "2026-12" at 5 for 2 gives 12. Callers ask for at most 4, so the int can't overflow.
int digits(const std::string& text, std::size_t at, std::size_t count)
{
    int value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (i >= text.size() || text[i] < '0' || text[i] > '9')
            return -1;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

} // namespace

// "1970-01-02T00:00:10.5+02:00" gives 86410 from the date and clock, 86410.5 with the fraction,
// and 79210.5 once the offset's 7200 is taken off. The length test comes first, so the fixed
// positions can be indexed.
double xbel_time(const std::string& text)
{
    // YYYY-MM-DDTHH:MM:SS
    if (text.size() < 19 || text[4] != '-' || text[7] != '-' || (text[10] != 'T' && text[10] != ' ') ||
        text[13] != ':' || text[16] != ':')
        return 0;
    std::tm tm = {};
    const int fields[] = {digits(text, 0, 4), digits(text, 5, 2), digits(text, 8, 2),
                          digits(text, 11, 2), digits(text, 14, 2), digits(text, 17, 2)};
    for (int field : fields) {
        if (field < 0)
            return 0;
    }
    tm.tm_year = fields[0] - 1900;
    tm.tm_mon = fields[1] - 1;
    tm.tm_mday = fields[2];
    tm.tm_hour = fields[3];
    tm.tm_min = fields[4];
    tm.tm_sec = fields[5];
    // timegm takes the fields as UTC, whatever the local time zone; mktime would shift them.
    double seconds = static_cast<double>(::timegm(&tm));
    std::size_t at = 19;
    if (at < text.size() && (text[at] == '.' || text[at] == ',')) {
        double scale = 0.1;
        // ".25" adds 2 * 0.1 and 5 * 0.01. `at` stops at the first character that is no digit,
        // where an offset may begin.
        for (++at; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at, scale /= 10)
            seconds += (text[at] - '0') * scale;
    }
    // "+02:00", "+0200" or "+02", as GLib reads them.
    if (at + 3 <= text.size() && (text[at] == '+' || text[at] == '-')) {
        const int hours = digits(text, at + 1, 2);
        const std::size_t m = at + 3 < text.size() && text[at + 3] == ':' ? at + 4 : at + 3;
        // "+02" has no minutes, which count as 0. Minutes that are there but malformed give -1,
        // and the whole offset is then ignored.
        const int minutes = m + 2 <= text.size() ? digits(text, m, 2) : 0;
        if (hours >= 0 && minutes >= 0)
            seconds -= (text[at] == '+' ? 1 : -1) * (hours * 3600.0 + minutes * 60.0);
    }
    return seconds;
}

RecentFiles parse_recent_files(const std::string& text, std::size_t most, bool notes, bool existing)
{
    Reader reader(most, notes, existing);
    reader.feed(text.data(), text.size(), true);
    return reader.result();
}

RecentFiles read_recent_files(const std::string& path, std::size_t most, bool notes, bool existing)
{
    Reader reader(most, notes, existing);
    // Without O_NONBLOCK, opening a named pipe that has no writer would hang here, before fstat
    // could turn it away.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    struct stat st;
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {  // a pipe would never end
        reader.note(fd < 0 ? "no recent files: cannot open " + path + ": " + std::strerror(errno)
                           : "no recent files: not a regular file: " + path);
        if (fd >= 0)
            ::close(fd);
        return reader.result();
    }
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            reader.note("the rest left out: cannot read " + path + ": " + std::strerror(errno));
        if (n <= 0) {
            // The empty last piece tells expat that the input is over, so a file cut short in
            // mid-element gets its note.
            reader.feed(buffer, 0, true);
            break;
        }
        // False means the reader has ended and noted why, so the rest of the file is not read.
        if (!reader.feed(buffer, static_cast<std::size_t>(n), false))
            break;
    }
    ::close(fd);
    return reader.result();
}

std::string recent_files_path(const std::string& home)
{
    return path_join(xdg_data_home(home), "recently-used.xbel");
}
